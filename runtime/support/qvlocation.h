// Web-service locations: named records of a service's address and connection
// settings, read from "location.xml" in the installation's configuration
// folder (setting BREVANT_CONFIG_DIR, default /etc/brevant; never the folder
// the program was started from) on the first request of a run, and their copy
// into an HTTP client. The passwords in it are never logged or shown.
//
// The file: a root QVLocations holding QVLocation elements (attribute
// "name"), each holding sections ("Common", "HTTP", any name) of setting
// elements (host, port, baseurl, secure, proxyserverhost, proxyserverport,
// timeout, cancelonerror; any letter case, at any depth in the section) and
// the blocks Authentication and Proxyauthentication. Sections apply in file
// order; a later value replaces an earlier one. Names compare as whole names.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace brevant {

// A file of the installation's configuration folder (BREVANT_CONFIG_DIR,
// default /etc/brevant): where every file the programs read at run time
// lives, never the folder they were started from.
std::string config_file(const std::string& name);

// One location; the values are the class defaults, which a request for a
// name not in the file also gives.
struct QVLocation {
  std::string locname;
  std::string host;
  double port = 0;
  double secure = 0;
  double timeout = 0;
  double cancelonerror = 0;  // read and kept; nothing hands it on
  std::string baseurl;
  double authentication = 0;
  double authenticationmethod = 0;
  std::string authenticationuser;
  std::string authenticationrealm;
  std::string authenticationpassword;
  std::string grouplocation;  // a location whose settings replace these at each request
  std::string proxyserverhost;
  double proxyserverport = 0;
  double proxyauthentication = 0;
  double proxyauthenticationmethod = 0;
  std::string proxyauthenticationuser;
  std::string proxyauthenticationrealm;
  std::string proxyauthenticationpassword;
};

// Objects under text keys, in the order of adding.
class QVCollection {
 public:
  // Appends; an existing key is not looked for.
  void Add(std::shared_ptr<QVLocation> object, const std::string& id);
  // The first object whose key equals `id`, both upper-cased and without
  // trailing blanks; nullptr when none does.
  std::shared_ptr<QVLocation> Item(const std::string& id) const;
  size_t colitems() const { return colid.size(); }

 protected:
  std::vector<std::shared_ptr<QVLocation>> coldata;
  std::vector<std::string> colid;
};

// Run-wide state of the location requests.
extern long qv_nsoaperr;             // 0, or -20007 for a name not in the file
extern std::string qv_ssoaperrmsg;   // "" or "Invalid location name."
extern std::shared_ptr<QVCollection> qv_collocations;
extern long qv_nlocread;             // 1 once the file was read (or tried)

// The location of that name. A found name gives the stored record itself, so
// a caller's change to it lasts for the run; a missing one a fresh record
// with the class defaults (and the error in qv_nsoaperr).
std::shared_ptr<QVLocation> QvGetLocation(const std::string& name);
std::shared_ptr<QVLocation> getLocation(const std::string& name);
// Copies the group location's settings into `location` (when it names one
// that exists).
void assigngroupproperties(QVLocation* location);
long GetSoapErr();
std::string GetSoapErrMsg();

// What a location sets on an HTTP client.
class QVHttpClient {
 public:
  struct Credentials {
    double method = 0;
    std::string realm, user, password;
  };
  virtual ~QVHttpClient() = default;
  std::string host;
  double port = 0;
  std::string proxyserverhost;
  double proxyserverport = 0;
  std::string baseurl;
  double secure = 0;
  double timeout = 0;
  std::string requestbody;  // what the next request sends
  std::vector<Credentials> proxyauthentications, authentications;
  virtual void addproxyauthentication(double method, const std::string& realm, const std::string& user,
                                      const std::string& password);
  virtual void addauthentication(double method, const std::string& realm, const std::string& user,
                                 const std::string& password);
};

// Copies the named location's settings into the client: texts only when not
// empty, numbers only when not -1; credentials as the location asks. A name
// not in the file leaves the client as it was.
void AssignLocationProperties(const std::string& name, QVHttpClient& client);

// The file the locations are read from.
std::string location_file();
// Reads the locations of `file` (the first request does it with
// location_file()).
void initLocations(const char* file);

// Forgets the locations read, as at the start of a run (tests).
void qv_reset_locations();

}  // namespace brevant
