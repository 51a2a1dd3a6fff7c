// pdaem98: the refund document of a queued sale settled by a collection
// ("COBR" payment row naming the collection document) or against a payment
// order (a line whose associated type begins "OPAG"). It finds the document
// whose credit is refunded, writes the "DEVO" header as its copy, the
// refund's instalments and the application of that credit, the instrument
// movements, marks the payment order, posts the day's cash entry and moves
// the customer's balance, all in one unit of work.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "accounting/accounting.h"
#include "currency/procedures/currency.h"
#include "daemon/refund.h"
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {

namespace {

// Every read whose outcome depends on which row comes first or last is
// ordered down to its key, so the same data gives the same refund.

const StatementDef P07512 = {
    "P07512",
    "SELECT KVENTA.ksescod, KPAGO.OpFiTipo, KPAGO.kvennro, KPAGO.kventip, COALESCE(KSESION.UsuaCod, 0), "
    "KPAGO.kOpFiNro, KPAGO.kOpFiEmitN FROM KPAGO "
    "INNER JOIN KVENTA ON KVENTA.kventip = KPAGO.kventip AND KVENTA.kvennro = KPAGO.kvennro "
    "LEFT OUTER JOIN KSESION ON KSESION.ksescod = KVENTA.ksescod "
    "WHERE KPAGO.kventip = ? AND KPAGO.kvennro = ? AND KPAGO.OpFiTipo = 'COBR' "
    "ORDER BY KPAGO.kventip, KPAGO.kvennro, KPAGO.OpFiTipo, KPAGO.kOpFiNro",
    {b_char(12), b_char(7), b_long(7), b_char(7), b_short(3), b_char(14), b_long(9)},
    {b_char(7), b_long(7)},
    10};

const StatementDef P07513 = {
    "P07513",
    "SELECT KVENTA.ksescod, KVENTA1.kvennro, KVENTA1.kventip, KVENTA1.kvenasotip, "
    "COALESCE(KVENTA1.kvenasonro, 0), COALESCE(KSESION.UsuaCod, 0), KVENTA1.kvennrolin FROM KVENTA1 "
    "INNER JOIN KVENTA ON KVENTA.kventip = KVENTA1.kventip AND KVENTA.kvennro = KVENTA1.kvennro "
    "LEFT OUTER JOIN KSESION ON KSESION.ksescod = KVENTA.ksescod "
    "WHERE KVENTA1.kventip = ? AND KVENTA1.kvennro = ? "
    "ORDER BY KVENTA1.kventip, KVENTA1.kvennro, KVENTA1.kvennrolin",
    {b_char(12), b_long(7), b_char(7), b_char(7), b_long(9), b_short(3), b_short(4)},
    {b_char(7), b_long(7)},
    10};

const StatementDef P07514 = {"P07514",
                             "SELECT kventip, kvennro, OpFiTipo, kOpFiNro, kOpFiEmitN, kCod_moned, kOpFiImpor "
                             "FROM KPAGO WHERE kventip = ? AND kvennro = ? "
                             "ORDER BY kventip, kvennro, OpFiTipo, kOpFiNro",
                             {b_char(7), b_long(7), b_char(7), b_char(14), b_long(9), b_short(4), b_dec(12, 2)},
                             {b_char(7), b_long(7)},
                             10};

const StatementDef P07515 = {"P07515",
                             "SELECT DocuNro, DocuTip, DocuAfcTip, DocuAfcNro, CarpTipo, CarpNro, DocuRango, DocuTotal "
                             "FROM DOCUME WHERE DocuTip = ? AND DocuNro = ? ORDER BY DocuTip, DocuNro",
                             {b_long(7), b_char(7), b_char(7), b_long(7), b_char(4), b_long(9), b_char(6),
                              b_dec(12, 2)},
                             {b_char(7), b_long(7)}};

const StatementDef P07516 = {"P07516",
                             "SELECT DocuAsoNro, DocuAsoTip, DocuTip, DocuNro, VencOrden, VencPlazCo, DocuFchVto, "
                             "VencTipo FROM VENCIM WHERE DocuAsoTip = ? AND DocuAsoNro = ? "
                             "ORDER BY DocuAsoTip, DocuAsoNro, DocuTip, DocuNro, DocuFchVto, VencTipo",
                             {b_long(7), b_char(7), b_char(7), b_long(7), b_dec(12, 2), b_short(3), b_date(),
                              b_char(3)},
                             {b_char(7), b_long(7)},
                             10};

const StatementDef P07517 = {"P07517",
                             "SELECT DocuPagado, DocuNro, DocuTip, DocuAsoTip, DocuAsoNro, DocuFchVto, VencTipo "
                             "FROM VENCIM WHERE DocuTip = ? AND DocuNro = ? AND DocuPagado = ? "
                             "ORDER BY DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo",
                             {b_dec(12, 2), b_long(7), b_char(7), b_char(7), b_long(7), b_date(), b_char(3)},
                             {b_char(7), b_long(7), b_dec(12, 2)},
                             10};

// The 59 columns of a document header, in the order the insert binds them.
struct HeaderColumn {
  const char* name;
  Bind bind;
};
const std::vector<HeaderColumn>& header_columns() {
  static const std::vector<HeaderColumn> columns = {
      {"DocuTip", b_char(7)},      {"DocuNro", b_long(7)},      {"DocuFchEmi", b_date()},
      {"DocuAfcTip", b_char(7)},   {"DocuAfcNro", b_long(7)},   {"DocuAfcFch", b_date()},
      {"DocuMoneda", b_short(2)},  {"Nro_deudor", b_long(6)},   {"DocuStatus", b_short(2)},
      {"DocuAtados", b_short(3)},  {"DocuPaquet", b_short(3)},  {"DocuCajas", b_short(3)},
      {"DocuComent", b_char(60)},  {"DocuEntrDi", b_char(80)},  {"DocuCotiza", b_dec(12, 4)},
      {"SucuCod", b_short(3)},     {"PediFch", b_date()},       {"PediNro", b_long(6)},
      {"DocuDeposi", b_short(3)},  {"DocuForm", b_long(8)},     {"DocuUltLin", b_short(3)},
      {"DocuDto1", b_dec(5, 2)},   {"DocuDto2", b_dec(5, 2)},   {"DocuNeto", b_dec(12, 2)},
      {"DocuIva", b_dec(12, 2)},   {"DocuMerca", b_dec(12, 2)}, {"DocuPend", b_dec(12, 2)},
      {"DocuTotal", b_dec(12, 2)}, {"DocuRecarg", b_dec(6, 2)}, {"LinTUltNro", b_short(3)},
      {"DocuCorr", b_short(3)},    {"DocuSCli", b_short(3)},    {"Cod_sector", b_short(3)},
      {"Cod_seccio", b_short(3)},  {"CarpTipo", b_char(4)},     {"CarpNro", b_long(9)},
      {"DocuRango", b_char(6)},    {"DocuDUA", b_char(10)},     {"DocuBROU", b_char(10)},
      {"DocuNAsie", b_long(6)},    {"DocuCedula", b_char(14)},  {"DocuStatDG", b_short(2)},
      {"DocuTipoRe", b_short(4)},  {"DocuFirmaT", b_char(25)},  {"DocuFirmaF", b_date()},
      {"DocuIdResp", b_dec(10, 0)}, {"DocuFmaPag", b_long(9)},  {"DocuSobre", b_char(40)},
      {"DocuViaTra", b_short(4)},  {"DocuModVen", b_short(4)},  {"DocuDepoDe", b_short(3)},
      {"DocuSector", b_short(3)},  {"DocuSeccD", b_short(3)},   {"DocuProvee", b_long(6)},
      {"DocuDigest", b_char(30)},  {"DocuCodIva", b_short(3)},  {"DocuPorIva", b_dec(5, 2)},
      {"DocuAdenda", b_text(2500)}, {"DocuXML", b_text(120832)},
  };
  return columns;
}

StatementDef header_def(const char* id, bool insert) {
  static std::map<std::string, std::string> texts;
  std::string list;
  for (const auto& c : header_columns()) {
    list += (list.empty() ? "" : ", ") + std::string(insert ? "" : "DOCUME.") + c.name;
  }
  std::string& sql = texts[id];
  std::vector<Bind> binds;
  for (const auto& c : header_columns()) binds.push_back(c.bind);
  StatementDef def{id, nullptr, {}, {}};
  if (insert) {
    std::string marks;
    for (size_t n = 0; n < header_columns().size(); ++n) marks += n ? ", ?" : "?";
    sql = "INSERT INTO DOCUME (" + list + ") VALUES (" + marks + ")";
    def.params = binds;
  } else {
    sql = "SELECT COALESCE(DEUDOR.Cod_imputa, 0), " + list +
          " FROM DOCUME LEFT OUTER JOIN DEUDOR ON DEUDOR.Nro_deudor = DOCUME.Nro_deudor "
          "WHERE DOCUME.DocuTip = ? AND DOCUME.DocuNro = ? ORDER BY DOCUME.DocuTip, DOCUME.DocuNro";
    def.columns.push_back(b_dec(8, 3));
    def.columns.insert(def.columns.end(), binds.begin(), binds.end());
    def.params = {b_char(7), b_long(7)};
  }
  def.sql = sql.c_str();
  return def;
}

const StatementDef& P07518() {
  static const StatementDef def = header_def("P07518", false);
  return def;
}
const StatementDef& P07519() {
  static const StatementDef def = header_def("P07519", true);
  return def;
}

const StatementDef P075110 = {"P075110",
                              "SELECT DocuNro, DocuTip, DocuAsoNro, DocuAsoTip, DocuFchVto, VencTipo FROM VENCIM "
                              "WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? AND DocuAsoTip = ? "
                              "AND DocuAsoNro = ? AND VencTipo = ? FOR UPDATE OF DocuNro",
                              {b_long(7), b_char(7), b_long(7), b_char(7), b_date(), b_char(3)},
                              {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};

const StatementDef P075111 = {"P075111",
                              "SELECT DocuTip, DocuNro, DocuFchVto, VencTipo, DocuAsoTip, DocuAsoNro FROM VENCIM "
                              "WHERE DocuAsoTip = ? AND DocuAsoNro = ? AND DocuTip <> 'kk' AND DocuNro <> -8 "
                              "AND DocuAsoTip = ? AND DocuAsoNro = ? "
                              "ORDER BY DocuAsoTip, DocuAsoNro, DocuTip, DocuNro, DocuFchVto, VencTipo",
                              {b_char(7), b_long(7), b_date(), b_char(3), b_char(7), b_long(7)},
                              {b_char(7), b_long(7), b_char(7), b_long(7)},
                              0,
                              true};

const StatementDef P075113 = {"P075113",
                              "DELETE FROM VENCIM WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? "
                              "AND DocuAsoTip = ? AND DocuAsoNro = ? AND VencTipo = ?",
                              {},
                              {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};

const StatementDef P075114 = {
    "P075114",
    "SELECT OFMOV.Cod_imputa, OFMOV.OpFiAsocNr, OFMOV.OpFiAsocTi, OFMOV.OpFiStatus, OFMOV.OpFiMovimi, "
    "OFMOV.OFMvImport, OFMOV.OpFiAsocEm, OFMOV.SisCod, OFMOV.OpFiMoviFe, OFMOV.OpFiEmitNr, OFMOV.OpFiNro, "
    "OFMOV.OpFiTipo, OPFI.OpfiUltMov FROM OFMOV INNER JOIN OPFI ON OPFI.OpFiTipo = OFMOV.OpFiTipo "
    "AND OPFI.OpFiNro = OFMOV.OpFiNro AND OPFI.OpFiEmitNr = OFMOV.OpFiEmitNr "
    "WHERE OFMOV.OpFiAsocTi = ? AND OFMOV.OpFiAsocNr = ? AND OFMOV.Cod_imputa = ? "
    "ORDER BY OFMOV.OpFiAsocTi, OFMOV.OpFiAsocNr, OFMOV.OpFiTipo, OFMOV.OpFiNro, OFMOV.OpFiEmitNr, "
    "OFMOV.OpFiMovimi",
    {b_dec(8, 3), b_char(14), b_char(7), b_short(2), b_short(3), b_dec(12, 2), b_long(6), b_char(3), b_date(),
     b_long(6), b_char(14), b_char(7), b_short(3)},
    {b_char(7), b_char(14), b_dec(8, 3)},
    10};

const StatementDef P075115 = {"P075115",
                              "INSERT INTO OFMOV (OpFiTipo, OpFiNro, OpFiEmitNr, OpFiMovimi, OpFiMoviFe, SisCod, "
                              "OpFiStatus, OpFiAsocTi, OpFiAsocNr, OpFiAsocEm, Cod_imputa, OFMvImport) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              {},
                              {b_char(7), b_char(14), b_long(6), b_short(3), b_date(), b_char(3), b_short(2),
                               b_char(7), b_char(14), b_long(6), b_dec(8, 3), b_dec(12, 2)}};

const StatementDef P075116 = {"P075116",
                              "INSERT INTO OPFI (OpFiTipo, OpFiNro, OpFiEmitNr, OpFiImport, Cod_moneda, OpFiLibrad, "
                              "OpFiLibrFe, OpFiVencFe, OpfiUltMov, OpFiEmitNo, OpFiEfectF, OpFiBCta, OpfiUltSta, "
                              "OpFiAcr, OpFiAcrNom, OpFiOPAG) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', "
                              "DATETIME(0001-01-01) YEAR TO DAY, '', 0, 0, '', 0)",
                              {},
                              {b_char(7), b_char(14), b_long(6), b_dec(12, 2), b_short(2), b_char(30), b_date(),
                               b_date(), b_short(3)}};

const StatementDef P075117 = {"P075117",
                              "INSERT INTO OFMOV (OpFiTipo, OpFiNro, OpFiEmitNr, OpFiMovimi, OpFiMoviFe, SisCod, "
                              "OpFiStatus, OpFiAsocTi, OpFiAsocNr, Cod_imputa, OFMvImport, OpFiAsocEm) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                              {},
                              {b_char(7), b_char(14), b_long(6), b_short(3), b_date(), b_char(3), b_short(2),
                               b_char(7), b_char(14), b_dec(8, 3), b_dec(12, 2)}};

const StatementDef P075118 = {"P075118", "UPDATE KVENTA SET kvenstatus = 2 WHERE kventip = ? AND kvennro = ?",
                              {},
                              {b_char(7), b_long(7)}};

const StatementDef P075119 = {"P075119", "UPDATE DOCUME SET DocuSector = 1 WHERE DocuTip = ? AND DocuNro = ?",
                              {},
                              {b_char(7), b_long(7)}};

// Advances an instrument's last movement number after a movement is added.
const StatementDef P0751UM = {"P0751UM",
                              "UPDATE OPFI SET OpfiUltMov = ? WHERE OpFiTipo = ? AND OpFiNro = ? AND OpFiEmitNr = ?",
                              {},
                              {b_short(3), b_char(7), b_char(14), b_long(6)}};

const char* const k_refund_type = "DEVO";
const char* const k_blank_instalment = "   ";

std::string right_aligned(long number, size_t width) {
  std::string text = std::to_string(number);
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

bool begins_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// One column value of a document header, held by its bound type.
struct Value {
  std::string text;
  long number = 0;
  Decimal decimal;
  Date date;
};

struct Header {
  std::vector<Value> values;  // in the order of header_columns()
  Value& operator[](const std::string& name) {
    const auto& cols = header_columns();
    for (size_t n = 0; n < cols.size(); ++n) {
      if (name == cols[n].name) return values[n];
    }
    std::abort();  // a column name of this file's own making
  }
};

Header read_header(const Statement& s, int first_col) {
  Header h;
  int c = first_col;
  for (const auto& col : header_columns()) {
    Value v;
    switch (col.bind.type) {
      case BindType::Char:
      case BindType::LongChar: v.text = s.s(c); break;
      case BindType::Short:
      case BindType::Long: v.number = s.i(c); break;
      case BindType::Decimal: v.decimal = s.d(c); break;
      default: v.date = s.date(c); break;
    }
    h.values.push_back(v);
    ++c;
  }
  return h;
}

void bind_header(Statement& s, const Header& h) {
  int n = 1;
  for (const auto& col : header_columns()) {
    const Value& v = h.values[static_cast<size_t>(n - 1)];
    switch (col.bind.type) {
      case BindType::Char:
      case BindType::LongChar: s.set(n, v.text); break;
      case BindType::Short:
      case BindType::Long: s.set(n, v.number); break;
      case BindType::Decimal: s.set(n, v.decimal); break;
      default: s.set(n, v.date); break;
    }
    ++n;
  }
}

// The collection named by a payment row's instrument number: its type is
// characters 1 to 7, its number the value of the text from character 7 on
// (a blank there for types of up to six letters); no leading number gives 0.
void collection_key(const std::string& instrument, std::string& type, long& number) {
  type = fit_width(instrument.substr(0, std::min<size_t>(7, instrument.size())), 7);
  number = 0;
  if (instrument.size() < 7) return;
  const std::string rest = instrument.substr(6);
  size_t i = rest.find_first_not_of(' ');
  if (i == std::string::npos) return;
  size_t j = i;
  while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') ++j;
  if (j > i) number = std::strtol(rest.substr(i, j - i).c_str(), nullptr, 10);
}

struct VencimKey {
  std::string doc_type;
  long doc_number = 0;
  Date due;
  std::string aso_type;
  long aso_number = 0;
  std::string venc_type;
};

// Gives the refund the refunded document's movements on the customer
// account, each as a new movement of its instrument numbered on from the
// instrument's last one (two of one instrument take consecutive numbers).
// The lookup uses the number in the 14 characters movements are written in.
// Returns the movements written.
long copy_refunded_movements(Procedure& p, const std::string& refunded_type, long refunded_number,
                             const Decimal& account, const std::string& refund_type, const std::string& refund_text) {
  struct Movement {
    Decimal account, amount;
    long issuer_assoc = 0, issuer = 0, last = 0;
    std::string system, number, kind;
    Date date;
  };
  std::vector<Movement> movements;
  Statement read = p.statement(P075114);
  read.set(1, refunded_type).set(2, right_aligned(refunded_number, 14)).set(3, account);
  p.for_each(read, [&](Statement& row) {
    movements.push_back({row.d(1), row.d(6), row.i(7), row.i(10), row.i(13), row.s(8), row.s(11), row.s(12),
                         row.date(9)});
    return Row::Next;
  });
  long written = 0;
  std::map<std::tuple<std::string, std::string, long>, long> last_of;
  for (const Movement& m : movements) {
    auto it = last_of.try_emplace(std::make_tuple(m.kind, m.number, m.issuer), m.last).first;
    const long next = it->second + 1;
    Statement ins = p.statement(P075115);
    ins.set(1, m.kind).set(2, m.number).set(3, m.issuer).set(4, next).set(5, m.date).set(6, m.system);
    ins.set(7, 3L).set(8, refund_type).set(9, refund_text).set(10, m.issuer_assoc).set(11, m.account);
    ins.set(12, m.amount);
    if (p.insert(ins) != 0) continue;
    it->second = next;
    ++written;
    Statement up = p.statement(P0751UM);
    up.set(1, next).set(2, m.kind).set(3, m.number).set(4, m.issuer);
    up.execute();
    up.closable();
  }
  return written;
}

// The instrument a payment order was paid with, as the sale's payment row
// gives it, with its amount reversed.
struct PaymentInstrument {
  std::string kind, number;
  long issuer = 0, currency = 0;
  Decimal amount;
};

// Records the payment order's instrument, drawn by the company, with its
// first movement on the account of status 3. An instrument already stored
// keeps its values; its movement 1 is written only when it has none yet.
// Returns the movements written.
long create_order_instrument(Procedure& p, const PaymentInstrument& in, const std::string& refund_type,
                             const std::string& refund_text) {
  Statement inst = p.statement(P075116);
  inst.set(1, in.kind).set(2, in.number).set(3, in.issuer).set(4, in.amount).set(5, in.currency);
  inst.set(6, "LA EMPRESA").set(7, p.qv_date).set(8, p.qv_date).set(9, 1L);
  p.insert(inst);
  Decimal status_account;
  pofstimp(3, in.kind, in.currency, 0, "", status_account);
  Statement mov = p.statement(P075117);
  mov.set(1, in.kind).set(2, in.number).set(3, in.issuer).set(4, 1L).set(5, p.qv_date).set(6, "VEN");
  mov.set(7, 3L).set(8, refund_type).set(9, refund_text).set(10, status_account).set(11, in.amount);
  return p.insert(mov) == 0 ? 1 : 0;
}

RefundCheckpoint& checkpoint_hook() {
  static RefundCheckpoint hook;
  return hook;
}
void checkpoint(const char* point) {
  if (checkpoint_hook()) checkpoint_hook()(point);
}

RefundNumberSource& number_source() {
  static RefundNumberSource source = pkgetnro;
  return source;
}

// How the sale was settled: the collection named by its "COBR" payment
// rows (the last one decides), otherwise the payment order of its first
// "OPAG" line and the instrument of its last payment row; with the session's
// user of the row that decided.
struct Settlement {
  std::string collection_type = fit_width("", 7);
  long collection_number = 0;
  std::string order_type = fit_width("", 7);
  long order_number = 0;
  PaymentInstrument instrument;
  long session_user = 0;
};
Settlement settlement_of(Procedure& p, const std::string& sale_type, long sale_number) {
  Settlement out;
  Statement s = p.statement(P07512);
  s.set(1, sale_type).set(2, sale_number);
  p.for_each(s, [&](Statement& row) {
    out.session_user = row.i(5);
    collection_key(row.s(6), out.collection_type, out.collection_number);
    return Row::Next;
  });
  if (out.collection_number != 0) return out;
  Statement lines = p.statement(P07513);
  lines.set(1, sale_type).set(2, sale_number);
  p.for_each(lines, [&](Statement& row) {
    if (!begins_with(row.s(4), "OPAG")) return Row::Next;
    out.order_type = row.s(4);
    out.order_number = row.i(5);
    out.session_user = row.i(6);
    return Row::Leave;
  });
  Statement pays = p.statement(P07514);
  pays.set(1, sale_type).set(2, sale_number);
  p.for_each(pays, [&](Statement& row) {
    out.instrument = {row.s(3), row.s(4), row.i(5), row.i(6), -row.d(7)};
    return Row::Next;
  });
  return out;
}

// The refunded document: the one the payment order affects (with the
// order's folder, range and amount), or the one that paid the collected
// debt the collected amount, latest due date last (with the debt's profile).
struct Refunded {
  std::string type = fit_width("", 7);
  long number = 0;
  std::string folder_type, range;
  long folder = 0;
  Decimal amount;
  long profile = 0;
};
Refunded refunded_of_order(Procedure& p, const std::string& order_type, long order_number) {
  Refunded out;
  Statement s = p.statement(P07515);
  s.set(1, order_type).set(2, order_number);
  p.first_row(s, [&](Statement& row) {
    out.type = row.s(3);
    out.number = row.i(4);
    out.folder_type = row.s(5);
    out.folder = row.i(6);
    out.range = row.s(7);
    out.amount = row.d(8);
  });
  return out;
}
Refunded refunded_of_collection(Procedure& p, const std::string& collection_type, long collection_number) {
  Refunded out;
  std::string debt_type = fit_width("", 7);
  long debt_number = 0;
  Decimal matched;
  Statement s = p.statement(P07516);
  s.set(1, collection_type).set(2, collection_number);
  p.for_each(s, [&](Statement& row) {
    const std::string type = row.s(3);
    if (begins_with(type, "FC") || begins_with(type, "DC") || begins_with(type, "PE")) {
      debt_type = type;
      debt_number = row.i(4);
      matched = row.d(5);
      out.profile = row.i(6);
    }
    return Row::Next;
  });
  Statement paid = p.statement(P07517);
  paid.set(1, debt_type).set(2, debt_number).set(3, matched);
  p.for_each(paid, [&](Statement& row) {
    out.type = row.s(4);
    out.number = row.i(5);
    return Row::Next;
  });
  return out;
}

// A refund against a payment order carries the order's folder and range,
// is open and amounts to the order's amount, under the session's user.
void as_order_refund(Header& refund, const Refunded& source, const Decimal& amount, long session_user) {
  refund["CarpTipo"].text = source.folder_type;
  refund["CarpNro"].number = source.folder;
  refund["DocuRango"].text = source.range;
  refund["DocuStatus"].number = 0;
  for (const char* col : {"DocuNeto", "DocuMerca", "DocuPend", "DocuTotal"}) refund[col].decimal = amount;
  refund["DocuCorr"].number = session_user;
}

// In the collection case the refunded document's instalment rows are taken
// away (placeholders stay), each document they belonged to recomputed.
void take_away_instalment_rows(Procedure& p, const std::string& refunded_type, long refunded_number) {
  std::vector<VencimKey> keys;
  Statement rows = p.statement(P075111);
  rows.set(1, refunded_type).set(2, refunded_number).set(3, refunded_type).set(4, refunded_number);
  p.for_each(rows, [&](Statement& row) {
    keys.push_back({row.s(1), row.i(2), row.date(3), row.s(5), row.i(6), row.s(4)});
    return Row::Next;
  });
  for (const VencimKey& k : keys) {
    Statement lock = p.statement(P075110);
    lock.set(1, k.doc_type).set(2, k.doc_number).set(3, k.due).set(4, k.aso_type).set(5, k.aso_number);
    lock.set(6, k.venc_type);
    bool present = false;
    p.first_row(lock, [&](Statement&) { present = true; });
    lock.closable();
    if (!present || k.doc_type == fit_width("kk", 7) || k.doc_number == -8) continue;
    Statement del = p.statement(P075113);
    del.set(1, k.doc_type).set(2, k.doc_number).set(3, k.due).set(4, k.aso_type).set(5, k.aso_number);
    del.set(6, k.venc_type);
    del.execute();
    del.closable();
    pajust2(k.doc_type, k.doc_number);
  }
}

// The refund a sale already has, found by the sale: each refund names the
// sale at the head of its comment ("FC         900/#..."), whichever
// document it took the credit of (a second lookup may find another one
// once the first refund took its instalment rows away).
const StatementDef P0751YA = {"P0751YA",
                              "SELECT DocuTip, DocuNro, DocuComent FROM DOCUME WHERE DocuTip = ? AND "
                              "DocuComent LIKE ? ORDER BY DocuTip, DocuNro",
                              {b_char(7), b_long(7), b_char(60)},
                              {b_char(7), b_char(17)},  // the sale's mark and "%", to the width
                              10};

std::string sale_mark(const std::string& sale_type, long sale_number) {
  return fit_width(sale_type, 7) + right_aligned(sale_number, 7) + "/#";
}

// "DEVO 1" when the sale was refunded already; empty otherwise.
std::string earlier_refund(Procedure& p, const std::string& sale_type, long sale_number) {
  const std::string mark = sale_mark(sale_type, sale_number);
  // A type's own "%" or "_" matches more in LIKE: the mark itself decides.
  std::string pattern;
  for (char c : mark) pattern += (c == '%' || c == '_' || c == '\\') ? '_' : c;
  std::string found;
  Statement s = p.statement(P0751YA);
  s.set(1, fit_width(k_refund_type, 7)).set(2, pattern + "%");
  p.for_each(s, [&](Statement& row) {
    if (row.s(3).rfind(mark, 0) != 0) return Row::Next;
    found = qv_rtrim(row.s(1)) + " " + std::to_string(row.i(2));
    return Row::Leave;
  });
  return found;
}

// Why a sale has nothing to refund. One settled neither by a collection nor
// by a payment order (paid in plain cash at the till) is none of the
// refund's: a credit note keeps pending on itself what the till gave back.
std::string nothing_to_refund(Procedure& p, const Settlement& settled, const std::string& sale_type,
                              long sale_number) {
  if (settled.order_number > 0 || settled.collection_number > 0) return "nada que devolver";
  std::string said = "nada que devolver: no se liquidó con una cobranza ni con una orden de pago";
  Statement s = p.statement(P07518());
  s.set(1, fit_width(sale_type, 7)).set(2, sale_number);
  p.first_row(s, [&](Statement& row) {
    const Decimal pending = read_header(row, 2)["DocuPend"].decimal;
    if (pending > Decimal())
      said += "; " + qv_rtrim(sale_type) + " " + std::to_string(sale_number) + " queda con " +
              pending.to_string(2) + " pendiente";
  });
  return said;
}

// The refund's header, a copy of the refunded document's, dated the refund
// date, naming the sale at the head of its comment.
Header refund_header(Header refund, const std::string& refunded_type, long refunded_number,
                     const std::string& refund_type, long refund_number, const Date& refund_date,
                     const std::string& sale_type, long sale_number) {
  const std::string comment = refund["DocuComent"].text;
  refund["DocuTip"].text = refund_type;
  refund["DocuNro"].number = refund_number;
  refund["DocuFchEmi"].date = refund_date;
  refund["DocuAfcFch"].date = refund_date;
  refund["DocuAfcTip"].text = refunded_type;
  refund["DocuAfcNro"].number = refunded_number;
  refund["DocuComent"].text = fit_width(sale_mark(sale_type, sale_number) + comment.substr(0, 35), 60);
  return refund;
}

}  // namespace

RefundNumberSource set_refund_number_source(RefundNumberSource source) {
  RefundNumberSource before = number_source();
  number_source() = source ? std::move(source) : RefundNumberSource(pkgetnro);
  return before;
}

namespace {

// What the refund works from: how the sale was settled and the document
// whose credit it takes back.
struct Start {
  Settlement settled;
  Refunded source;
  bool by_order = false;
};

Start start_of(Procedure& p, const std::string& sale_type, long sale_number, RefundOutcome& out) {
  Start s;
  s.settled = settlement_of(p, sale_type, sale_number);
  s.by_order = s.settled.order_number > 0;
  // The refunded document: the one the payment order affects, or the one
  // that paid the collected debt the collected amount, latest due date last.
  if (s.by_order) {
    out.settled_by = "OPAG";
    s.source = refunded_of_order(p, s.settled.order_type, s.settled.order_number);
  } else if (s.settled.collection_number > 0) {
    out.settled_by = "COBR";
    s.source = refunded_of_collection(p, s.settled.collection_type, s.settled.collection_number);
  }
  out.refunded_type = s.source.type;
  out.refunded_number = s.source.number;
  return s;
}

// The refunded document's row, locked for the rest of the refund: every
// other refund of a sale against it (this sale's, by another run) waits
// here and then finds this one's DEVO. On SQLite the lock read takes the
// database's write lock, so what is read next is what the last refund
// committed.
const StatementDef P0751LK = {"P0751LK",
                              "SELECT FIRST 1 DocuTip FROM DOCUME WHERE DocuTip = ? AND DocuNro = ? "
                              "FOR UPDATE OF DocuPend",
                              {b_char(7)},
                              {b_char(7), b_long(7)}};

// The refund's header written under a number of its own. A number another
// refund took meanwhile is drawn again; one the source gives again (it did
// not move past the number refused) stops the refund. Gives 0 and the
// reason in `out` when no header was written.
long write_refund_header(Procedure& p, const Header& refunded, const Start& s, const std::string& sale_type,
                         long sale_number, const Date& refund_date, const Decimal& amount, long branch,
                         std::string& refund_type, RefundOutcome& out) {
  constexpr int k_draws = 100;  // a bound on the refunds taking numbers meanwhile
  long refused = 0;
  for (int draw = 0; draw < k_draws; ++draw) {
    refund_type = k_refund_type;
    long refund_number = 0;
    number_source()(refund_type, refund_number, branch);
    if (refund_number == 0) {
      out.message = "no se pudo obtener un número de devolución";
      return 0;
    }
    if (draw > 0 && refund_number <= refused) break;
    refund_type = fit_width(refund_type, 7);
    // Status line.
    qv_msgw("Confirmando: " + std::string(k_refund_type) + right_aligned(refund_number, 10) + " contra " +
            fit_width(s.source.type, 7) + " " + right_aligned(s.source.number, 6));
    Header refund = refund_header(refunded, s.source.type, s.source.number, refund_type, refund_number,
                                  refund_date, sale_type, sale_number);
    if (s.by_order) as_order_refund(refund, s.source, amount, s.settled.session_user);
    Statement ins = p.statement(P07519());
    bind_header(ins, refund);
    if (p.insert(ins) != k_qv_duplicate) return refund_number;
    refused = refund_number;
  }
  // Another refund holds this number: nothing of this one goes on, so that
  // one's rows stay as they are.
  out.error = 1;
  out.message = "el comprobante de devolución " + std::string(k_refund_type) + " " + std::to_string(refused) +
                " ya existe: la devolución se detiene";
  qv_msgw(out.message);
  return 0;
}

// The refund's instalments, the application of the refunded document's
// credit and the instrument movements.
void apply_refund(Procedure& p, const Start& s, const std::string& refund_type, long refund_number,
                  const Date& refund_date, const Decimal& amount, const Decimal& refunded_pending,
                  const Decimal& account, RefundOutcome& out) {
  const std::string& refunded_type = s.source.type;
  const long refunded_number = s.source.number;
  // The refund owes the refund amount, due on the refund date.
  {
    Decimal owed = -amount;
    pvencim(refund_type, refund_number, refund_type, refund_number, refund_date, owed, s.source.profile,
            k_blank_instalment, Date());
  }
  const std::string refund_text = right_aligned(refund_number, 14);
  // The refunded document's credit goes to the refund: in the collection
  // case its instalment rows are taken away first (placeholders stay), each
  // document they belonged to recomputed.
  if (!s.by_order) {
    take_away_instalment_rows(p, refunded_type, refunded_number);
    Decimal applied = amount;
    pvencim(refund_type, refund_number, refunded_type, refunded_number, refund_date, applied, s.source.profile,
            k_blank_instalment, Date());
    out.movements += copy_refunded_movements(p, refunded_type, refunded_number, account, refund_type, refund_text);
  } else if (refunded_pending > Decimal(0)) {
    Decimal applied = amount < refunded_pending ? amount : refunded_pending;
    pvencim(refund_type, refund_number, refunded_type, refunded_number, refund_date, applied, 0,
            k_blank_instalment, Date());
    out.movements += create_order_instrument(p, s.settled.instrument, refund_type, refund_text);
    pajust2(refunded_type, refunded_number);
  }
}

// The exchange-difference account of item `item`, 0 when it has none.
const StatementDef P0751CA = {"P0751CA",
                              "SELECT FIRST 1 Cod_imputa FROM CONAUT WHERE Con_pre = 0 AND ConNroPant = ? "
                              "ORDER BY Con_pre, ConNroPant",
                              {b_dec(8, 3)},
                              {b_short(2)}};

// What the cash entry takes off the refunded document's movements: those
// the refund copies (on the customer account) that the entry posts (sales
// movements).
Decimal copied_movements_total(Procedure& p, const Refunded& source, const Decimal& account) {
  Decimal total;
  Statement read = p.statement(P075114);
  read.set(1, source.type).set(2, right_aligned(source.number, 14)).set(3, account);
  p.for_each(read, [&](Statement& row) {
    if (row.s(8) == "VEN") total += row.d(6);
    return Row::Next;
  });
  return total;
}

std::string shown(const std::string& type, long number) { return qv_rtrim(type) + " " + std::to_string(number); }

// Why the refund of `s` against `refunded` books nothing, or empty when
// every line of its cash entry has its account and the entry balances
// without a difference line: the customer's account, the instrument's
// account and an amount the instrument (payment order) or the copied
// movements (collection) cover. A payment order above what the note gave
// back refunds what was given back; one below it refunds the order, the
// instrument's movement the same amount. `amount` is what is refunded.
std::string refusal_of(Procedure& p, Start& s, Header refunded, const Decimal& account, Decimal& amount) {
  const long currency = refunded["DocuMoneda"].number, customer = refunded["Nro_deudor"].number;
  Decimal customer_account = account;
  pauxrub("DXV", customer, currency, customer_account);
  if (account.is_zero() || customer_account.is_zero())
    return "el cliente " + std::to_string(customer) + " no tiene cuenta contable (DEUDOR.Cod_imputa)";
  if (!s.by_order) {
    const Decimal covered = copied_movements_total(p, s.source, account);
    if (covered != amount)
      return "los valores de " + shown(s.source.type, s.source.number) + " en la cuenta " + account.to_string() +
             " suman " + covered.to_string(2) + " y su total es " + amount.to_string(2);
    return "";
  }
  PaymentInstrument& in = s.settled.instrument;
  const std::string order = "la orden de pago " + shown(s.settled.order_type, s.settled.order_number);
  if (refunded["DocuPend"].decimal <= Decimal())
    return shown(s.source.type, s.source.number) + " no tiene nada pendiente que pague " + order;
  if (qv_rtrim(in.kind).empty()) return "la venta no tiene fila de pago con el valor de " + order;
  Decimal instrument_account;
  pofstimp(3, in.kind, in.currency, 0, "", instrument_account);
  if (instrument_account.is_zero())
    return "el valor " + qv_rtrim(in.kind) + " en moneda " + std::to_string(in.currency) +
           " no tiene cuenta para el estado 3 (OFSTIM)";
  if (in.currency != currency) {
    // Another currency: what the conversion leaves goes on an exchange
    // difference account, which must be there.
    for (long item : {1L, 2L}) {
      Decimal difference;
      Statement c = p.statement(P0751CA);
      c.set(1, item);
      p.first_row(c, [&](Statement& row) { difference = row.d(1); });
      if (difference.is_zero())
        return "falta la cuenta de diferencia de cambio " + std::to_string(item) + " (CONAUT)";
    }
    return "";
  }
  if (in.amount <= Decimal())
    return "el valor " + qv_rtrim(in.kind) + " " + qv_rtrim(in.number) + " no devolvió dinero (" +
           in.amount.to_string(2) + ") para " + order + " (" + amount.to_string(2) + ")";
  if (in.amount < amount) amount = in.amount;
  in.amount = amount;
  return "";
}

// The steps after the refund's own rows: the payment order marked, the
// customer's balance, then the day's cash entry, whose number is drawn last
// so a refund that waits for a row (the customer's, held by a clerk) holds
// no entry counter the daemon's documents need meanwhile.
void book_refund(Procedure& p, const Start& s, const std::string& refund_type, long refund_number,
                 const Date& refund_date, long branch, RefundOutcome& out,
                 const std::function<void(const std::string&, long)>& mark_order) {
  mark_order(refund_type, refund_number);
  checkpoint("order");
  psaldos(refund_type, refund_number);
  checkpoint("balance");
  long entry = 0;
  long session_user = s.settled.session_user;
  std::string form = " ";
  pcassis("CYF", "S", refund_date, branch, entry, form, session_user);
  checkpoint("entry number");
  pjasiven(refund_type, refund_number, entry, -1, Decimal(0), "R", "S");
  out.entry = entry;
  checkpoint("entry");
  p.end();
}

// The sale's refund, its steps' commits held by the caller.
RefundOutcome refund_of(const std::string& sale_type, long sale_number, const Date& refund_date) {
  Procedure p("PDAEM98", {.commits = true, .cancellable = true});
  RefundOutcome out;
  long branch = 0;
  Start s = start_of(p, sale_type, sale_number, out);
  const std::string& order_type = s.settled.order_type;
  const long order_number = s.settled.order_number;
  const std::string& refunded_type = s.source.type;
  const long refunded_number = s.source.number;

  // The refunded document, locked, then its header, read before the number
  // is drawn: a refund with nothing to take back draws no number and posts
  // nothing.
  Header refunded;
  Decimal account;
  bool found = false;
  if (refunded_number != 0) {
    Statement lock = p.statement(P0751LK);
    lock.set(1, refunded_type).set(2, refunded_number);
    if (p.first_row(lock, [](Statement&) {})) {
      Statement h = p.statement(P07518());
      h.set(1, refunded_type).set(2, refunded_number);
      found = p.first_row(h, [&](Statement& row) {
        account = row.d(1);
        refunded = read_header(row, 2);
      });
    }
  }
  // A sale refunded once is not refunded again, whichever document its
  // lookups find now: its money was booked. Read after the lock, so a run
  // that waited for another finds that one's refund.
  if (const std::string before = earlier_refund(p, sale_type, sale_number); !before.empty()) {
    out.earlier_refund = before;
    out.message = "ya se devolvió con " + before;
    p.end();
    return out;
  }

  auto mark_order = [&](const std::string& refund_type, long refund_number) {
    if (!s.by_order) return;
    Statement queue = p.statement(P075118);
    queue.set(1, order_type).set(2, order_number);
    queue.execute();
    queue.closable();
    Statement docu = p.statement(P075119);
    docu.set(1, order_type).set(2, order_number);
    docu.execute();
    docu.closable();
    out.payment_order_marked = true;
    if (refund_number > 0) pajust2(refund_type, refund_number);
  };

  if (!found) {
    mark_order("", 0);
    out.message = nothing_to_refund(p, s.settled, sale_type, sale_number);
    p.end();
    return out;
  }
  // No amount is booked at a rate that is not there, as for a sale.
  if (const long lacking = currency_without_rate(refunded["DocuMoneda"].number, refund_date); lacking != 0) {
    out.waits = true;
    out.message = "en espera (" + rate_wait_text(lacking, refund_date) + "): queda pendiente";
    p.end();
    return out;
  }
  Decimal amount = s.by_order ? s.source.amount : refunded["DocuTotal"].decimal;
  if (const std::string refusal = refusal_of(p, s, refunded, account, amount); !refusal.empty()) {
    out.error = 2;
    out.message = refusal + ": la devolución no se hace";
    p.end();
    return out;
  }
  out.amount = amount;
  const Decimal refunded_pending = refunded["DocuPend"].decimal;

  std::string refund_type;
  const long refund_number =
      write_refund_header(p, refunded, s, sale_type, sale_number, refund_date, amount, branch, refund_type, out);
  if (refund_number == 0) {
    p.end();
    return out;
  }
  out.refund_number = refund_number;
  apply_refund(p, s, refund_type, refund_number, refund_date, amount, refunded_pending, account, out);
  checkpoint("instalments");
  book_refund(p, s, refund_type, refund_number, refund_date, branch, out, mark_order);
  return out;
}

}  // namespace

RefundCheckpoint set_refund_checkpoint(RefundCheckpoint hook) {
  RefundCheckpoint before = checkpoint_hook();
  checkpoint_hook() = std::move(hook);
  return before;
}

RefundOutcome pdaem98(const std::string& sale_type, long sale_number, const Date& refund_date) {
  // The refund is one unit of work: its steps' commits (the receivables'
  // recomputation, the cash entry's number) are held and made once at its
  // end, so a refund stopped at any instant leaves nothing of it, and the
  // next run makes it whole.
  // A cancel the operator confirms abandons the whole unit: nothing of the
  // refund is kept, and the program that started it stops.
  HeldCommits unit;
  try {
    RefundOutcome out = refund_of(sale_type, sale_number, refund_date);
    unit.release();
    return out;
  } catch (const UnitCancelled&) {
    qv_rollback();
    RefundOutcome out;
    out.cancelled = true;
    out.message = k_cancel_text;
    return out;
  }
}

}  // namespace brevant
