// tplanct: the chart-of-accounts screen, declared on the transaction pattern.
#include "screens/accounts/tplanct.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/qvapp.h"
#include "runtime/forms/qvmenubar.h"
#include "runtime/forms/qvopenforms.h"
#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "screens/accounts/pctrlrub.h"
#include "screens/accounts/wselrubro.h"
#include "screens/accounts/wverpadr.h"

namespace brevant {
namespace {

ChartOfAccountsLinks& links() {
  static ChartOfAccountsLinks l;
  return l;
}

// The nine RUBROS columns as the screen's statements list them.
const std::vector<Bind> k_rubros_columns = {b_long(9),  b_char(1),  b_char(30), b_char(1), b_char(1),
                                            b_char(1),  b_short(4), b_short(2), b_char(4)};
#define RUBROS_COLUMNS "Cod_rubro, Tipo_cta_r, Nom_rubro, Dif_cambio, RubrCarpAb, RubCeCoEs, OrdOAF1, Cod_moneda, CarpTip"

const StatementDef T03892 = {"T03892",
                             "SELECT " RUBROS_COLUMNS
                             " FROM RUBROS WHERE Cod_rubro = ? FOR UPDATE OF Tipo_cta_r, Nom_rubro, Dif_cambio, "
                             "RubrCarpAb, RubCeCoEs, OrdOAF1, Cod_moneda, CarpTip",
                             k_rubros_columns,
                             {b_long(9)}};
const StatementDef T03893 = {"T03893", "SELECT Nom_moneda FROM MONEDA WHERE Cod_moneda = ?", {b_char(15)},
                             {b_short(2)}};
const StatementDef T03894 = {"T03894", "SELECT CarpTipoDe AS CarpTipDes FROM CARPTI WHERE CarpTipo = ?",
                             {b_char(30)}, {b_char(4)}};
const StatementDef T03895 = {"T03895",
                             "SELECT " RUBROS_COLUMNS " FROM RUBROS WHERE Cod_rubro >= ? ORDER BY Cod_rubro",
                             k_rubros_columns,
                             {b_long(9)},
                             10};
const StatementDef T03896 = {"T03896",
                             "INSERT INTO RUBROS (" RUBROS_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {},
                             k_rubros_columns};
const StatementDef T03897 = {"T03897",
                             "UPDATE RUBROS SET Tipo_cta_r=?, Nom_rubro=?, Dif_cambio=?, RubrCarpAb=?, RubCeCoEs=?, "
                             "OrdOAF1=?, Cod_moneda=?, CarpTip=?  WHERE Cod_rubro = ?",
                             {},
                             {b_char(1), b_char(30), b_char(1), b_char(1), b_char(1), b_short(4), b_short(2),
                              b_char(4), b_long(9)}};
const StatementDef T03898 = {"T03898", "DELETE FROM RUBROS  WHERE Cod_rubro = ?", {}, {b_long(9)}};
// The tables that name an account, checked in this order before a delete.
const StatementDef T03899 = {"T03899", "SELECT RestLin FROM RESTRI WHERE Cod_rubro = ?", {b_short(4)},
                             {b_long(9)}};
const StatementDef T038910 = {"T038910", "SELECT Cod_imputa FROM IMPUTA WHERE Cod_rubro = ?", {b_dec(8, 3)},
                              {b_long(9)}};
const StatementDef T038911 = {"T038911", "SELECT AgruCod, Cod_rubro FROM AGRRUB WHERE Cod_rubro = ?",
                              {b_char(5), b_long(9)}, {b_long(9)}};
const StatementDef T038912 = {"T038912", "SELECT " RUBROS_COLUMNS " FROM RUBROS WHERE Cod_rubro = ?",
                              k_rubros_columns, {b_long(9)}};
#undef RUBROS_COLUMNS

const char* k_key = "A147Cod_ru";
const char* k_type = "A2528Tipo_";
const char* k_name = "A148Nom_ru";
const char* k_exchange = "A1967Dif_c";
const char* k_aux_centre = "A369RubrCa";
const char* k_struct_centre = "A1969RubCe";
const char* k_funds_line = "A2529OrdOA";
const char* k_currency = "A65Cod_mon";
const char* k_folder_type = "A149CarpTi";
const char* k_currency_name = "A496Nom_mo";
const char* k_folder_name = "A2046CarpT";

using Entries = std::vector<std::pair<QVValue, std::string>>;
QVValue t(const char* s) { return std::string(s); }

const Entries& funds_lines() {
  static const Entries e = [] {
    const std::pair<int, const char*> lines[] = {
        {0, "No Aplica"},
        {1110, "Ventas Exportación"},
        {1120, "Ventas Plaza"},
        {1130, "Otros Ingresos Operativos"},
        {1210, "Costo de lo Vendido"},
        {1211, "Costos Fijos de lo Vendido"},
        {1212, "Costos Variables de lo Vendido"},
        {1220, "Gastos de Administración y Ventas"},
        {1221, "Costos Fijos Gastos Admi. y Ventas"},
        {1222, "Costos Variables Gastos Admi.y Ventas"},
        {1310, "Cuentas a Cobrar"},
        {1320, "Inventarios"},
        {1330, "Cuentas a Pagar"},
        {1340, "Otras Evoluciones Proyectadas"},
        {2110, "Aportes de Capital"},
        {2120, "Otros Ingresos que Afectan K de T"},
        {2130, "Otros Ingresos que No AfectanK de T"},
        {2210, "Inversiones en Activos Fijos"},
        {2220, "Dividendos"},
        {2230, "Otros Egresos que Afectan K de T"},
        {2240, "Otros Egresos que No Afectan K de T"},
        {3110, "Nuevos Préstamos de Largo Plazo"},
        {3120, "Nuevos Préstamos de Corto Plazo"},
        {3130, "Otros Ing. Fin. que Afectan Kde T"},
        {3140, "Otros Ing. Fin. que No Afectan K de T"},
        {3210, "Intereses"},
        {3220, "Porción Corriente Préstamos L.Plazo"},
        {3230, "Cancelación Préstamos Corto Plazo"},
        {3240, "Otros Egr. Fin. que Afectan Kde T"},
        {3250, "Otros Egr. Fin. que No Afectan K de T"},
    };
    Entries out;
    for (const auto& [code, label] : lines) out.push_back({Decimal(code), label});
    return out;
  }();
  return e;
}

// The currency's name into its display field; false when MONEDA lacks it.
bool currency_name(QVTransaction& s) {
  Statement q(T03893, "TPLANCT", 0);
  q.set(1, qv_long(s.attr(k_currency)));
  int r = q.fetch_first();
  s.attr(k_currency_name) = r == k_qv_ok ? qv_rtrim(q.s(1)) : std::string();
  q.closable();
  return r == k_qv_ok;
}

// The folder type's description into its display field; false when CARPTI
// lacks it.
bool folder_name(QVTransaction& s) {
  Statement q(T03894, "TPLANCT", 0);
  q.set(1, s.text(k_folder_type));
  int r = q.fetch_first();
  s.attr(k_folder_name) = r == k_qv_ok ? qv_rtrim(q.s(1)) : std::string();
  q.closable();
  return r == k_qv_ok;
}

QVTrnField field(const char* control, const char* var, const char* label, int top, int width, bool upper = false) {
  QVTrnField f;
  f.control = control;
  f.var = var;
  f.label = label;
  f.left = 260;
  f.top = top;
  f.width = width;
  f.upper = upper;
  return f;
}

QVTrnField list(const char* control, const char* var, const char* label, int top, Entries entries) {
  QVTrnField f = field(control, var, label, top, 260);
  f.entries = std::move(entries);
  return f;
}

QVTrnField shown(const char* control, const char* var, int top, int width) {
  QVTrnField f = field(control, var, "", top, width);
  f.left = 320;
  f.output = true;
  return f;
}

QVTrnDefinition chart_screen() {
  QVTrnDefinition d;
  d.object = 389;
  d.module = "TPLANCT";
  d.program_name = "TPlanct";
  d.caption = "Plan de cuentas";
  d.level = 292;
  d.table = "RUBROS";
  d.width = 700;
  d.height = 500;
  const QVValue blank = std::string();
  d.attrs = {{k_key, 'N', 9, 0, Decimal(0)},       {k_type, 'C', 1, 0, blank},
             {k_name, 'C', 30, 0, blank},          {k_exchange, 'C', 1, 0, t("N")},
             {k_aux_centre, 'C', 1, 0, t("S")},    {k_struct_centre, 'C', 1, 0, t("S")},
             {k_funds_line, 'N', 4, 0, Decimal(0)}, {k_currency, 'N', 2, 0, Decimal(0)},
             {k_folder_type, 'C', 4, 0, blank}};
  d.looked_up = {{k_currency_name, 'C', 15, 0, blank}, {k_folder_name, 'C', 30, 0, blank}};
  d.title_control = "CT389V15";
  d.program_control = "CT389V25";
  d.user_panel = {"CT389V23", "CT389V22", "CT389V21", "CT389V20", "CT389V19", "CT389V26"};

  QVTrnField currency = field("CT389A65", k_currency, "Código de Moneda", 160, 40);
  currency.rule = [](QVTransaction& s) {
    bool found = currency_name(s);
    long code = qv_long(s.attr(k_currency));
    if (!found && code != 0) {
      qv_errmw(k_currency_missing_text);
      return false;
    }
    s.ShowField("CT389A496");
    if (code < 0) {
      qv_errmw(k_currency_range_text);
      return false;
    }
    if (code == 0 && !is_group_account(qv_long(s.key()))) {
      qv_errmw(k_currency_required_text);
      return false;
    }
    return true;
  };
  currency.prompt = [](QVValue& value) {
    long code = qv_long(value);
    if (links().currency_list) links().currency_list(code);
    value = Decimal(code);
  };

  QVTrnField exchange = list("CT389A1967", k_exchange, "Dif.Cambio/Bien de uso", 190,
                             {{t("N"), "No Genera"},
                              {t("G"), "Gravada"},
                              {t("E"), "Exenta"},
                              {t("B"), "Activos Fijos"},
                              {t("C"), "Bienes de Cambio"}});
  exchange.rule = [](QVTransaction& s) {
    const std::string v = qv_rtrim(s.text(k_exchange));
    if (v == "N" || v == "G" || v == "E" || v == "B" || v == "C") return true;
    qv_errmw(k_exchange_class_text);
    return false;
  };
  QVTrnField aux = list("CT389A369", k_aux_centre, "Centro de Costos Auxiliar", 280, {{t("S"), "Si"}, {t("N"), "No"}});
  // The folder type applies only to accounts with the auxiliary cost centre.
  aux.rule = [](QVTransaction& s) {
    if (QVControl* folder = s.control("CT389A149")) folder->qv_noacc_cond = qv_rtrim(s.text(k_aux_centre)) == "N";
    return true;
  };
  QVTrnField folder = field("CT389A149", k_folder_type, "por Defecto", 310, 50, true);
  folder.rule = [](QVTransaction& s) {
    bool found = folder_name(s);
    if (!found && !qv_trim(s.text(k_folder_type)).empty()) {
      qv_errmw(k_folder_type_missing_text);
      return false;
    }
    s.ShowField("CT389A2046");
    return true;
  };
  folder.prompt = [](QVValue& value) {
    std::string type = qv_text(value);
    if (links().folder_type_list) links().folder_type_list(type);
    value = type;
  };

  QVTrnField key = field("CT389A147", k_key, "Rubro", 70, 110);
  QVTrnField name = field("CT389A148", k_name, "Detalle", 130, 250, true);
  d.fields = {key,
              name,
              currency,
              shown("CT389A496", k_currency_name, 160, 140),
              exchange,
              list("CT389A2528", k_type, "Tipo de rubro", 220,
                   {{t("S"), "Monetaria"}, {t("N"), "No Monetaria"}, {std::string(), "No Aplica"}}),
              list("CT389A2529", k_funds_line, "Orden para estado de origen y aplicación de fondos", 250,
                   funds_lines()),
              aux,
              folder,
              shown("CT389A2046", k_folder_name, 310, 250),
              list("CT389A1969", k_struct_centre, "Centro de Costos Estructural", 340,
                   {{t("S"), "Si"}, {t("N"), "No"}})};
  d.lock_read = &T03892;
  d.navigation = &T03895;
  d.existence = &T038912;
  d.insert = &T03896;
  d.update = &T03897;
  d.remove = &T03898;
  d.checks = {{&T03899, " Restricción "}, {&T038910, " Imputacion "}, {&T038911, " AgrRub "}};
  d.on_load = [](QVTransaction& s) { static_cast<CT389&>(s).LoadAccount(); };
  d.key_rule = [](QVTransaction& s) { return static_cast<CT389&>(s).KeyRule(); };
  d.after_confirm = [](QVTransaction& s) {
    static_cast<CT389&>(s).NoteWrite();
    return true;
  };
  d.select = [](QVValue& value) {
    long code = qv_long(value);
    wselrubro(code);
    value = Decimal(code);
  };
  return d;
}

}  // namespace

void set_chart_of_accounts_links(ChartOfAccountsLinks l) { links() = std::move(l); }

CT389::CT389(long code) : QVTransaction(chart_screen()), av18cod(code) {
  // Every field of the level is a commit point.
  key_field->rules.got_focus = [this] { AfterTrnPoint(); };
  for (QVControl* c : fields) c->rules.got_focus = [this] { AfterTrnPoint(); };
  close_button->rules.click = [this] { QueryUnload(); };

  groups_button = &Add<CQVCommandButton>("cCT389B25", "Ver Grandes Rubros");
  groups_button->Left = 20;
  groups_button->Top = Height - 36;
  groups_button->Width = 140;
  groups_button->Height = 26;
  groups_button->rules.click = [this] {
    VerGrandesRubros();
    RestoreFocus(Name);
  };
  actions["DoU132"] = [this] { VerGrandesRubros(); };
}

void CT389::LoadAccount() {
  currency_name(*this);
  folder_name(*this);
  ApplyGroupRules();
}

bool CT389::KeyRule() {
  ApplyGroupRules();
  long code = account();
  if (code < 100000000) {
    qv_errmw(k_account_range_text);
    return false;
  }
  // A new code that is no Capitulo needs its parent.
  if (qv_mode == "INS" && code % 100000000 != 0) {
    long result = 0;
    pctrlrub(code, result);
    if (result != 0) {
      qv_errmw(account_parent_message(result));
      return false;
    }
  }
  return true;
}

long CT389::account() const { return qv_long(const_cast<CT389*>(this)->attr(k_key)); }
bool CT389::group_account() const { return is_group_account(account()); }

void CT389::ApplyGroupRules() {
  bool group = group_account();
  std::string type = qv_rtrim(text(k_type));
  if (qv_mode == "INS" && type.empty())
    attr(k_type) = std::string("S");
  else if (group)
    attr(k_type) = std::string("N");
  if (group) {
    attr(k_exchange) = std::string("N");
    attr(k_aux_centre) = std::string("N");
    attr(k_struct_centre) = std::string("N");
  }
  for (const char* name : {"CT389A1967", "CT389A2528", "CT389A369", "CT389A1969"}) {
    if (auto* combo = dynamic_cast<QVTrnCombo*>(control(name))) {
      combo->SetValue(attr(combo->var));
      combo->LoadOld();
      combo->changed();
    }
  }
  for (const char* name : {"CT389A65", "CT389A1967", "CT389A2528"})
    if (QVControl* c = control(name)) c->qv_noacc_cond = group;
  if (QVControl* folder = control("CT389A149")) folder->qv_noacc_cond = qv_rtrim(text(k_aux_centre)) == "N";
}

void CT389::LoadMenuBar() {
  LoadStandardMenu(qvmenubar, true, {{"Panel Id On/Off", "U122"}, {"Ver Grandes Rubros", "U132"}});
}

void CT389::SetFKeys() {
  QVTransaction::SetFKeys();
  QVApplication::get().key_bindings["F9"] = "DoU132";
}

void CT389::DoSelect() {
  // The chosen code into the key; the account at or after it is shown
  // without asking about changes on screen.
  QVValue chosen = key();
  if (definition().select) definition().select(chosen);
  key() = chosen;
  key_field->Value = chosen;
  key_field->changed();
  if (MV(5) == 0) {
    MV(6);
    SaveMode("UPD", "");
    LoadAccount();
    ShowRecord();
  }
  qv_lastvld = key_field->qvobjorder - 1;
  key_field->SetFocus();
}

void CT389::VerGrandesRubros() {
  SetEvent("'VER GRANDES RUBROS'");
  long code = account();
  wverpadr(code);
  key() = Decimal(code);
  key_field->Value = key();
  key_field->changed();
  // Nothing is read yet: the key is validated (and the group account read)
  // before any field after it, so no write can carry the fields of the
  // account shown before under the new code.
  qv_lastvld = key_field->qvobjorder - 1;
  EndEvent();
}

void CT389::AfterTrnPoint() {
  if (released || qv_after_trn == 0 || announced_ == written_) return;
  announced_ = written_;
  qv_commit();
  AfterTrnEvent();
}

void CT389::AfterTrnEvent() {
  SetEvent("AFTER TRN");
  // A group account gets no imputation.
  if (!group_account() && links().imputation_dialog) {
    long code = account();
    std::string name = qv_rtrim(text(k_name));
    links().imputation_dialog(code, name);
  }
  EndEvent();
}

void CT389::DoEscape() {
  if (!current_grid()) AfterTrnPoint();
  if (!released) QVTransaction::DoEscape();
}

void CT389::QueryUnload() {
  AfterTrnPoint();
  if (!released) QVTransaction::QueryUnload();
}

void tplanct(long& code) {
  // The screen is already open under the list that asked for it: it is
  // shown again when the list closes.
  if (QVOpenForms<CT389>::find()) return;
  CT389 screen(code);
  QVOpenForms<CT389>::opened(&screen);
  qv_run_modal(screen);
  QVOpenForms<CT389>::closed(&screen);
  code = screen.av18cod;
}

void register_tplanct() {
  qv_register_screen("tplanct", [](const QVValue& key) {
    long code = qv_long(key);
    tplanct(code);
  });
}

}  // namespace brevant
