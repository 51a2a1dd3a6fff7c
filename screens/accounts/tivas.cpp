// tivas: the tax-code screen, its account lines and rate history grids and
// the delete of a code, declared on the transaction pattern.
#include "screens/accounts/tivas.h"

#include "runtime/forms/qvopenforms.h"
#include "runtime/forms/qvsubtrn.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "screens/accounts/wseliva.h"

namespace brevant {
namespace {

const std::vector<Bind> k_ivas_columns = {b_short(3), b_char(10)};
const std::vector<Bind> k_ivas2_columns = {b_short(3), b_char(2), b_short(2), b_char(2), b_char(6), b_dec(8, 3)};
const std::vector<Bind> k_ivahis_columns = {b_short(3), b_char(10), b_dec(5, 2), b_dec(6, 2), b_dec(6, 2)};

// The header.
const StatementDef T02686 = {"T02686", "SELECT Cod_iva, Des_res_iv FROM IVAS WHERE Cod_iva = ?  FOR UPDATE OF Des_res_iv",
                             k_ivas_columns, {b_short(3)}};
const StatementDef T02687 = {"T02687", "SELECT Cod_iva, Des_res_iv FROM IVAS WHERE Cod_iva >= ? ORDER BY Cod_iva ",
                             k_ivas_columns, {b_short(3)}, 10};
const StatementDef T026830 = {"T026830", "SELECT Cod_iva, Des_res_iv FROM IVAS WHERE Cod_iva = ? ", k_ivas_columns,
                              {b_short(3)}};
const StatementDef T02688 = {"T02688", "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (?, ?)", {}, k_ivas_columns};
const StatementDef T02689 = {"T02689", "UPDATE IVAS SET Des_res_iv=?  WHERE Cod_iva = ?", {},
                             {b_char(10), b_short(3)}};
const StatementDef T026810 = {"T026810", "DELETE FROM IVAS  WHERE Cod_iva = ?", {}, {b_short(3)}};

// The account lines.
const StatementDef T02683 = {
    "T02683",
    "SELECT Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa FROM IVAS2 WHERE Cod_iva = ? AND ItemIVA = ?  "
    "FOR UPDATE OF IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa",
    k_ivas2_columns, {b_short(3), b_char(2)}};
const StatementDef T02684 = {"T02684", "SELECT Cod_rubro FROM IMPUTA WHERE Cod_imputa = ? ", {b_long(9)},
                             {b_dec(8, 3)}};
const StatementDef T02685 = {"T02685", "SELECT Cod_rubro FROM RUBROS WHERE Cod_rubro = ? ", {b_long(9)},
                             {b_long(9)}};
const StatementDef T026811 = {
    "T026811", "INSERT INTO IVAS2 (Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa) VALUES (?, ?, ?, ?, ?, ?)",
    {}, k_ivas2_columns};
const StatementDef T026812 = {
    "T026812", "UPDATE IVAS2 SET IvaEqDGI=?, TipoZRN=?, CtaZRN=?, Cod_imputa=?  WHERE Cod_iva = ? AND ItemIVA = ?", {},
    {b_short(2), b_char(2), b_char(6), b_dec(8, 3), b_short(3), b_char(2)}};
const StatementDef T026813 = {"T026813", "DELETE FROM IVAS2  WHERE Cod_iva = ? AND ItemIVA = ?", {},
                              {b_short(3), b_char(2)}};
const StatementDef T026814 = {
    "T026814",
    "SELECT Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa FROM IVAS2 WHERE (Cod_iva = ?) AND (Cod_iva = ?) "
    "ORDER BY Cod_iva, ItemIVA ",
    k_ivas2_columns, {b_short(3), b_short(3)}, 5};

// The rates. A row read for the grid shows its rate as the total too: the
// total column is filled from IvaPct2 whenever a row is loaded.
const StatementDef T02682 = {
    "T02682",
    "SELECT Cod_iva, IvaFchVig, IvaPct2, IvaPct1, IvaPct2 FROM IVAHIS WHERE Cod_iva = ? AND IvaFchVig = ?  "
    "FOR UPDATE OF IvaPor, IvaPct1, IvaPct2",
    k_ivahis_columns, {b_short(3), b_char(10)}};
const StatementDef T026815 = {
    "T026815", "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (?, ?, ?, ?, ?)", {},
    k_ivahis_columns};
const StatementDef T026816 = {
    "T026816", "UPDATE IVAHIS SET IvaPor=?, IvaPct1=?, IvaPct2=?  WHERE Cod_iva = ? AND IvaFchVig = ?", {},
    {b_dec(5, 2), b_dec(6, 2), b_dec(6, 2), b_short(3), b_char(10)}};
const StatementDef T026817 = {"T026817", "DELETE FROM IVAHIS  WHERE Cod_iva = ? AND IvaFchVig = ?", {},
                              {b_short(3), b_char(10)}};
const StatementDef T026818 = {
    "T026818",
    "SELECT Cod_iva, IvaFchVig, IvaPct2, IvaPct1, IvaPct2 FROM IVAHIS WHERE (Cod_iva = ?) AND (Cod_iva = ?) "
    "ORDER BY Cod_iva, IvaFchVig ",
    k_ivahis_columns, {b_short(3), b_short(3)}, 8};

// The tables that name a tax code, checked in this order before a delete.
const StatementDef T026819 = {"T026819", "SELECT DocuTip, DocuNro FROM DOCUME WHERE DocuCodIva = ? ",
                              {b_char(7), b_long(9)}, {b_short(3)}};
const StatementDef T026820 = {"T026820", "SELECT DGIRForm, DGIRLin FROM DGIRLIN WHERE DGIRIVA = ? ",
                              {b_short(4), b_short(4)}, {b_short(3)}};
const StatementDef T026821 = {"T026821", "SELECT CDocuTip, CDocuNro, Nro_acreed FROM CDOCUM WHERE CDocuCodIv = ? ",
                              {b_char(7), b_long(9), b_long(9)}, {b_short(3)}};
const StatementDef T026822 = {"T026822", "SELECT Cod_famili, SFamCod FROM SUBFAM WHERE ProdIva = ? ",
                              {b_short(4), b_long(9)}, {b_short(3)}};
const StatementDef T026823 = {"T026823", "SELECT Cod_lista, Cod_prod FROM PRODPR WHERE Pcod_iva = ? ",
                              {b_long(9), b_dec(15, 0)}, {b_short(3)}};
const StatementDef T026824 = {
    "T026824", "SELECT CDocuTip, CDocuNro, Nro_acreed, CDocuNroLi FROM CDOCUL WHERE CDocuIvaLi = ? ",
    {b_char(7), b_long(9), b_long(9), b_short(4)}, {b_short(3)}};
const StatementDef T026825 = {"T026825", "SELECT CarpTipo FROM CARPTI WHERE CTiCodIVA = ? ", {b_char(4)},
                              {b_short(3)}};
// The rows that go with a deleted code.
const StatementDef T026826 = {
    "T026826", "SELECT Cod_iva, IvaFchVig FROM IVAHIS WHERE Cod_iva = ? ORDER BY Cod_iva, IvaFchVig ",
    {b_short(3), b_char(10)}, {b_short(3)}, 10};
const StatementDef T026827 = {"T026827",
                              "SELECT Cod_iva, ItemIVA FROM IVAS2 WHERE Cod_iva = ? ORDER BY Cod_iva, ItemIVA ",
                              {b_short(3), b_char(2)}, {b_short(3)}, 10};

const char* k_module = "TIVAS";
const char* k_code = "A2020Cod_i";
const char* k_delete_code_question = "Eliminar toda la información en Ivas ?";

std::function<void(Decimal&)>& imputation_prompt() {
  static std::function<void(Decimal&)> prompt;
  return prompt;
}

// A date as the rate rows keep it: "yyyy-mm-dd", the empty date "0001-01-01".
bool valid_iso_date(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)), d = std::stoi(text.substr(8, 2));
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The account of an imputation must exist, and so must the account.
bool imputation_rule(CQvSubTrn& g) {
  Statement imputa(T02684, k_module, 0);
  imputa.set(1, g.number("A119Cod_i"));
  int r = imputa.fetch_first();
  long account = r == k_qv_ok ? imputa.i(1) : 0;
  imputa.closable();
  if (r != k_qv_ok) {
    qv_errmw("No existe \"Imputacion\"..");
    return false;
  }
  Statement rubros(T02685, k_module, 0);
  rubros.set(1, account);
  r = rubros.fetch_first();
  rubros.closable();
  if (r != k_qv_ok) {
    qv_errmw("No existe \"Rubro\"..");
    return false;
  }
  if (g.number("A119Cod_i") < Decimal(1)) {
    qv_errmw("Campo Imputación fuera de rango");
    return false;
  }
  return true;
}

QVTrnGridDefinition account_lines() {
  QVTrnGridDefinition g;
  g.control = "CT268S29";
  g.level = 215;
  g.table = "IVAS2";
  g.attrs = {{k_code, 'N', 3, 0, Decimal(0)},
             {"A2021Item", 'C', 2, 0, std::string()},
             {"A2017IvaE", 'N', 2, 0, Decimal(0)},
             {"A2015Tipo", 'C', 2, 0, std::string("  ")},
             {"A2016CtaZ", 'C', 6, 0, std::string("      ")},
             {"A119Cod_i", 'N', 8, 3, Decimal(0)}};
  g.key_columns = 1;
  QVTrnGridColumn item;
  item.var = "A2021Item";
  item.caption = " Clase ";
  item.width = 50;
  item.upper = true;
  item.rule = [](CQvSubTrn& grid) {
    std::string c = grid.text("A2021Item");
    if (c == "IV" || c == "IC" || c == "CV" || c == "CC") return true;
    qv_errmw("Campo ItemIVA fuera de rango");
    return false;
  };
  QVTrnGridColumn imputation;
  imputation.var = "A119Cod_i";
  imputation.caption = " Imputación ";
  imputation.width = 90;
  imputation.rule = imputation_rule;
  imputation.prompt = [](QVValue& value) {
    if (!imputation_prompt()) return;
    Decimal code = qv_number(value);
    imputation_prompt()(code);
    value = code;
  };
  QVTrnGridColumn indicator;
  indicator.var = "A2017IvaE";
  indicator.caption = " Equivalente DGI (IndFact) ";
  indicator.width = 200;
  indicator.rule = [](CQvSubTrn& grid) {
    Decimal v = grid.number("A2017IvaE");
    if (v >= Decimal(0) && v <= Decimal(12) && v == Decimal(v.to_integer())) return true;
    qv_errmw("Campo Equivalente DGI fuera de rango");
    return false;
  };
  g.columns = {item, imputation, indicator};
  g.left = 20;
  g.top = 150;
  g.width = 420;
  g.height = 17 * 6 + 18;
  g.query = &T026814;
  g.lock_read = &T02683;
  g.insert = &T026811;
  g.update = &T026812;
  g.remove = &T026813;
  // A new line starts as "Exento de IVA", with blank outside-system account.
  g.defaults = [](CQvSubTrn& grid) {
    grid.attr("A2017IvaE") = Decimal(1);
    grid.attr("A2015Tipo") = std::string("  ");
    grid.attr("A2016CtaZ") = std::string("      ");
  };
  return g;
}

QVTrnGridDefinition rate_history() {
  QVTrnGridDefinition g;
  g.control = "CT268S34";
  g.level = 216;
  g.table = "IVAHIS";
  g.attrs = {{k_code, 'N', 3, 0, Decimal(0)},
             {"A2022IvaF", 'C', 10, 0, std::string()},
             {"A1042IvaP", 'N', 5, 2, Decimal(0)},
             {"A2018IvaP", 'N', 6, 2, Decimal(0)},
             {"A2019IvaP", 'N', 6, 2, Decimal(0)}};
  g.key_columns = 1;
  QVTrnGridColumn date;
  date.var = "A2022IvaF";
  date.caption = " Vigencia ";
  date.width = 90;
  date.rule = [](CQvSubTrn& grid) {
    if (valid_iso_date(grid.text("A2022IvaF"))) return true;
    qv_errmw("Campo Vigencia fuera de rango");
    return false;
  };
  QVTrnGridColumn rate;
  rate.var = "A2019IvaP";
  rate.caption = " % Tasa ";
  rate.width = 70;
  rate.rule = [](CQvSubTrn& grid) {
    Decimal v = grid.number("A2019IvaP");
    if (v < Decimal(0) || v >= Decimal(1000)) {
      qv_errmw("Campo % Tasa fuera de rango");
      return false;
    }
    // The total follows the rate each time the rate is entered.
    grid.attr("A1042IvaP") = v;
    return true;
  };
  QVTrnGridColumn total;
  total.var = "A1042IvaP";
  total.caption = " % Total ";
  total.width = 70;
  // The total holds two digits before the point: a larger one could not be
  // stored.
  total.rule = [](CQvSubTrn& grid) {
    Decimal v = grid.number("A1042IvaP");
    if (v >= Decimal(0) && v < Decimal(100)) return true;
    qv_errmw("Campo % Total fuera de rango");
    return false;
  };
  g.columns = {date, rate, total};
  g.left = 20;
  g.top = 290;
  g.width = 300;
  g.height = 17 * 6 + 18;
  g.query = &T026818;
  g.lock_read = &T02682;
  g.insert = &T026815;
  g.update = &T026816;
  g.remove = &T026817;
  return g;
}

QVTrnDefinition tax_code_screen(long entry) {
  QVTrnDefinition d;
  d.object = 268;
  d.module = k_module;
  d.program_name = "TIvas";
  d.caption = "Impuestos y Retenciones";
  d.level = 214;
  d.table = "IVAS";
  d.width = 640;
  d.height = 480;
  d.attrs = {{k_code, 'N', 3, 0, Decimal(0)}, {"A2014Des_r", 'C', 10, 0, std::string()}};
  QVTrnField key;
  key.control = "CT268A2020";
  key.var = k_code;
  key.label = "Código de Tasa";
  key.left = 140;
  key.top = 80;
  key.width = 40;
  QVTrnField description;
  description.control = "CT268A2014";
  description.var = "A2014Des_r";
  description.label = "Detalle";
  description.left = 140;
  description.top = 110;
  description.width = 100;
  description.upper = true;
  d.fields = {key, description};
  d.title_control = "CT268V15";
  d.program_control = "CT268V24";
  d.user_panel = {"CT268V18", "CT268V17", "CT268V19", "CT268V20", "CT268V21", "CT268V25"};
  d.lock_read = &T02686;
  d.navigation = &T02687;
  d.existence = &T026830;
  d.insert = &T02688;
  d.update = &T02689;
  d.remove = &T026810;
  d.checks = {{&T026819, " Docume "},
              {&T026820, " Linea de Retención DGI "},
              {&T026821, " Comprobante de Compra "},
              {&T026822, " SubFamilia "},
              {&T026823, " Producto en Lista "},
              {&T026824, " Linea de Compra "},
              {&T026825, " Tipo de Carpeta "}};
  d.key_rule = [entry](QVTransaction& t) {
    if (entry != 0) t.key() = Decimal(entry);
    Decimal code = t.number(k_code);
    if (code < Decimal(0) || code > Decimal(20)) {
      qv_errmw("Campo Código IVA fuera de rango");
      return false;
    }
    if (code <= Decimal(0)) {
      qv_errmw("El IVA debe ser mayor que cero");
      return false;
    }
    return true;
  };
  d.on_load = [entry](QVTransaction& t) {
    if (entry != 0) t.key() = Decimal(entry);
  };
  d.select = [](QVValue& value) {
    long code = qv_long(value);
    wseliva(code);
    value = Decimal(code);
  };
  d.grids = {account_lines(), rate_history()};
  return d;
}

}  // namespace

CT268::CT268(long code) : QVTransaction(tax_code_screen(code)), av16cod(code) {
  if (code != 0) {
    // Held on the given code: the key is validated as the focus passes it
    // and can't be typed over.
    key() = Decimal(code);
    key_field->ReadOnly = true;
  }
  if (!QVOpenForms<CT268>::find()) QVOpenForms<CT268>::opened(this);
}

CT268::~CT268() {
  QVOpenForms<CT268>::closed(this);
}

CT268* CT268::open_instance() { return QVOpenForms<CT268>::find(); }

int CT268::NextInStructure(int level) {
  if (level == 215) return 216;
  if (level == 216) return 214;
  return 0;
}

void CT268::DoSelect() {
  if (current_grid() || released) return;
  ShowSelected();
}

void CT268::DoEscape() {
  if (current_grid() && grids.size() > 1 && current_grid() == grids.front()) {
    grids[1]->SetFocus();
    return;
  }
  QVTransaction::DoEscape();
}

void CT268::DoDelete() {
  if (current_grid() || qv_mode == "DSP") {
    QVTransaction::DoDelete();
    return;
  }
  delete_code();
  if (!released) key_field->SetFocus();
}

bool CT268::delete_code() {
  if (qv_mode == "INS") return false;
  SaveMode("DLT", "");
  Decimal code = number(k_code);
  Statement header(T02686, k_module, 0);
  header.set(1, static_cast<long>(code.to_integer()));
  int r = header.fetch_first();
  if (r == k_qv_locked) {
    qv_errmw(k_trn_locked_text);
    return false;
  }
  note_lock();
  auto reload = [this, &code] {
    key() = code;
    if (MV(5) == 0) MV(6);
    ShowRecord();
  };
  if (r != k_qv_ok) {
    // Deleted meanwhile elsewhere: show what is there now.
    qv_errmw(k_trn_not_found_text);
    reload();
    SetMode("EOF", "1");
    return false;
  }
  reload();
  for (const QVTrnCheck& check : definition().checks) {
    Statement s(*check.statement, k_module, 0);
    s.set(1, static_cast<long>(code.to_integer()));
    int found = s.fetch_first();
    if (found != k_qv_no_data) {
      SaveMode("UPD", "");
      s.close();
      qv_errmw(std::string(k_trn_refused_text) + check.display);
      return false;
    }
    s.closable();
  }
  bool yes = false;
  qv_confw(k_delete_code_question, yes);
  if (!yes) {
    SaveMode("UPD", "");
    reload();
    return false;
  }
  // Every rate row and line of the code is read for update before any row
  // goes: a row held elsewhere is waited for or the delete given up, and a
  // delete given up leaves nothing half done.
  struct Row {
    const StatementDef* lock;
    const StatementDef* remove;
    std::string key;
  };
  std::vector<Row> rows;
  auto collect = [&](const StatementDef& list, const StatementDef& lock, const StatementDef& remove) {
    Statement s(list, k_module, 0);
    s.set(1, static_cast<long>(code.to_integer()));
    for (int f = s.fetch_first(); f == k_qv_ok; f = s.fetch_next()) {
      if (s.i(1) != code.to_integer()) break;
      rows.push_back({&lock, &remove, qv_rtrim(s.s(2))});
    }
    s.closable();
  };
  collect(T026826, T02682, T026817);
  collect(T026827, T02683, T026813);
  for (const Row& row : rows) {
    for (;;) {
      Statement lock(*row.lock, k_module, 0);
      lock.set(1, static_cast<long>(code.to_integer()));
      lock.set(2, row.key);
      int got = lock.fetch_first();
      lock.closable();
      if (got != k_qv_locked) break;
      std::string table = row.lock == &T02682 ? "IVAHIS" : "IVAS2";
      Answer a = op().message_box(table + "   reservado por otro", active_window_title(), Icon::Exclamation,
                                  Buttons::RetryCancel, Answer::Retry);
      if (a == Answer::Retry) continue;
      SaveMode("UPD", "");
      reload();
      return false;
    }
  }
  for (const Row& row : rows) {
    Statement del(*row.remove, k_module, 0);
    del.set(1, static_cast<long>(code.to_integer()));
    del.set(2, row.key);
    del.execute();
    del.closable();
  }
  Statement del(T026810, k_module, 0);
  del.set(1, static_cast<long>(code.to_integer()));
  int gone = del.execute();
  del.closable();
  if (gone != k_qv_ok) {
    qv_errmw(k_trn_delete_failed_text);
    SaveMode("UPD", "");
    reload();
    return false;
  }
  UpdForm();
  qv_after_trn = 1;
  qv_atrn_mode = "DLT";
  qv_commit();
  qv_after_trn = 0;
  // The first code above the deleted one, or a new blank code.
  key() = code;
  if (MV(5) == 0) {
    MV(6);
  } else {
    key() = Decimal(0);
    attr("A2014Des_r") = std::string();
  }
  if (av16cod != 0) key() = Decimal(av16cod);
  SetMode("EOF", "1");
  ShowRecord();
  return true;
}

void tivas(long& code) {
  if (CT268* open = CT268::open_instance()) {
    // The screen is open already (it opened the list that calls now): it
    // is shown again rather than a second one made.
    open->RestoreFocus();
    return;
  }
  long entry = code;
  CT268 screen(entry);
  qv_run_modal(screen);
  code = screen.av16cod;
}

void register_tivas() {
  qv_register_screen("tivas", [](const QVValue& key) {
    long code = qv_long(key);
    tivas(code);
  });
}

void set_tivas_imputation_prompt(std::function<void(Decimal&)> prompt) { imputation_prompt() = std::move(prompt); }

}  // namespace brevant
