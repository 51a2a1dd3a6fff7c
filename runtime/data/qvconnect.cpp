// Connection start-up and end for the data store "Default".
#include "runtime/data/qvconnect.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>

#include "runtime/data/connect_watch.h"
#include "runtime/data/connection_string.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/support/operator.h"
#include "runtime/support/settings.h"
#include "runtime/support/stop_signal.h"
#include "runtime/support/text.h"

namespace brevant {

bool qvcsrc = false, connid = false, qv_sel = false;
ArrayCollection* qvdatarc = nullptr;

namespace {
const char* const k_store = "Default";
// Run at every connect: a locked row then fails at once and the runtime
// retries (the dialect layer turns it into the connected server's form).
const char* const k_lock_mode = "SET LOCK MODE TO NOT WAIT";
std::map<std::string, int> g_conn_vars;  // "HConn_" + name
}  // namespace

DataStoreSettings data_store_settings() {
  DataStoreSettings s;
  auto connect = setting("BREVANT_CONNECT");
  s.dsn = connect && !connect->empty() ? *connect : setting("BREVANT_DSN", "qor");
  s.uid = setting("BREVANT_UID", "");
  s.pwd = setting("BREVANT_PWD", "");
  return s;
}

std::string connection_tried() {
  auto connect = setting("BREVANT_CONNECT");
  if (!connect || connect->empty()) {
    // A whole connection string in BREVANT_DSN is shown as one is shown.
    const std::string dsn = setting("BREVANT_DSN", "qor");
    return dsn.find('=') != std::string::npos ? "BREVANT_DSN=" + odbc_masked(dsn)
                                              : "origen de datos " + qv_visible(dsn) + " (BREVANT_DSN)";
  }
  // The string as given, but never a password in it.
  return "BREVANT_CONNECT=" + odbc_masked(*connect);
}

std::string password_source() {
  const DataStoreSettings s = data_store_settings();
  const std::string given = s.dsn.find('=') != std::string::npos ? s.dsn : "DSN=" + s.dsn;
  const data_internal::ConnReading read = data_internal::read_connection_string(given);
  if (!read.readable || !data_internal::names_postgresql(read.attributes)) return "";
  // A PWD the string gives, even empty, stands for the data source's and
  // for BREVANT_PWD; an empty one still leaves libpq its PGPASSWORD.
  const bool string_gives = data_internal::gives_attribute(read.attributes, "PWD");
  if (string_gives && !data_internal::attribute_value(read.attributes, "PWD").empty()) return "";
  if (!string_gives && !s.pwd.empty()) return "";
  const std::string dsn = data_internal::attribute_value(read.attributes, "DSN");
  if (!string_gives && !dsn.empty())
    for (const char* key : {"Password", "PWD"})
      if (!data_internal::odbc_ini_value(dsn, key).empty())
        return std::string(key) + " del origen de datos " + qv_visible(dsn) + " en odbc.ini";
  if (const char* env = std::getenv("PGPASSWORD"); env && *env) return "PGPASSWORD del entorno";
  return "";
}

namespace {

// Where a connection came from, as a refusal names it: a whole string in
// BREVANT_CONNECT or BREVANT_DSN (never shown here: connection_tried shows
// it masked), or a data source of odbc.ini.
struct ConnectionSource {
  std::string where;  // "BREVANT_CONNECT", "el origen de datos qor (BREVANT_DSN) en odbc.ini"
  std::string of;     // "de BREVANT_CONNECT", "del origen de datos qor (BREVANT_DSN) en odbc.ini"
  std::string in_it;  // where to mend it
  bool whole = false;
};

ConnectionSource connection_source(const std::string& file, const std::string& data_source) {
  ConnectionSource s;
  const std::string dsn = setting("BREVANT_DSN", "qor");
  if (!setting("BREVANT_CONNECT").value_or("").empty() || dsn.find('=') != std::string::npos) {
    s.whole = true;
    s.where = s.in_it = setting("BREVANT_CONNECT").value_or("").empty() ? "BREVANT_DSN" : "BREVANT_CONNECT";
    if (!data_source.empty()) {
      // The key to mend is one the string's data source of odbc.ini gave,
      // named by the string or by its file data source.
      const std::string named_by =
          file.empty() ? "DSN de " + s.where
                       : "DSN del archivo de origen de datos " + qv_visible(file) + ", FILEDSN de " + s.where;
      s.of = "del origen de datos " + qv_visible(data_source) + " (" + named_by + ") en odbc.ini";
      s.where = "el origen de datos " + qv_visible(data_source) + " (" + named_by + ") en odbc.ini";
      s.in_it = "ese origen de datos de odbc.ini";
      return s;
    }
    if (!file.empty()) {
      // The key to mend is one the string's file data source gave.
      s.in_it = "el archivo de origen de datos " + qv_visible(file);
      s.where = s.in_it + " (FILEDSN de " + s.where + ")";
      s.of = "del archivo de origen de datos " + qv_visible(file) + " (FILEDSN de " +
             (setting("BREVANT_CONNECT").value_or("").empty() ? "BREVANT_DSN" : "BREVANT_CONNECT") + ")";
      return s;
    }
    s.of = "de " + s.where;
    return s;
  }
  s.where = "el origen de datos " + qv_visible(dsn) + " (BREVANT_DSN) en odbc.ini";
  s.of = "del origen de datos " + qv_visible(dsn) + " (BREVANT_DSN) en odbc.ini";
  s.in_it = "ese origen de datos de odbc.ini";
  return s;
}

// Where a whole string's login key came from, as a refusal names it to
// mend there: the string, its file data source or its data source (where
// the key is Username, Password); "" when the settings gave it or none did.
struct LoginPlace {
  std::string key, place;
};
LoginPlace login_key_place(const char* key, const char* ini) {
  const std::string from = QV_DB_LastConnectLoginPlace(key);
  const std::string whole = setting("BREVANT_CONNECT").value_or("").empty() ? "BREVANT_DSN" : "BREVANT_CONNECT";
  if (from == "string") return {key, "en " + whole};
  if (from == "file")
    return {key, "en el archivo de origen de datos " + qv_visible(QV_DB_LastConnectFile()) + " (FILEDSN de " + whole +
                     ")"};
  if (from != "section") return {};
  // A data source the string's file data source names is said as the
  // file's, as every other refusal says it.
  data_internal::StoreSettings st;
  st.dsn = setting("BREVANT_CONNECT").value_or("").empty() ? setting("BREVANT_DSN", "") : setting("BREVANT_CONNECT", "");
  const data_internal::ConnReading given = data_internal::given_connection(st);
  const bool file_named_it = std::any_of(given.attributes.begin(), given.attributes.end(),
                                         [](const data_internal::ConnAttribute& a) {
                                           return !a.raw && a.key == "DSN" && a.from_file;
                                         });
  const std::string named_by = file_named_it ? " (DSN del archivo de origen de datos " +
                                                   qv_visible(QV_DB_LastConnectFile()) + ", FILEDSN de " + whole + ")"
                                             : "";
  return {ini, "del origen de datos " + qv_visible(QV_DB_LastConnectDataSourceName()) + named_by + " en odbc.ini"};
}

// The places of a whole string's user and password, both at once where
// they are one ("UID y PWD en BREVANT_CONNECT"); where the string gives
// neither, where they would be given in it.
std::string login_places(bool with_password) {
  const LoginPlace user = login_key_place("UID", "Username");
  const LoginPlace password = with_password ? login_key_place("PWD", "Password") : LoginPlace{};
  const std::string whole = setting("BREVANT_CONNECT").value_or("").empty() ? "BREVANT_DSN" : "BREVANT_CONNECT";
  if (user.place.empty() && password.place.empty())
    return with_password ? "UID y PWD en " + whole : "UID en " + whole;
  if (user.place == password.place) return user.key + " y " + password.key + " " + user.place;
  if (password.place.empty()) return user.key + " " + user.place;
  if (user.place.empty()) return password.key + " " + password.place;
  return user.key + " " + user.place + " y " + password.key + " " + password.place;
}

}  // namespace

std::string connect_refusal_text(const std::string& state, const std::string& detail, const std::string& file,
                                 const std::string& data_source) {
  const ConnectionSource src = connection_source(file, data_source);
  const std::string& where = src.where;
  const std::string& in_it = src.in_it;
  const std::string dsn = qv_visible(setting("BREVANT_DSN", "qor"));
  if (state == "IM002" && detail.rfind("DRIVER ", 0) == 0)
    return "El controlador " + detail.substr(7) + " que nombra Driver en " + where +
           " no está registrado en odbcinst.ini [IM002]: revise Driver en " + in_it +
           " (odbcinst -q -d lista los registrados)";
  if (state == "IM002" && detail.rfind("EMPTYDSN ", 0) == 0)
    return "El origen de datos " + detail.substr(9) +
           (src.whole ? " que nombra DSN en " + where : std::string(" (BREVANT_DSN)")) +
           " está vacío: su sección de odbc.ini no da Driver ni ningún otro atributo [IM002]; dé en ella Driver y "
           "Database, o revise " + (src.whole ? "DSN en " + in_it : std::string("BREVANT_DSN"));
  if (state == "IM002" && detail.rfind("NODSN ", 0) == 0 && src.whole)
    return "No existe el origen de datos " + detail.substr(6) + " que nombra DSN en " + where +
           " [IM002]: revise DSN en " + in_it + " (odbcinst -q -s lista los de odbc.ini)";
  if (state == "IM002")
    return src.whole ? "El controlador que nombra " + where + " no está registrado en odbcinst.ini [IM002]: revise "
                       "Driver en " + in_it + " (o DSN, si nombra un origen de datos de odbc.ini)"
                     : "No existe el origen de datos " + dsn + " en odbc.ini [IM002]: revise BREVANT_DSN (o dé "
                       "BREVANT_CONNECT)";
  if (state == "IM003")
    return "El administrador de controladores no puede cargar el controlador que nombra " + where + " [IM003] (" +
           detail + "): revise Driver en " + in_it + " y que ese controlador esté registrado en odbcinst.ini "
           "(odbcinst -q -d los lista)";
  if (state.rfind("IM", 0) == 0) {
    // Another answer of the driver manager about the string or the data
    // source name (past its bound of 32 bytes, said with the name's length,
    // a keyword it can't read).
    const std::string too_long = detail.rfind("DSN ", 0) == 0 ? detail.substr(4) : "";
    if (!too_long.empty() && !src.whole)
      return "El nombre del origen de datos " + dsn + " que da BREVANT_DSN tiene " + too_long +
             " que admite el administrador de controladores [" + state +
             "]: revise BREVANT_DSN (o dé BREVANT_CONNECT)";
    return "El administrador de controladores no puede usar la cadena de conexión " + src.of + " como está [" +
           state + "]" + (too_long.empty() ? std::string() : " (su DSN tiene " + too_long + " que admite)") +
           ": revise " + (too_long.empty() ? std::string("la cadena en ") : "DSN en ") + in_it;
  }
  if (state == "3D000")
    return "El servidor no tiene la base de datos que nombra " + where + " [3D000]: revise Database en " + in_it;
  if (state == "TLS")
    return "No se pudo establecer la conexión cifrada (TLS) que pide " + where + " (" + detail +
           "): revise SSLMode en " + in_it + " y los certificados que nombra pqopt (sslrootcert, sslcert, sslkey)";
  if (state == "TLSWANTED")
    return "El servidor solo admite conexiones cifradas (TLS) y la de " + where + " no lo pide (" +
           (detail.empty() ? std::string("no da SSLMode: el controlador usa disable") : "SSLMode " + detail) +
           "): dé SSLMode=require en " + in_it + " (o verify-full con el certificado raíz en sslrootcert de pqopt)";
  if (state == "UNKNOWN")
    return "La cadena de conexión " + src.of + " nombra una clave que el controlador no lee y pasaría por alto (" +
           detail + "): corríjala o quítela";
  if (state == "UNREADABLE" || state == "PQOPT")
    return "La cadena de conexión " + src.of + " no puede usarse como está (" + detail +
           "): el controlador la leería de otro modo; corríjala";
  if (state == "SETTING")
    return "La conexión " + src.of + " tiene un ajuste que no puede usarse: " + detail + "; corríjalo en " + in_it;
  if (state == "TRACE")
    return "La cadena de conexión " + src.of + " no puede usarse como está: " + detail +
           "; quite esa clave (CommLog y Debug pueden quedar en 0)";
  // A data source of odbc.ini names its user as Username and never holds a
  // password (that file is for everyone to read): the password is BREVANT_PWD.
  const std::string user_in_it = src.whole ? "UID en " + where : "Username en " + where;
  if (state == "NOPASSWORD") {
    // A PWD given empty in the string is the string's: BREVANT_PWD is then
    // passed over, so it is the empty value that is to mend.
    const std::string connect = setting("BREVANT_CONNECT", "");
    const std::string given = connect.empty() ? setting("BREVANT_DSN", "") : connect;
    if (src.whole && data_internal::odbc_gives(given, "PWD") && odbc_attribute(given, "PWD").empty())
      return "El servidor pide una contraseña y la conexión no da ninguna: PWD está vacío en " + where +
             ", y un PWD dado, aunque vacío, deja BREVANT_PWD sin usar: dé la contraseña en PWD, o quite \"PWD=\" de " +
             in_it + " para que valga BREVANT_PWD";
    return "El servidor pide una contraseña y la conexión no da ninguna: dé BREVANT_PWD" +
           (src.whole ? " (o PWD en " + where + ")" : std::string());
  }
  if (state == "28000")
    return "El servidor rechazó el usuario o esta conexión [28000] (un usuario que no existe, o pg_hba.conf sin "
           "entrada para este equipo, usuario y base): revise BREVANT_UID y BREVANT_PWD (o " +
           (src.whole ? login_places(false) : user_in_it) + ") y pg_hba.conf del servidor";
  if (state == "NOFOLDER")
    return "No existe la carpeta " + qv_visible(detail) + " del archivo SQLite que nombra " + where +
           ": créela, o revise Database en " + in_it;
  if (state == "FOLDERACCESS")
    return "Este usuario no puede crear archivos en la carpeta " + qv_visible(detail) +
           " del archivo SQLite que nombra " + where +
           " (SQLite escribe allí, junto al archivo, su diario y su WAL): dé permiso de escritura al usuario del "
           "servicio o revise Database en " + in_it;
  if (state == "NOFILE")
    return "No existe el archivo SQLite " + qv_visible(detail) + " que nombra " + where +
           ": revise Database en " + in_it + " (solo \"brevant-db create\" crea uno nuevo)";
  if (state == "NOACCESS")
    return "Este usuario no puede abrir para leer y escribir el archivo SQLite " + qv_visible(detail) +
           ": el archivo debe ser del usuario del servicio (chown) o de un grupo suyo con permiso de escritura";
  if (state == "READONLY")
    return "El archivo SQLite " + qv_visible(detail) +
           " es de este usuario pero no tiene permiso de escritura: dé permiso de escritura (chmod u+w)";
  if (state == "NOWAL")
    return "La base de datos SQLite que nombra " + where + " no toma el diario WAL (" + detail +
           "): sin él un programa que lee detiene al que escribe; revise Database en " + in_it;
  if (state == "NOTKNOWN")
    return "El controlador que nombra " + where + " es el de SQLite (" + detail +
           "), pero su biblioteca no se llama como la de SQLite, y sus archivos no se comprobaron antes de abrirlos: "
           "registre en odbcinst.ini la biblioteca libsqlite3odbc.so misma (o un enlace a ella)";
  if (state == "UNSAFE")
    return "No se abre la base de datos SQLite que nombra " + where + ": " + detail;
  if (state == "TWOVALUES")
    return "La conexión " + src.of + " da dos valores a una misma clave del controlador: " + detail +
           "; el controlador tomaría el del archivo, que el administrador de controladores añade detrás: deje uno "
           "solo";
  if (state == "REPEATED")
    return "La cadena de conexión " + src.of + " da " + detail +
           " más de una vez (los controladores no coinciden en cuál vale): deje una sola";
  return "El servidor rechazó el usuario o la contraseña [" + state + "]: revise BREVANT_UID y BREVANT_PWD (o " +
         (src.whole ? login_places(true) : user_in_it + " para el usuario") + ")";
}

void qvinclib() {
  // The procedure libraries (office, dialogs, shell, e-invoice, QR) are part
  // of the program itself; nothing is loaded at run time.
}

void qvdatadc() {
  qvcsrc = false;
  connid = false;
  qv_sel = false;
  if (!qvdatarc) qvdatarc = new ArrayCollection();
}

void qvdclcon() {
  DataStoreSettings s = data_store_settings();
  QV_DB_Init(0);
  qv_odbc_rc(QV_DB_Declare_Conn(k_store, 1));
  qv_odbc_rc(QV_DB_ConnSetDSName(k_store, s.dsn));
  qv_odbc_rc(QV_DB_ConnSetPrompt(k_store, 3));
  qv_odbc_rc(QV_DB_ConnSetIsolation(k_store, 1));
  qv_odbc_rc(QV_DB_ConnSetConnData(k_store, ";CB=1"));
}

void qvconnec() {
  DataStoreSettings s = data_store_settings();
  hconn_default = -1;
  qv_odbc_rc(QV_DB_ConnSetTrnInt(k_store, 1));
  qv_odbc_rc(QV_DB_ConnSetUserId(k_store, s.uid));
  qv_odbc_rc(QV_DB_ConnSetPassword(k_store, s.pwd));
  std::fill(s.pwd.begin(), s.pwd.end(), '\0');
  // BREVANT_CONNECT is a connection string whatever it holds: one without
  // any "=" is never looked up as a data source name (the driver manager
  // would answer a long one as a syntax error, a short one as a data source
  // not found), it is a string to mend, refused at once as the program
  // reads it.
  if (const std::string connect = setting("BREVANT_CONNECT", "");
      !connect.empty() && connect.find('=') == std::string::npos) {
    data_internal::ConnReading read = data_internal::read_connection_string(connect);
    if (read.fault_kind.empty()) read.fault = "no da ningún atributo CLAVE=valor";
    qv_csabn(connect_refusal_text("UNREADABLE", read.fault) + "; " + connection_tried(), k_exit_connect_setting);
  }
  // A stop asked for while the server, or a pooler's queue, keeps the
  // connect waiting ends it a moment later, never at the driver's time-out.
  data_internal::set_connect_stop_question(stop_requested);
  // Each is mapped against hconn_default as it stands after the call, so a
  // connect that leaves it at -1 stops the program.
  qv_data_call([] {
    int rc = QV_DB_Connect(k_store, hconn_default);
    // A setting to mend is never waited for: the program stops at once; a
    // database file others could replace, as a settings file not safe does.
    if (rc != 0 && hconn_default < 0 && !QV_DB_LastConnectRefusal().empty())
      qv_csabn(connect_refusal_text(QV_DB_LastConnectRefusal(), QV_DB_LastConnectRefusalDetail(),
                                    QV_DB_LastConnectRefusalFile(), QV_DB_LastConnectRefusalDataSource()) +
                   "; " +
                   connection_tried(),
               QV_DB_LastConnectRefusal() == "UNSAFE" ? k_exit_settings_file : k_exit_connect_setting);
    // A caller that takes a lost connection says the failure itself (the
    // daemon waits for the server); any other program ends as for a fault
    // of the server, with the driver's words.
    // An SQLite file has no server that comes back: one that can't be
    // opened is a fault of the store for every program, the daemon too.
    if (rc != 0 && hconn_default < 0 && QV_DB_LastConnectEmbedded())
      qv_csabn("No se pudo abrir la base de datos SQLite (" + QV_DB_LastConnectError() + "); " + connection_tried(),
               k_exit_server_fault);
    if (rc != 0 && hconn_default < 0 && FaultScope::current() < FaultScope::Connection)
      qv_csabn("Sin conexión al servidor (" +
                   (QV_DB_LastConnectError().empty() ? std::string("el controlador no dio motivo")
                                                     : QV_DB_LastConnectError()) +
                   "); " + connection_tried(),
               k_exit_server_fault);
    return rc;
  });
  qv_data_call([] { return QV_DB_ExecAtConnect(hconn_default, k_lock_mode); });
  qv_data_call([] { return QV_DB_OpenConnection(hconn_default); });
}

void qv_csc01() {
  if (qvconnected) return;
  qvconnected = true;
  qvdatadc();
  qvdclcon();
  qvconnec();
}

void qvprecon() { qv_odbc_rc(QV_DB_ConnSetTrnInt(k_store, 1)); }

void qvinises(const std::string& datastore) {
  std::string u = qv_ascii_upper(datastore);
  if (u == "DEFAULT" && hconn_default >= 0)
    qv_data_call([] { return QV_DB_ExecAtConnect(hconn_default, k_lock_mode); });
}

void qv_csend() {
  if (qvconnected) QV_DB_End();
  qvconnected = false;
}

std::string qvwrkst(int length) {
  if (length <= 0) length = static_cast<int>(k_workstation_width);
  std::string name = setting("BREVANT_WORKSTATION", "");
  if (name.empty()) {
    char buf[256] = {0};
    gethostname(buf, sizeof buf - 1);
    name = buf;
  }
  name.resize(128, ' ');
  return name.substr(0, static_cast<size_t>(length));
}

void qv_sfnm(std::string& name) {
  // Ten characters "_" + nine letters or digits, from the clock and a counter
  // so two calls never give the same; characters 5 to 10 follow "QV".
  static std::atomic<unsigned long long> counter{0};
  static const char k_digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  unsigned long long t = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count() / 1000);
  unsigned long long v = t * 1000 + (counter++ % 1000);
  std::string unique = "_";
  for (int i = 0; i < 9; ++i) {
    unique.insert(1, 1, k_digits[v % 36]);
    v /= 36;
  }
  name = "QV" + unique.substr(4, 6);
}

bool ArrayCollection::SET(const std::string& id, double value) {
  for (int i = 0; i < vecsize - 1; ++i)
    if (vecid[i] == id) {
      vecdesc[i] = value;
      return true;
    }
  vecid[vecsize - 1] = id;
  vecdesc[vecsize - 1] = value;
  vecid.emplace_back();
  vecdesc.push_back(0.0);
  ++vecsize;
  return true;
}

double ArrayCollection::GET(const std::string& id) const {
  for (int i = 0; i < vecsize - 1; ++i)
    if (vecid[i] == id) return vecdesc[i];
  return -1;
}

void QvDbConnection::SoftConnect() {
  if (qvconnected) return;
  qvdatadc();
  qvdclcon();
  qvprecon();
}

void QvDbConnection::DclConnVar(const std::string& name, int handle) {
  g_conn_vars["HConn_" + name] = handle;
  qvconnected = true;
}

void QvDbConnection::InitDbConn(const std::string& name) {
  SoftConnect();
  if (name.empty()) {
    errcode = 4;
    connhnd = -1;
    return;
  }
  int handle = -1;
  bool made = false;
  if (QV_DB_GetConnId(name, handle) != 0 || handle == -1) {
    if (QV_DB_Connect(name, handle) != 0) {
      errcode = 3;
      connhnd = -1;
      return;
    }
    made = true;
  }
  errcode = 0;
  connhnd = handle;
  DclConnVar(name, handle);
  if (made) qvinises(name);
}

bool QvDbConnection::TestAttached() {
  if (connhnd == -1) {
    errcode = 2;
    return false;
  }
  return true;
}

int QvDbConnection::Connect() {
  if (!TestAttached()) return errcode;
  return QV_DB_OpenConnection(connhnd) != 0 ? -1 : 0;
}

int QvDbConnection::Disconnect() {
  if (!TestAttached()) return errcode;
  QV_DB_CloseConnection(connhnd);
  return 0;
}

std::string QvDbConnection::errdescription() const {
  switch (errcode) {
    case -1: return "Error connecting to DB";
    case 0: return "No Error";
    case 1: return "Unknown error";
    case 2: return "No Quovane datastore atteched";
    case 3: return "Internal error: Function call failed";
    case 4: return "Bad Datastore name";
    default: return "";
  }
}

std::string QvDbConnection::read(int (*getter)(const std::string&, std::string&)) {
  if (!TestAttached()) return "";
  std::string v;
  if (getter(datastorename_, v) != 0) errcode = 3;
  return v.substr(0, 100);
}

void QvDbConnection::write(int (*setter)(const std::string&, const std::string&), const std::string& v) {
  if (connhnd == -1) return;
  setter(datastorename_, v);
}

std::string QvDbConnection::odbcdatasourcename() { return read(QV_DB_ConnGetDSName); }
std::string QvDbConnection::odbcfiledatasourcename() { return read(QV_DB_ConnGetFileDSName); }
std::string QvDbConnection::odbcdrivername() { return read(QV_DB_ConnGetDriverName); }
std::string QvDbConnection::username() { return read(QV_DB_ConnGetUserId); }
std::string QvDbConnection::userpassword() { return read(QV_DB_ConnGetPassword); }
std::string QvDbConnection::connectiondata() { return read(QV_DB_ConnGetConnData); }
int QvDbConnection::showprompt() {
  if (!TestAttached()) return 0;
  int v = 0;
  if (QV_DB_ConnGetPrompt(datastorename_, v) != 0) errcode = 3;
  return v;
}
void QvDbConnection::set_odbcdatasourcename(const std::string& v) { write(QV_DB_ConnSetDSName, v); }
void QvDbConnection::set_odbcfiledatasourcename(const std::string& v) { write(QV_DB_ConnSetFileDSName, v); }
void QvDbConnection::set_odbcdrivername(const std::string& v) { write(QV_DB_ConnSetDriverName, v); }
void QvDbConnection::set_username(const std::string& v) { write(QV_DB_ConnSetUserId, v); }
void QvDbConnection::set_userpassword(const std::string& v) { write(QV_DB_ConnSetPassword, v); }
void QvDbConnection::set_connectiondata(const std::string& v) { write(QV_DB_ConnSetConnData, v); }
void QvDbConnection::set_showprompt(int v) {
  if (connhnd != -1) QV_DB_ConnSetPrompt(datastorename_, v);
}

QvDbConnection GetDataStore(const std::string& name) {
  QvDbConnection c;
  std::string trimmed = qv_trim(name);
  c.InitDbConn(trimmed);
  c.datastorename_ = trimmed;
  return c;
}

}  // namespace brevant
