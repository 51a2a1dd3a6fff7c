// tkplazo: the due-date profiles screen and its term lines grid, declared on
// the transaction pattern.
#include "screens/terms/tkplazo.h"

#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "screens/terms/wselmpag.h"
#include "screens/terms/wselplaz.h"

namespace brevant {
namespace {

// PERFIL in its column order, the key first.
const std::vector<QVTrnAttr> k_perfil = {
    {.var = "a122plazco", .column = "PlazCod", .type = 'N', .width = 3, .initial = Decimal(0)},
    {.var = "a1279plazt", .column = "PlazTip", .width = 1, .initial = std::string("F")},
    {.var = "a150plazde", .column = "PlazDesc", .width = 30, .initial = std::string()},
    {.var = "a2074mpagc", .column = "MPagCuot", .type = 'N', .width = 2, .initial = Decimal(0)},
    {.var = "a2075plazd", .column = "PlazDesFvs", .width = 1, .initial = std::string("S")},
    {.var = "a2076plazo", .column = "PlazObs", .width = 60, .initial = std::string()},
    {.var = "a2077plazb", .column = "PlazBoniPc", .type = 'N', .width = 6, .decimals = 2, .initial = Decimal(0)},
    {.var = "a2078plazm", .column = "PlazMoraPc", .type = 'N', .width = 6, .decimals = 2, .initial = Decimal(0)},
    {.var = "a2079plazm", .column = "PlazMoraDo", .type = 'N', .width = 6, .decimals = 2, .initial = Decimal(0)},
    {.var = "a2080plazg", .column = "PlazGracia", .type = 'N', .width = 3, .initial = Decimal(0)},
    {.var = "a2081plazl", .column = "PlazLunes", .width = 1, .initial = std::string()},
    {.var = "a2082plazm", .column = "PlazMartes", .width = 1, .initial = std::string()},
    {.var = "a2083plazm", .column = "PlazMierco", .width = 1, .initial = std::string()},
    {.var = "a2084plazj", .column = "PlazJJueve", .width = 1, .initial = std::string()},
    {.var = "a2085plazv", .column = "PlazVierne", .width = 1, .initial = std::string()},
    // The days without a field are stored blank.
    {.var = "a2086plazs", .column = "PlazSabado", .width = 1, .initial = std::string(" ")},
    {.var = "a2087plazd", .column = "PlazDoming", .width = 1, .initial = std::string(" ")},
    {.var = "a2063mpagc", .column = "MPagCod", .type = 'N', .width = 3, .initial = Decimal(0)},
};

// PLAZOS: the profile, the days, the percentage.
const std::vector<QVTrnAttr> k_plazos = {
    {.var = "a122plazco", .column = "PlazCod", .type = 'N', .width = 3, .initial = Decimal(0)},
    {.var = "a2089plazd", .column = "PlazDias", .type = 'N', .width = 4, .initial = Decimal(0)},
    {.var = "a2088plazp", .column = "PlazPorcen", .type = 'N', .width = 8, .decimals = 4, .initial = Decimal(0)}};

const StatementDef T02844 = {"T02844",
                             "SELECT MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc FROM KMPAG WHERE MPagCod = ? ",
                             {b_char(30), b_char(1), b_char(1), b_char(1), b_char(1)}, {b_short(3)}};
const StatementDef k_sum = {"T028426", "SELECT SUM(PlazPorcen), COUNT(*) FROM PLAZOS WHERE PlazCod = ? ",
                            {b_dec(12, 4), b_long(9)}, {b_short(3)}};

// The instalment count, written as the grid is left.
const StatementDef& count_update() {
  return qv_trn_statement("T028412", "UPDATE PERFIL SET MPagCuot = ? WHERE PlazCod = ?", k_perfil, {},
                          {"a2074mpagc", "a122plazco"});
}

ProfileCommitStep& commit_step() {
  static ProfileCommitStep step;
  return step;
}

using Entries = std::vector<std::pair<QVValue, std::string>>;
const Entries k_plan_types = {
    {std::string("F"), "Fecha de Factura"}, {std::string("C"), "Comercial"},   {std::string("X"), "Fijo"},
    {std::string("T"), "por Cierre"},       {std::string("V"), "FF y Valores"}, {std::string("P"), "Día Pactado"}};
// The modalities as the payment-mode list names them.
const Entries k_modalities = {{std::string("A"), modality_text("A")},
                              {std::string("C"), modality_text("C")},
                              {std::string("T"), modality_text("T")}};
const Entries k_yes_no = {{std::string("S"), "Si"}, {std::string("N"), "No"}};
// A payment day: blank when not one, "S" when it is.
const Entries k_day = {{std::string(), ""}, {std::string("S"), "S"}};

bool known_plan_type(const std::string& v) {
  for (const auto& [value, shown] : k_plan_types)
    if (std::get<std::string>(value) == v && !v.empty()) return true;
  return false;
}

QVTrnDefinition profiles_screen(CT284* self, int entry) {
  QVTrnDefinition d{
      .object = 284,
      .module = "TKPLAZO",
      .program_name = "TkPlazo",
      .caption = "Perfiles de Vencimientos",
      .level = 225,
      .table = "PERFIL",
      .width = 800,
      .height = 520,
      .attrs = k_perfil,
      .ids = {.lock_read = "T02843", .navigation = "T02845", .existence = "T028424", .insert = "T02846",
              .update = "T02847", .remove = "T02848"},
      .looked_up = {{.var = "a2057mpagd", .width = 30, .initial = std::string()},
                    {.var = "a2058mpagt", .width = 1, .initial = std::string("A")},
                    {.var = "a2059mpagc", .width = 1, .initial = std::string()},
                    {.var = "a2060mpaga", .width = 1, .initial = std::string("S")},
                    {.var = "a2062mpagv", .width = 1, .initial = std::string("S")}},
      .fields = {
          {.control = "CT284A122", .var = "a122plazco", .label = "Perfil de Vencimientos", .left = 160, .top = 70,
           .width = 40, .range = {.min = Decimal(0)}, .help_topic = 327802},
          {.control = "CT284A150", .var = "a150plazde", .left = 210, .top = 70, .width = 230},
          {.control = "CT284A1279", .var = "a1279plazt", .label = "Tipo de Perfil Vencimientos", .left = 180,
           .top = 100, .width = 140, .entries = k_plan_types,
           .rule =
               [self](QVTransaction& t) {
                 // A stored type the list does not offer is refused until one is chosen.
                 QVControl* list = t.control("CT284A1279");
                 if (self->stored_plan_invalid && list && !list->qv_field_saved) self->stored_plan_invalid = false;
                 if (!self->stored_plan_invalid && known_plan_type(t.text("a1279plazt"))) return true;
                 qv_errmw(qv_range_text(QVRange{.name = "Tipo de Perfil Vencimientos"}));
                 return false;
               }},
          {.control = "CT284A2063", .var = "a2063mpagc", .label = "Modo de Pago", .left = 160, .top = 130,
           .width = 40, .rule = [self](QVTransaction&) { return self->LookUpPaymentMode(false); },
           .prompt = qv_list_prompt(wselmpag)},
          {.control = "CT284A2057", .var = "a2057mpagd", .left = 210, .top = 130, .width = 230, .upper = true,
           .output = true},
          {.control = "CT284A2081", .var = "a2081plazl", .label = "Días de Pago  Lunes", .left = 160, .top = 160,
           .width = 45, .entries = k_day},
          {.control = "CT284A2082", .var = "a2082plazm", .label = " Martes", .left = 277, .top = 160, .width = 45,
           .entries = k_day},
          {.control = "CT284A2083", .var = "a2083plazm", .label = " Miércoles", .left = 406, .top = 160,
           .width = 45, .entries = k_day},
          {.control = "CT284A2084", .var = "a2084plazj", .label = " Jueves", .left = 523, .top = 160, .width = 45,
           .entries = k_day},
          {.control = "CT284A2085", .var = "a2085plazv", .label = " Viernes", .left = 640, .top = 160, .width = 45,
           .entries = k_day},
          {.control = "CT284A2058", .var = "a2058mpagt", .label = "Modalidad de Pago", .left = 160, .top = 190,
           .width = 200, .entries = k_modalities, .output = true},
          {.control = "CT284A2060", .var = "a2060mpaga", .label = "Abre Documentos", .left = 160, .top = 220,
           .width = 140, .entries = k_yes_no, .output = true},
          {.control = "CT284A2062", .var = "a2062mpagv", .label = "Abre Vencimientos", .left = 450, .top = 220,
           .width = 140, .entries = k_yes_no, .output = true},
          {.control = "CT284A2074", .var = "a2074mpagc", .label = "Cuotas", .left = 160, .top = 250, .width = 30},
          {.control = "CT284A2075", .var = "a2075plazd", .label = "Anula Promoc. Generales", .left = 400,
           .top = 250, .width = 60, .entries = k_yes_no},
          // The rates' row starts with its caption, "Aplica Intereses (TEA)",
          // so the first rate's own caption is placed after it (below).
          {.control = "CT284A2077", .var = "a2077plazb", .left = 230, .top = 280, .width = 60,
           .range = {.name = "% Bonif."}, .mask = "999.99"},
          {.control = "CT284A2078", .var = "a2078plazm", .label = "% Mora mn", .left = 382, .top = 280, .width = 60,
           .mask = "999.99"},
          {.control = "CT284A2079", .var = "a2079plazm", .label = "% Mora u$s", .left = 532, .top = 280,
           .width = 60, .mask = "999.99"},
          {.control = "CT284A2080", .var = "a2080plazg", .label = "Gracia", .left = 656, .top = 280, .width = 40},
          {.control = "CT284A2076", .var = "a2076plazo", .label = "Obs", .left = 160, .top = 310, .width = 400},
      },
      .title_control = "CT284V15",
      .user_panel = {.user_code = "CT284V19", .branch_code = "CT284V18", .user_name = "CT284V20",
                     .workstation = "CT284V21", .branch_name = "CT284V22", .date = "CT284V27"},
      .program_control = "CT284V26",
      // The tables that name a profile, examined before it is deleted.
      .checks = {
          {"T028414",
           "SELECT DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo FROM VENCIM WHERE VencPlazCo = ? ",
           " Vencim "},
          {"T028415",
           "SELECT CDocuTip, CDocuNro, Nro_acreed, CDocuFchVt, CDocuAsoTi, CDocuAsoNr, CVencTipo FROM CVENCI "
           "WHERE CVencPlazC = ? ",
           " Vencimiento de Compra "},
          {"T028416", "SELECT CDocuTip, CDocuNro, Nro_acreed FROM CDOCUM WHERE cOrdPerfil = ? ",
           " Comprobante de Compra "},
          {"T028417", "SELECT CarpTipo, CarpNro FROM FOLDER WHERE CarpPlaCPr = ? ", " Carpeta "},
          {"T028418", "SELECT CarpTipo, CarpNro FROM FOLDER WHERE CarpPlaCAc = ? ", " Carpeta "},
          {"T028419", "SELECT Nro_deudor FROM DEUDOR WHERE PlazCod = ? ", " Deudor "},
          {"T028420", "SELECT Nro_acreed FROM ACREED WHERE PlazCod = ? ", " Acreedor "},
          {"T028421", "SELECT PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazCod FROM POLITE WHERE PlazCod = ? ",
           " Items de Política "},
      },
      .delete_question = "Eliminar toda la información en Perfil de Vencimientos ?",
  };
  // Held on the given profile: the key is validated as the focus passes it
  // and can't be typed over.
  if (entry != 0) d.held_key = Decimal(entry);
  d.key_rule = [self](QVTransaction& t) {
    if (t.qv_mode == Mode::insert) self->stored_plan_invalid = false;
    self->SetCountEntry();
    return true;
  };
  // Every load of a stored profile shows its payment mode as KMPAG has it now.
  d.on_load = [self](QVTransaction& t) {
    self->stored_plan_invalid = !known_plan_type(t.text("a1279plazt"));
    self->LookUpPaymentMode(true);
  };
  d.select = qv_list_prompt(wselplaz);
  // The rates' row is captioned as a whole; the caption has no field.
  d.labels = {{.name = "lblCT284TEA", .caption = "Aplica Intereses (TEA)", .left = 8, .top = 283, .width = 150},
              {.name = "lblCT284A2077", .caption = "% Bonif.", .left = 164, .top = 283, .width = 60}};
  // Every committed write of a profile (its header, its lines, its count or
  // its delete) hands the profile on.
  d.after_trn = [self](QVTransaction&, Mode mode) {
    int code = self->code();
    if (mode == Mode::remove) psumapor(code, self->av16sumpor, self->av24cuotas);
    pintc9a10(code, 0, "V");
  };
  d.grids.push_back({
      .control = "CT284S39",
      .level = 226,
      .table = "PLAZOS",
      .attrs = k_plazos,
      .ids = {.query = "T028413", .lock_read = "T02842", .existence = "T028423", .insert = "T02849", .update = "T028410",
              .remove = "T028411", .query_rows = 6},
      .columns = {{.var = "a2089plazd", .caption = " Días de Plazo ", .width = 110,
                   .rule =
                       [self](CQvSubTrn& grid) {
                         // Third-party documents fall due all at once, whatever days were
                         // typed: the range applies to the days that stay.
                         if (self->text("a2058mpagt") == "T") grid.attr("a2089plazd") = Decimal(0);
                         Decimal v = grid.number("a2089plazd");
                         return qv_check_range({.min = Decimal(0), .max = Decimal(9999)}, v, " Días de Plazo ");
                       }},
                  {.var = "a2088plazp", .caption = " % de Importe a Vencer ", .width = 150,
                   .range = {.min = Decimal(1), .max = Decimal(100), .name = "Porcentaje de Importe a Vencer"}}},
      .left = 160,
      .top = 340,
      .width = 280,
      .height = 116,
  });
  // The profile's lines go one by one, each read with its lock first: a
  // line held elsewhere is waited for, or the delete given up whole.
  d.cascades = {qv_trn_grid_cascade(d.grids.back(), "T028422")};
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

CT284::CT284(int code) : QVTransaction(profiles_screen(this, code)), av23cod(code) { SetCountEntry(); }

int CT284::code() const {
  auto it = a.find("a122plazco");
  return it == a.end() ? 0 : static_cast<int>(qv_long(it->second));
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

bool CT284::AfterAllLevels(int level) {
  if (level != 226 || qv_mode == Mode::display) return QVTransaction::AfterAllLevels(level);
  // An edit not written is dropped first: the sum counts the stored lines.
  if (!QVTransaction::AfterAllLevels(level)) return false;
  // Lines the clerk left as stored (none written or deleted, or what was
  // typed dropped on Sí) leave the profile as stored: their sum holds
  // nobody (a line another program deleted meanwhile), and no count is
  // written behind the header's back.
  if (grids.empty() || !grids.front()->holds_written()) return true;
  // The count as it stood before lines that don't add up changed it.
  if (!count_before_sum) count_before_sum = attr("a2074mpagc");
  psumapor(code(), av16sumpor, av24cuotas);
  // The count comes from the lines unless third-party documents take it as typed.
  if (text("a2058mpagt") != "T") attr("a2074mpagc") = Decimal(av24cuotas);
  ShowField("CT284A2074");
  // A profile with no lines (a new one left with its grid empty) has no
  // percentages to add up: it never holds the clerk in the grid.
  if (av24cuotas != 0 && av16sumpor != Decimal(100)) {
    // The words go with what the grid shows: lines the clerk left alone
    // that another station changed meanwhile are shown as they now are.
    if (grids.front()->column_sum("a2088plazp") != av16sumpor) grids.front()->QVRefreshSf();
    qv_errmw(k_plazo_sum_text);
    // The clerk leaving may always leave: Sí drops what he wrote or deleted
    // in the lines since the last commit, which leaves with the profile as
    // stored; No keeps him in the lines.
    if (op().message_box(k_trn_discard_text, active_window_title(), Icon::Question, Buttons::YesNo, Answer::No) ==
        Answer::Yes) {
      attr("a2074mpagc") = *count_before_sum;
      count_before_sum.reset();
      ShowField("CT284A2074");
      RollBack();
      grids.front()->LoadObj(3);
      return true;
    }
    if (!released) grids.front()->SetFocus();
    return false;
  }
  count_before_sum.reset();
  Statement s(count_update(), "TKPLAZO", 0);
  s.set(1, qv_long(attr("a2074mpagc")));
  s.set(2, static_cast<long>(code()));
  s.execute();
  s.closable();
  // The count is committed with the profile.
  CommitFollows(Mode::update);
  return true;
}

void tkplazo(int& code) {
  int entry = code;
  CT284 screen(entry);
  qv_run_modal(screen);
  code = screen.av23cod;
}

void register_tkplazo() {
  qv_register_module({.name = "tkplazo",
                      .title = "Perfiles de Vencimientos",
                      .run = qv_key_runner(tkplazo),
                      .screen = [] { return std::make_unique<CT284>(0); }});
}

}  // namespace brevant
