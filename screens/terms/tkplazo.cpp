// tkplazo: the due-date profiles screen and its term lines grid, declared on
// the transaction pattern.
#include "screens/terms/tkplazo.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/forms/qvsubtrn.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "screens/terms/wselplaz.h"

namespace brevant {
namespace {

// PERFIL in its column order.
const std::vector<Bind> k_perfil_columns = {
    b_short(3), b_char(1),  b_char(30), b_short(2), b_char(1), b_char(60), b_dec(6, 2), b_dec(6, 2), b_dec(6, 2),
    b_short(3), b_char(1),  b_char(1),  b_char(1),  b_char(1), b_char(1),  b_char(1),   b_char(1),   b_short(3)};
#define PERFIL_COLUMNS                                                                                          \
  "PlazCod, PlazTip, PlazDesc, MPagCuot, PlazDesFvs, PlazObs, PlazBoniPc, PlazMoraPc, PlazMoraDo, PlazGracia, " \
  "PlazLunes, PlazMartes, PlazMierco, PlazJJueve, PlazVierne, PlazSabado, PlazDoming, MPagCod"
const std::vector<Bind> k_plazos_columns = {b_short(3), b_short(4), b_dec(8, 4)};

std::vector<Bind> perfil_update_parms() {
  std::vector<Bind> p(k_perfil_columns.begin() + 1, k_perfil_columns.end());
  p.push_back(b_short(3));
  return p;
}

const StatementDef T02842 = {
    "T02842", "SELECT PlazCod, PlazDias, PlazPorcen FROM PLAZOS WHERE PlazCod = ? AND PlazDias = ?  FOR UPDATE OF PlazPorcen",
    k_plazos_columns, {b_short(3), b_short(4)}};
const StatementDef T02843 = {
    "T02843",
    "SELECT " PERFIL_COLUMNS " FROM PERFIL WHERE PlazCod = ?  FOR UPDATE OF PlazTip, PlazDesc, MPagCuot, PlazDesFvs, "
    "PlazObs, PlazBoniPc, PlazMoraPc, PlazMoraDo, PlazGracia, PlazLunes, PlazMartes, PlazMierco, PlazJJueve, "
    "PlazVierne, PlazSabado, PlazDoming, MPagCod",
    k_perfil_columns, {b_short(3)}};
const StatementDef T02844 = {"T02844",
                             "SELECT MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc FROM KMPAG WHERE MPagCod = ? ",
                             {b_char(30), b_char(1), b_char(1), b_char(1), b_char(1)}, {b_short(3)}};
const StatementDef T02845 = {"T02845", "SELECT " PERFIL_COLUMNS " FROM PERFIL WHERE PlazCod >= ? ORDER BY PlazCod ",
                             k_perfil_columns, {b_short(3)}, 10};
const StatementDef T02846 = {"T02846",
                             "INSERT INTO PERFIL (" PERFIL_COLUMNS
                             ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {}, k_perfil_columns};
const StatementDef T02847 = {
    "T02847",
    "UPDATE PERFIL SET PlazTip=?, PlazDesc=?, MPagCuot=?, PlazDesFvs=?, PlazObs=?, PlazBoniPc=?, PlazMoraPc=?, "
    "PlazMoraDo=?, PlazGracia=?, PlazLunes=?, PlazMartes=?, PlazMierco=?, PlazJJueve=?, PlazVierne=?, PlazSabado=?, "
    "PlazDoming=?, MPagCod=?  WHERE PlazCod = ?",
    {}, perfil_update_parms()};
const StatementDef T02848 = {"T02848", "DELETE FROM PERFIL  WHERE PlazCod = ?", {}, {b_short(3)}};
const StatementDef T02849 = {"T02849", "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (?, ?, ?)", {},
                             k_plazos_columns};
const StatementDef T028410 = {"T028410", "UPDATE PLAZOS SET PlazPorcen=?  WHERE PlazCod = ? AND PlazDias = ?", {},
                              {b_dec(8, 4), b_short(3), b_short(4)}};
const StatementDef T028411 = {"T028411", "DELETE FROM PLAZOS  WHERE PlazCod = ? AND PlazDias = ?", {},
                              {b_short(3), b_short(4)}};
const StatementDef T028412 = {"T028412", "UPDATE PERFIL SET MPagCuot=?  WHERE PlazCod = ?", {},
                              {b_short(2), b_short(3)}};
const StatementDef T028413 = {
    "T028413",
    "SELECT PlazCod, PlazDias, PlazPorcen FROM PLAZOS WHERE (PlazCod = ?) AND (PlazCod = ?) ORDER BY PlazCod, PlazDias ",
    k_plazos_columns, {b_short(3), b_short(3)}, 6};
// The tables that name a profile, examined before it is deleted.
const StatementDef T028414 = {
    "T028414", "SELECT DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo FROM VENCIM WHERE VencPlazCo = ? ",
    {b_char(7), b_long(9), b_date(), b_char(7), b_long(9), b_char(3)}, {b_short(3)}};
const StatementDef T028415 = {
    "T028415",
    "SELECT CDocuTip, CDocuNro, Nro_acreed, CDocuFchVt, CDocuAsoTi, CDocuAsoNr, CVencTipo FROM CVENCI WHERE "
    "CVencPlazC = ? ",
    {b_char(7), b_long(9), b_long(9), b_date(), b_char(7), b_long(9), b_char(3)}, {b_short(3)}};
const StatementDef T028416 = {"T028416", "SELECT CDocuTip, CDocuNro, Nro_acreed FROM CDOCUM WHERE cOrdPerfil = ? ",
                              {b_char(7), b_long(9), b_long(9)}, {b_short(3)}};
const StatementDef T028417 = {"T028417", "SELECT CarpTipo, CarpNro FROM FOLDER WHERE CarpPlaCPr = ? ",
                              {b_char(4), b_long(9)}, {b_short(3)}};
const StatementDef T028418 = {"T028418", "SELECT CarpTipo, CarpNro FROM FOLDER WHERE CarpPlaCAc = ? ",
                              {b_char(4), b_long(9)}, {b_short(3)}};
const StatementDef T028419 = {"T028419", "SELECT Nro_deudor FROM DEUDOR WHERE PlazCod = ? ", {b_long(9)},
                              {b_short(3)}};
const StatementDef T028420 = {"T028420", "SELECT Nro_acreed FROM ACREED WHERE PlazCod = ? ", {b_long(9)},
                              {b_short(3)}};
const StatementDef T028421 = {"T028421",
                              "SELECT PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazCod FROM POLITE WHERE PlazCod = ? ",
                              {b_short(3), b_short(2), b_short(3), b_long(6), b_short(3)}, {b_short(3)}};
const StatementDef T028424 = {"T028424", "SELECT " PERFIL_COLUMNS " FROM PERFIL WHERE PlazCod = ? ",
                              k_perfil_columns, {b_short(3)}};
// A profile's lines go with it.
const StatementDef T028425 = {"T028425", "DELETE FROM PLAZOS  WHERE PlazCod = ?", {}, {b_short(3)}};
const StatementDef k_sum = {"T028426", "SELECT SUM(PlazPorcen), COUNT(*) FROM PLAZOS WHERE PlazCod = ? ",
                            {b_dec(12, 4), b_long(9)}, {b_short(3)}};

ProfileCommitStep& commit_step() {
  static ProfileCommitStep step;
  return step;
}

PaymentModeList& payment_mode_list() {
  static PaymentModeList list;
  return list;
}

long commits_made() { return hconn_default < 0 ? 0 : QV_DB_RoundTrips(hconn_default).commits; }

const std::vector<std::pair<QVValue, std::string>> k_plan_types = {
    {std::string("F"), "Fecha de Factura"}, {std::string("C"), "Comercial"},   {std::string("X"), "Fijo"},
    {std::string("T"), "por Cierre"},       {std::string("V"), "FF y Valores"}, {std::string("P"), "Día Pactado"}};
const std::vector<std::pair<QVValue, std::string>> k_modalities = {{std::string("A"), "Abierta"},
                                                                   {std::string("C"), "Documentada de la Casa"},
                                                                   {std::string("T"), "Documentada de Terceros"}};
const std::vector<std::pair<QVValue, std::string>> k_yes_no = {{std::string("S"), "Si"}, {std::string("N"), "No"}};
// A payment day: blank when not one, "S" when it is.
const std::vector<std::pair<QVValue, std::string>> k_day = {{std::string(), ""}, {std::string("S"), "S"}};

bool known_plan_type(const std::string& v) {
  for (const auto& [value, shown] : k_plan_types)
    if (std::get<std::string>(value) == v && !v.empty()) return true;
  return false;
}

QVTrnField field(const char* control, const char* var, const char* label, int left, int top, int width) {
  QVTrnField f;
  f.control = control;
  f.var = var;
  f.label = label;
  f.left = left;
  f.top = top;
  f.width = width;
  return f;
}

QVTrnField list_field(const char* control, const char* var, const char* label, int left, int top,
                      const std::vector<std::pair<QVValue, std::string>>& entries) {
  QVTrnField f = field(control, var, label, left, top, 140);
  f.entries = entries;
  return f;
}

QVTrnDefinition profiles_screen(CT284* self, int entry) {
  QVTrnDefinition d;
  d.object = 284;
  d.module = "TKPLAZO";
  d.program_name = "TkPlazo";
  d.caption = "Perfiles de Vencimientos";
  d.level = 225;
  d.table = "PERFIL";
  d.width = 640;
  d.height = 520;
  const std::string blank1 = " ";
  d.attrs = {{"a122plazco", 'N', 3, 0, Decimal(0)},        {"a1279plazt", 'C', 1, 0, std::string("F")},
             {"a150plazde", 'C', 30, 0, std::string()},     {"a2074mpagc", 'N', 2, 0, Decimal(0)},
             {"a2075plazd", 'C', 1, 0, std::string("S")},   {"a2076plazo", 'C', 60, 0, std::string()},
             {"a2077plazb", 'N', 6, 2, Decimal(0)},         {"a2078plazm", 'N', 6, 2, Decimal(0)},
             {"a2079plazm", 'N', 6, 2, Decimal(0)},         {"a2080plazg", 'N', 3, 0, Decimal(0)},
             {"a2081plazl", 'C', 1, 0, std::string()},      {"a2082plazm", 'C', 1, 0, std::string()},
             {"a2083plazm", 'C', 1, 0, std::string()},      {"a2084plazj", 'C', 1, 0, std::string()},
             {"a2085plazv", 'C', 1, 0, std::string()},      {"a2086plazs", 'C', 1, 0, blank1},
             {"a2087plazd", 'C', 1, 0, blank1},             {"a2063mpagc", 'N', 3, 0, Decimal(0)}};
  d.looked_up = {{"a2057mpagd", 'C', 30, 0, std::string()}, {"a2058mpagt", 'C', 1, 0, std::string("A")},
                 {"a2059mpagc", 'C', 1, 0, std::string()},  {"a2060mpaga", 'C', 1, 0, std::string("S")},
                 {"a2062mpagv", 'C', 1, 0, std::string("S")}};
  d.title_control = "CT284V15";
  d.program_control = "CT284V26";
  d.user_panel = {"CT284V19", "CT284V18", "CT284V20", "CT284V21", "CT284V22", "CT284V27"};

  QVTrnField key = field("CT284A122", "a122plazco", "Perfil de Vencimientos", 160, 70, 40);
  QVTrnField desc = field("CT284A150", "a150plazde", "", 210, 70, 230);
  QVTrnField plan = list_field("CT284A1279", "a1279plazt", "Tipo de Perfil Vencimientos", 160, 100, k_plan_types);
  plan.rule = [self](QVTransaction& t) {
    // A stored type the list does not offer is refused until one is chosen.
    QVControl* list = t.control("CT284A1279");
    if (self->stored_plan_invalid && list && !list->qv_field_saved) self->stored_plan_invalid = false;
    std::string v = t.text("a1279plazt");
    if (!self->stored_plan_invalid && known_plan_type(v)) return true;
    qv_errmw("Campo Tipo de Perfil Vencimientos fuera de rango");
    return false;
  };
  QVTrnField mode = field("CT284A2063", "a2063mpagc", "Modo de Pago", 160, 130, 40);
  mode.rule = [self](QVTransaction&) { return self->LookUpPaymentMode(false); };
  mode.prompt = [](QVValue& code) {
    int c = qv_long(code);
    wselmpag(c);
    code = Decimal(c);
  };
  QVTrnField mode_desc = field("CT284A2057", "a2057mpagd", "", 210, 130, 230);
  mode_desc.upper = true;
  mode_desc.output = true;
  QVTrnField monday = list_field("CT284A2081", "a2081plazl", "Días de Pago  Lunes", 160, 160, k_day);
  QVTrnField tuesday = list_field("CT284A2082", "a2082plazm", " Martes", 220, 160, k_day);
  QVTrnField wednesday = list_field("CT284A2083", "a2083plazm", " Miércoles", 280, 160, k_day);
  QVTrnField thursday = list_field("CT284A2084", "a2084plazj", " Jueves", 340, 160, k_day);
  QVTrnField friday = list_field("CT284A2085", "a2085plazv", " Viernes", 400, 160, k_day);
  for (QVTrnField* f : {&monday, &tuesday, &wednesday, &thursday, &friday}) f->width = 50;
  QVTrnField modality = list_field("CT284A2058", "a2058mpagt", "Modalidad de Pago", 160, 190, k_modalities);
  QVTrnField opens_docs = list_field("CT284A2060", "a2060mpaga", "Abre Documentos", 160, 220, k_yes_no);
  QVTrnField opens_dues = list_field("CT284A2062", "a2062mpagv", "Abre Vencimientos", 400, 220, k_yes_no);
  for (QVTrnField* f : {&modality, &opens_docs, &opens_dues}) f->output = true;
  QVTrnField count = field("CT284A2074", "a2074mpagc", "Cuotas", 160, 250, 30);
  QVTrnField promotions = list_field("CT284A2075", "a2075plazd", "Anula Promoc. Generales", 400, 250, k_yes_no);
  promotions.width = 60;
  QVTrnField bonus = field("CT284A2077", "a2077plazb", "% Bonif.", 160, 280, 60);
  QVTrnField late_mn = field("CT284A2078", "a2078plazm", "% Mora mn", 260, 280, 60);
  QVTrnField late_usd = field("CT284A2079", "a2079plazm", "% Mora u$s", 360, 280, 60);
  QVTrnField grace = field("CT284A2080", "a2080plazg", "Gracia", 460, 280, 40);
  QVTrnField notes = field("CT284A2076", "a2076plazo", "Obs", 160, 310, 400);
  d.fields = {key,    desc,       plan,       mode,       mode_desc,  monday, tuesday, wednesday, thursday,
              friday, modality,   opens_docs, opens_dues, count,      promotions, bonus, late_mn, late_usd,
              grace,  notes};

  d.lock_read = &T02843;
  d.navigation = &T02845;
  d.existence = &T028424;
  d.insert = &T02846;
  d.update = &T02847;
  d.remove = &T02848;
  d.checks = {{&T028414, " Vencim "},
              {&T028415, " Vencimiento de Compra "},
              {&T028416, " Comprobante de Compra "},
              {&T028417, " Carpeta "},
              {&T028418, " Carpeta "},
              {&T028419, " Deudor "},
              {&T028420, " Acreedor "},
              {&T028421, " Items de Política "}};
  d.key_rule = [self, entry](QVTransaction& t) {
    if (entry != 0) t.key() = Decimal(entry);
    if (t.qv_mode == "INS") self->stored_plan_invalid = false;
    self->SetCountEntry();
    if (t.number("a122plazco") < Decimal(0)) {
      qv_errmw("Campo Perfil de Vencimientos fuera de rango");
      return false;
    }
    return true;
  };
  // Every load of a stored profile shows its payment mode as KMPAG has it now.
  d.on_load = [self, entry](QVTransaction& t) {
    if (entry != 0) t.key() = Decimal(entry);
    self->stored_plan_invalid = !known_plan_type(t.text("a1279plazt"));
    self->LookUpPaymentMode(true);
  };
  d.select = [](QVValue& key) {
    int code = qv_long(key);
    wselplaz(code);
    key = Decimal(code);
  };
  d.after_confirm = [self](QVTransaction&) {
    self->NoteWrite();
    return true;
  };

  QVTrnGridDefinition lines;
  lines.control = "CT284S39";
  lines.level = 226;
  lines.table = "PLAZOS";
  lines.attrs = {{"a122plazco", 'N', 3, 0, Decimal(0)},
                 {"a2089plazd", 'N', 4, 0, Decimal(0)},
                 {"a2088plazp", 'N', 8, 4, Decimal(0)}};
  lines.key_columns = 1;
  QVTrnGridColumn days;
  days.var = "a2089plazd";
  days.caption = " Días de Plazo ";
  days.width = 110;
  days.rule = [self](CQvSubTrn& grid) {
    // Third-party documents fall due all at once.
    if (self->text("a2058mpagt") == "T") grid.attr("a2089plazd") = Decimal(0);
    Decimal v = grid.number("a2089plazd");
    if (v < Decimal(0) || v > Decimal(9999)) {
      qv_errmw("Campo Días de Plazo fuera de rango");
      return false;
    }
    return true;
  };
  QVTrnGridColumn percent;
  percent.var = "a2088plazp";
  percent.caption = " % de Importe a Vencer ";
  percent.width = 150;
  percent.rule = [](CQvSubTrn& grid) {
    Decimal v = grid.number("a2088plazp");
    if (v >= Decimal(1) && v <= Decimal(100)) return true;
    qv_errmw("Campo Porcentaje de Importe a Vencer fuera de rango");
    return false;
  };
  lines.columns = {days, percent};
  lines.left = 160;
  lines.top = 340;
  lines.width = 280;
  lines.height = 116;
  lines.query = &T028413;
  lines.lock_read = &T02842;
  lines.insert = &T02849;
  lines.update = &T028410;
  lines.remove = &T028411;
  lines.remove_all = &T028425;
  lines.after_confirm = [self](CQvSubTrn&) {
    self->NoteWrite();
    return true;
  };
  d.grids.push_back(lines);
  return d;
}

}  // namespace

void psumapor(int code, Decimal& sum, int& instalments) {
  Statement s(k_sum, "TKPLAZO", 0);
  s.set(1, static_cast<long>(code));
  int r = s.fetch_first();
  sum = r == k_qv_ok ? s.d(1) : Decimal(0);
  instalments = r == k_qv_ok ? static_cast<int>(s.i(2)) : 0;
  s.closable();
}

void set_profile_commit_step(ProfileCommitStep step) { commit_step() = std::move(step); }

void pintc9a10(int& code, int zero, const std::string& kind) {
  if (commit_step()) {
    int given = code;
    commit_step()(code, zero, kind);
    code = given;  // the screen's key: it comes back as it went
  }
}

void set_payment_mode_list(PaymentModeList list) { payment_mode_list() = std::move(list); }

void wselmpag(int& code) {
  if (payment_mode_list()) payment_mode_list()(code);
}

CT284::CT284(int code) : QVTransaction(profiles_screen(this, code)), av23cod(code) {
  if (code != 0) {
    // Held on the given profile: the key is validated as the focus passes
    // it and can't be typed over.
    key() = Decimal(code);
    key_field->ReadOnly = true;
  }
  SetCountEntry();
  // Every header field that takes the focus may follow a commit.
  for (QVControl* c : all_controls())
    if (c->qv_level == definition().level && !c->rules.got_focus) c->rules.got_focus = [this] { ReportCommit(); };
}

int CT284::code() const {
  auto it = a.find("a122plazco");
  return it == a.end() ? 0 : qv_long(it->second);
}

bool CT284::LookUpPaymentMode(bool quiet) {
  Statement s(T02844, "TKPLAZO", 0);
  s.set(1, qv_long(attr("a2063mpagc")));
  int r = s.fetch_first();
  if (r == k_qv_ok) {
    attr("a2057mpagd") = qv_rtrim(s.s(1));
    attr("a2058mpagt") = qv_rtrim(s.s(2));
    attr("a2059mpagc") = qv_rtrim(s.s(3));
    attr("a2060mpaga") = qv_rtrim(s.s(4));
    attr("a2062mpagv") = qv_rtrim(s.s(5));
  } else if (quiet) {
    // A stored mode that KMPAG lacks shows the values of a new profile; the
    // field's rule reports it when it is next validated.
    for (const QVTrnAttr& at : definition().looked_up) attr(at.var) = at.initial;
  }
  s.closable();
  if (r != k_qv_ok && !quiet) {
    qv_errmw("No existe \"kMPag\"..");
    return false;
  }
  ShowField("CT284A2057");
  for (const char* name : {"CT284A2058", "CT284A2060", "CT284A2062"}) {
    auto* combo = dynamic_cast<QVTrnCombo*>(control(name));
    if (!combo) continue;
    combo->SetValue(attr(combo->var));
    combo->LoadOld();
    combo->changed();
  }
  SetCountEntry();
  return r == k_qv_ok;
}

void CT284::SetCountEntry() {
  if (QVControl* c = control("CT284A2074")) c->qv_noacc_cond = text("a2058mpagt") != "T";
}

void CT284::NoteWrite() {
  if (!wrote_) commits_at_write_ = commits_made();
  wrote_ = true;
  written_code_ = code();
}

void CT284::ReportCommit() {
  if (!wrote_ || commits_made() <= commits_at_write_) return;
  wrote_ = false;
  int committed = written_code_;
  pintc9a10(committed, 0, "V");
}

bool CT284::AfterAllLevels(int level) {
  if (level != 226 || qv_mode == "DSP") return QVTransaction::AfterAllLevels(level);
  // An edit not written is dropped first: the sum counts the stored lines.
  if (!QVTransaction::AfterAllLevels(level)) return false;
  psumapor(code(), av16sumpor, av24cuotas);
  // The count comes from the lines unless third-party documents take it as typed.
  if (text("a2058mpagt") != "T") attr("a2074mpagc") = Decimal(av24cuotas);
  ShowField("CT284A2074");
  if (av16sumpor != Decimal(100)) {
    qv_errmw(k_plazo_sum_text);
    if (!grids.empty() && !released) grids.front()->SetFocus();
    return false;
  }
  Statement s(T028412, "TKPLAZO", 0);
  s.set(1, qv_long(attr("a2074mpagc")));
  s.set(2, static_cast<long>(code()));
  s.execute();
  s.closable();
  // The count is committed with the profile.
  NoteWrite();
  if (qv_after_trn == 0) {
    qv_after_trn = 1;
    qv_atrn_mode = "UPD";
  }
  return true;
}

void CT284::SetMode(const std::string& type, const std::string& level) {
  ReportCommit();
  QVTransaction::SetMode(type, level);
}

void CT284::DoDelete() {
  if (current_grid() || qv_mode == "DSP") {
    // A single line: the grid's delete, committed with the next commit.
    QVTransaction::DoDelete();
    return;
  }
  if (qv_mode != "INS") DeleteProfile();
  if (!released) key_field->SetFocus();
}

bool CT284::DeleteProfile() {
  const std::string module = definition().module;
  SaveMode("DLT", "");
  auto read = [&](Statement& s) {
    s.set(1, static_cast<long>(code()));
    int r = s.fetch_first();
    if (r != k_qv_locked) note_lock();
    return r;
  };
  Statement lock(T02843, module, 0);
  int r = read(lock);
  if (r == k_qv_locked) {
    qv_errmw(k_trn_locked_text);
    SaveMode("UPD", "");
    return false;
  }
  if (r != k_qv_ok) {
    // Deleted meanwhile elsewhere: nothing to delete here.
    qv_errmw(k_trn_not_found_text);
    SetMode("EOF", "1");
    return false;
  }
  for (const QVTrnCheck& check : definition().checks) {
    Statement s(*check.statement, module, 0);
    s.set(1, static_cast<long>(code()));
    int found = s.fetch_first();
    if (found != k_qv_no_data) {
      s.close();
      SaveMode("UPD", "");
      qv_errmw(std::string(k_trn_refused_text) + check.display);
      return false;
    }
    s.closable();
  }
  bool yes = false;
  qv_confw("Eliminar toda la información en Perfil de Vencimientos ?", yes);
  if (!yes) {
    SaveMode("UPD", "");
    return false;
  }
  // The row may be held elsewhere again: the user may wait for it or give up.
  while (read(lock) == k_qv_locked) {
    Answer answer = op().message_box("PERFIL   reservado por otro", active_window_title(), Icon::Exclamation,
                                     Buttons::RetryCancel, Answer::Retry);
    if (answer != Answer::Retry) {
      SaveMode("UPD", "");
      return false;
    }
  }
  lock.closable();
  int deleted_code = code();
  for (const StatementDef* def : {&T028425, &T02848}) {
    Statement s(*def, module, 0);
    s.set(1, static_cast<long>(deleted_code));
    int done = s.execute();
    s.closable();
    if (done != k_qv_ok && done != k_qv_no_data) {
      // The profile stays as it is stored: what was deleted is not committed.
      qv_errmw(done == k_qv_locked ? k_trn_locked_text : k_trn_delete_failed_text);
      SaveMode("UPD", "");
      return false;
    }
  }
  psumapor(deleted_code, av16sumpor, av24cuotas);
  UpdForm();
  qv_after_trn = 1;
  qv_atrn_mode = "DLT";
  qv_commit();
  qv_after_trn = 0;
  wrote_ = false;  // this commit covers whatever was pending too
  int handed = deleted_code;
  pintc9a10(handed, 0, "V");
  // The profile that followed the deleted one, or a new blank one.
  if (MV(5) == 0) {
    MV(6);
    SaveMode("UPD", "");
    stored_plan_invalid = !known_plan_type(text("a1279plazt"));
    LookUpPaymentMode(true);
  } else {
    stored_plan_invalid = false;
    for (const QVTrnAttr& at : definition().attrs) attr(at.var) = at.initial;
    for (const QVTrnAttr& at : definition().looked_up) attr(at.var) = at.initial;
    SaveMode("INS", "");
  }
  if (av23cod != 0) key() = Decimal(av23cod);
  SetCountEntry();
  ShowRecord();
  return true;
}

void CT284::ReleaseAll() {
  ReportCommit();
  QVTransaction::ReleaseAll();
}

void tkplazo(int& code) {
  int entry = code;
  CT284 screen(entry);
  qv_run_modal(screen);
  code = screen.av23cod;
}

void register_tkplazo() {
  qv_register_screen("tkplazo", [](const QVValue& key) {
    int code = qv_long(key);
    tkplazo(code);
  });
}

}  // namespace brevant
