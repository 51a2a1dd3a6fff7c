// Web-service locations over libxml2's tree of "location.xml".
#include "runtime/support/qvlocation.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstring>

#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {

// Reads named web-service locations from an XML file into one shared collection and copies a
// location's settings onto an HTTP client. The first lookup loads the file, and later ones use the
// collection until qv_reset_locations clears it. Each lookup also sets the error number and
// message here, so they describe the latest lookup only. In a location, -1 for a number or an
// empty string means "not given", and the client then keeps its own value.
long qv_nsoaperr = 0;
std::string qv_ssoaperrmsg;
std::shared_ptr<QVCollection> qv_collocations;
long qv_nlocread = 0;

namespace {

std::string name_of(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// Names and ids compare without trailing blanks and ASCII case.
std::string folded(const std::string& s) { return qv_ascii_upper(qv_rtrim(s)); }

bool same_nocase(const std::string& a, const char* b) { return folded(a) == folded(b); }

// The text of an element that holds only text; "" otherwise.
std::string value_of(const xmlNode* n) {
  // The pieces are joined because one value may be split between plain text and CDATA: "a"
  // followed by a CDATA "b" gives "ab".
  std::string out;
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      if (c->content) out += reinterpret_cast<const char*>(c->content);
    } else if (c->type == XML_ELEMENT_NODE) {
      // One child element drops the text gathered so far too, so the indentation inside a
      // container is not taken for its value.
      return "";
    }
  }
  return out;
}

// The numeric value of the text's leading sign, digits and decimal point.
double number_of(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  std::string lead;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) lead += text[i++];
  bool point = false, digits = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      lead += c;
      digits = true;
    } else if (c == '.' && !point) {
      lead += c;
      point = true;
    } else {
      break;
    }
  }
  // "8080" gives 8080, "-1.5x" gives -1.5 and "1e3" gives 1, since reading stops at the first
  // character that doesn't fit. Without a digit the result is 0, not -1, so an empty port element
  // counts as a given port of 0.
  return digits ? std::strtod(lead.c_str(), nullptr) : 0;
}

bool is_element(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

// The block's own four elements, wherever they stand inside it.
void read_block(const xmlNode* block, const char* prefix, double& method, std::string& user, std::string& realm,
                std::string& password) {
  for (const xmlNode* c = block->children; c; c = c->next) {
    if (!is_element(c)) continue;
    std::string n = name_of(c);
    std::string p = prefix;
    // The prefix makes the names, so "proxyauthentication" looks for "proxyauthenticationuser" and
    // the like. Elements are taken in document order, and a repeated one overwrites the earlier
    // value.
    if (same_nocase(n, (p + "method").c_str())) method = number_of(value_of(c));
    else if (same_nocase(n, (p + "user").c_str())) user = value_of(c);
    else if (same_nocase(n, (p + "realm").c_str())) realm = value_of(c);
    else if (same_nocase(n, (p + "password").c_str())) password = value_of(c);
    read_block(c, prefix, method, user, realm, password);
  }
}

// Settings anywhere inside a section, except inside the two blocks.
void read_settings(const xmlNode* parent, QVLocation& l) {
  for (const xmlNode* c = parent->children; c; c = c->next) {
    if (!is_element(c)) continue;
    std::string n = name_of(c);
    // The two block names must match exactly, case included, unlike the setting names below.
    if (n == "Authentication") {
      // A block that names no method therefore ends with method 0 instead of keeping an earlier
      // value.
      l.authenticationmethod = 0;
      read_block(c, "authentication", l.authenticationmethod, l.authenticationuser, l.authenticationrealm,
                 l.authenticationpassword);
      continue;
    }
    if (n == "Proxyauthentication") {
      l.proxyauthenticationmethod = 0;
      read_block(c, "proxyauthentication", l.proxyauthenticationmethod, l.proxyauthenticationuser,
                 l.proxyauthenticationrealm, l.proxyauthenticationpassword);
      continue;
    }
    std::string v = value_of(c);
    if (same_nocase(n, "host")) l.host = v;
    else if (same_nocase(n, "port")) l.port = number_of(v);
    else if (same_nocase(n, "baseurl")) l.baseurl = v;
    else if (same_nocase(n, "secure")) l.secure = number_of(v);
    else if (same_nocase(n, "proxyserverhost")) l.proxyserverhost = v;
    else if (same_nocase(n, "proxyserverport")) l.proxyserverport = number_of(v);
    else if (same_nocase(n, "timeout")) l.timeout = number_of(v);
    else if (same_nocase(n, "cancelonerror")) l.cancelonerror = number_of(v);
    // Descends into every other element, so settings may sit inside wrappers of any name and
    // depth.
    read_settings(c, l);
  }
}

}  // namespace

// One section into the location; its name, or "" for a node that is not an
// element.
std::string read_section(const xmlNode* section, QVLocation& location) {
  if (!is_element(section)) return "";
  // Only what lies below the section is matched, not the section itself: a host element placed
  // directly under QVLocation is taken for a section and sets nothing.
  read_settings(section, location);
  return name_of(section);
}

namespace {

// Starting values for a location not yet in the collection; whatever the file leaves out keeps
// them, so a client may receive localhost, port 80 and "/".
std::shared_ptr<QVLocation> reading_defaults(const std::string& name) {
  auto l = std::make_shared<QVLocation>();
  l->locname = name;
  l->host = "localhost";
  l->port = 80;
  l->baseurl = "/";
  return l;
}

// Depth-first search through the siblings and their children, so QVLocations may sit below other
// elements; the first one met is used.
const xmlNode* find_root(const xmlNode* n) {
  for (; n; n = n->next) {
    if (is_element(n) && name_of(n) == "QVLocations") return n;
    if (const xmlNode* inner = find_root(n->children)) return inner;
  }
  return nullptr;
}

void read_locations(const xmlNode* parent) {
  for (const xmlNode* c = parent->children; c; c = c->next) {
    if (!is_element(c)) continue;
    if (name_of(c) != "QVLocation") {
      read_locations(c);
      continue;
    }
    // xmlGetProp returns an allocated copy, or null when the attribute is absent; it is freed once
    // `name` holds the text.
    xmlChar* attr = xmlGetProp(c, reinterpret_cast<const xmlChar*>("name"));
    std::string name = attr ? reinterpret_cast<const char*>(attr) : "";
    xmlFree(attr);
    // Names that differ only in case or trailing blanks share one entry: a second "SRV" after
    // "srv" overrides the settings it gives and keeps the rest.
    std::shared_ptr<QVLocation> l = qv_collocations->Item(name);
    if (!l) {
      l = reading_defaults(name);
      qv_collocations->Add(l, name);
    }
    l->grouplocation = "";
    for (const xmlNode* s = c->children; s; s = s->next) read_section(s, *l);
  }
}

}  // namespace

std::string config_file(const std::string& name) {
  std::string dir = setting("BREVANT_CONFIG_DIR", "/etc/brevant");
  // A setting that is present but blank falls back to the default too. Trailing slashes go next,
  // so "/srv/conf//" gives "/srv/conf/location.xml", while a lone "/" is kept.
  if (dir.empty()) dir = "/etc/brevant";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/" + name;
}

std::string location_file() { return config_file("location.xml"); }

void initLocations(const char* file) {
  // Set before parsing, so a missing or unreadable file is not tried again at every lookup; the
  // collection just stays empty.
  qv_nlocread = 1;
  qv_collocations = std::make_shared<QVCollection>();
  // A file cut short still yields what stands before the cut. Entities are
  // left unexpanded and no DTD or other outside resource is loaded, so the
  // file cannot pull in another file's contents.
  xmlDoc* doc = xmlReadFile(file, nullptr, XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                               XML_PARSE_NOWARNING);
  if (!doc) return;
  if (const xmlNode* root = find_root(xmlDocGetRootElement(doc))) read_locations(root);
  // The locations hold their own copies of the strings, so the tree can go.
  xmlFreeDoc(doc);
}

void QVCollection::Add(std::shared_ptr<QVLocation> object, const std::string& id) {
  // The two vectors run in parallel: the id at an index belongs to the object at that index, so
  // they must grow together. Repeated ids are not refused, and Item finds the first.
  coldata.push_back(std::move(object));
  colid.push_back(id);
}

std::shared_ptr<QVLocation> QVCollection::Item(const std::string& id) const {
  std::string key = folded(id);
  for (size_t i = 0; i < colid.size(); ++i)
    if (folded(colid[i]) == key) return coldata[i];
  return nullptr;
}

void assigngroupproperties(QVLocation* l) {
  // Nothing changes without a group, and below also when the group is unknown or is the location
  // itself.
  if (!l || l->grouplocation.empty() || !qv_collocations) return;
  std::shared_ptr<QVLocation> g = qv_collocations->Item(l->grouplocation);
  if (!g || g.get() == l) return;
  // Saved because the copy overwrites every field. Putting the group back makes the next lookup
  // copy from it again, replacing values changed in between; the group's own group is not
  // followed.
  std::string locname = l->locname, group = l->grouplocation;
  *l = *g;
  l->locname = locname;
  l->grouplocation = group;
}

std::shared_ptr<QVLocation> getLocation(const std::string& name) {
  if (qv_nlocread == 0) initLocations(location_file().c_str());
  qv_nsoaperr = 0;
  std::shared_ptr<QVLocation> found = qv_collocations ? qv_collocations->Item(name) : nullptr;
  assigngroupproperties(found.get());
  if (!found) {
    qv_nsoaperr = -20007;
    qv_ssoaperrmsg = "Invalid location name.";
    // A failed lookup gives a fresh location rather than null, so callers can use the pointer but
    // must check GetSoapErr to learn that the name was not found.
    return std::make_shared<QVLocation>();
  }
  qv_ssoaperrmsg = "";
  // This is the collection's own object, so changes made through it show up in later lookups.
  return found;
}

std::shared_ptr<QVLocation> QvGetLocation(const std::string& name) { return getLocation(name); }

long GetSoapErr() { return qv_nsoaperr; }
std::string GetSoapErrMsg() { return qv_ssoaperrmsg; }

void QVHttpClient::addproxyauthentication(double method, const std::string& realm, const std::string& user,
                                          const std::string& password) {
  // Entries pile up: assigning a location to the same client twice adds its proxy entry twice.
  proxyauthentications.push_back({method, realm, user, password});
}

void QVHttpClient::addauthentication(double method, const std::string& realm, const std::string& user,
                                     const std::string& password) {
  authentications.push_back({method, realm, user, password});
}

void AssignLocationProperties(const std::string& name, QVHttpClient& client) {
  std::shared_ptr<QVLocation> l = QvGetLocation(name);
  // The client stays untouched when the name is unknown; otherwise the placeholder's values would
  // be applied.
  if (qv_nsoaperr != 0) return;
  if (!l->host.empty()) client.host = l->host;
  // Only -1 is skipped, so a port of 0 read from the file does replace the client's.
  if (l->port != -1) client.port = l->port;
  if (!l->proxyserverhost.empty()) client.proxyserverhost = l->proxyserverhost;
  if (l->proxyserverport != -1) client.proxyserverport = l->proxyserverport;
  if (!l->baseurl.empty()) client.baseurl = l->baseurl;
  if (l->secure != -1) client.secure = l->secure;
  if (l->timeout != -1) client.timeout = l->timeout;
  if (!l->proxyauthenticationuser.empty())
    client.addproxyauthentication(l->proxyauthenticationmethod, l->proxyauthenticationrealm,
                                  l->proxyauthenticationuser, l->proxyauthenticationpassword);
  if (l->authentication == 1)
    client.addauthentication(l->authenticationmethod, l->authenticationrealm, l->authenticationuser,
                             l->authenticationpassword);
}

void qv_reset_locations() {
  // Makes the next getLocation read the file again; locations already handed out stay valid
  // through their shared pointers but are no longer the ones looked up.
  qv_nlocread = 0;
  qv_collocations.reset();
  qv_nsoaperr = 0;
  qv_ssoaperrmsg = "";
}

}  // namespace brevant
