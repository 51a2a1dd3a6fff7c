// Start-up and end of the one connection, the data store "Default": library
// loading, declaration with its settings, connect, the orderly end, the
// workstation name and unique work-file names; and the data-store object and
// id/value collection that the runtime carries.
#pragma once

#include <string>
#include <vector>

namespace brevant {

void qvinclib();
void qvdatadc();
void qv_csc01();
void qvdclcon();
void qvconnec();
void qvprecon();
void qvinises(const std::string& datastore);
void qv_csend();
// The workstation name cut to `length` characters (10 when 0). The setting
// BREVANT_WORKSTATION overrides the host name.
std::string qvwrkst(int length = 0);
// A new unique 8-character name beginning with "QV".
void qv_sfnm(std::string& name);

// The settings of the data store "Default", read from the installation:
// BREVANT_CONNECT (a whole ODBC connection string, used instead of the data
// source), BREVANT_DSN (default "qor"), BREVANT_UID and BREVANT_PWD.
struct DataStoreSettings {
  std::string dsn, uid, pwd;
};
DataStoreSettings data_store_settings();
// What a connect tried, for its failure message: the data source and its
// setting, or the connection string with any password masked.
std::string connection_tried();
// Where the PostgreSQL driver takes the connection's password from when
// the settings give none (neither BREVANT_PWD nor PWD in the connection
// string): the data source's Password in odbc.ini, or PGPASSWORD of the
// environment; "" when the settings give it, or nothing else does. Never
// the value.
std::string password_source();
// What a connect refused for a setting (QV_DB_LastConnectRefusal's state and
// its detail) means, and which setting to mend: in the file data source
// `file` when the key to mend is one that file gave, in the data source of
// odbc.ini `data_source` when a whole string's DSN gave it.
std::string connect_refusal_text(const std::string& state, const std::string& detail,
                                 const std::string& file = "", const std::string& data_source = "");

class ArrayCollection {
 public:
  ArrayCollection() : vecid(1), vecdesc(1, 0.0), vecsize(1) {}
  bool SET(const std::string& id, double value);
  double GET(const std::string& id) const;

  std::vector<std::string> vecid;
  std::vector<double> vecdesc;
  int vecsize;
};

class QvDbConnection {
 public:
  int connhnd = -1;
  std::string jdbcdrivername, customjdbcurl;
  int usecustomjdbcurl = 0, connectionmethod = 0;
  int errcode = 0;

  void SoftConnect();
  void DclConnVar(const std::string& name, int handle);
  void InitDbConn(const std::string& name);
  bool TestAttached();
  int Connect();
  int Disconnect();
  std::string errdescription() const;
  std::string datastorename() const { return connhnd == -1 ? "" : datastorename_; }

  std::string odbcdatasourcename();
  std::string odbcfiledatasourcename();
  std::string odbcdrivername();
  std::string username();
  std::string userpassword();
  std::string connectiondata();
  int showprompt();
  void set_odbcdatasourcename(const std::string& v);
  void set_odbcfiledatasourcename(const std::string& v);
  void set_odbcdrivername(const std::string& v);
  void set_username(const std::string& v);
  void set_userpassword(const std::string& v);
  void set_connectiondata(const std::string& v);
  void set_showprompt(int v);

 private:
  friend QvDbConnection GetDataStore(const std::string& name);
  std::string read(int (*getter)(const std::string&, std::string&));
  void write(int (*setter)(const std::string&, const std::string&), const std::string& v);
  std::string datastorename_;
};

QvDbConnection GetDataStore(const std::string& name);

// Values made by qvdatadc that nothing reads.
extern bool qvcsrc, connid, qv_sel;
extern ArrayCollection* qvdatarc;

}  // namespace brevant
