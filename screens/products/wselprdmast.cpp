// wselprdmast: the products of a master with their prices.
#include "screens/products/wselprdmast.h"

#include "pricing/pricing.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvmenubar.h"
#include "runtime/support/text.h"
#include "screens/products/product_list.h"

namespace brevant {
namespace {

const StatementDef k_w14343 = {"W14343", "SELECT MastCod, MastDes FROM MASTER WHERE MastCod = ? ORDER BY MastCod",
                               {b_dec(15, 0), b_char(15)}, {b_dec(15, 0)}};
// `sql` must stay static and stand before `def`, which keeps a bare pointer into its text. The
// parameters are the master's code and a LIKE pattern for the description.
const StatementDef& w14342() {
  static const std::string sql =
      "SELECT DSTK_BAJA_, ProdComent, ProdMastCo, Des_prod, Cod_prod FROM PRODUC "
      "WHERE (ProdMastCo = ?) AND (Des_prod like ?) AND (" + k_product_not_withdrawn + ") ORDER BY ProdMastCo";
  static const StatementDef def = {"W14342", sql.c_str(),
                                   {b_char(1), b_text(1000), b_dec(15, 0), b_char(40), b_dec(15, 0)},
                                   {b_dec(15, 0), b_char(40)}, 9};
  return def;
}

// The order of attrs counts: it makes the description grid column 2, which FilterBySelection
// tests, and the price column 3, which enter_column names. query_column is the position in
// w14342's SELECT, so the code is 5, the description 4 and the comment 2. The price has none
// because LoadEvent works it out, and the comment has no caption because it is shown in the box
// under the grid.
QVListDefinition panel_definition() {
  QVListDefinition d;
  d.object = 1434;
  d.module = "WSELPRDMAST";
  d.program_name = "WSelPrdMast";
  d.caption = "Seleccionar prod. de maestro";
  d.help_context = 263578;
  d.event_tag = "elPrd";
  d.program_field = "V18";
  d.query = &w14342();
  d.attrs = {
      {.var = "a333cod_pr", .field = "sA333Cod_p", .type = 'N', .width = 15, .query_column = 5,
       .caption = " Producto ", .column_width = 120},
      {.var = "a347des_pr", .field = "sA347Des_p", .width = 40, .query_column = 4, .caption = " Descripción ",
       .column_width = 260},
      {.var = "av11precio", .field = "VAV11Preci", .width = 17, .caption = " Precio ", .column_width = 120},
      {.var = "a1109prodc", .field = "sA1109Prod", .width = 1000, .query_column = 2},
  };
  d.return_attr = "a333cod_pr";
  d.agregar_button = false;
  d.enter_column = 3;  // the price
  return d;
}

}  // namespace

// `code` is the master's code on the way in, while the panel's result is a product's code. The
// separate `master` member keeps the first for the queries.
CW1434::CW1434(const Decimal& code, long price_list)
    : QVWorkPanel(panel_definition(), code), master(code), av9listapr(price_list) {
  // The master on the row under the company name, the comment box under
  // the grid.
  Height = grid->Top + grid->Height + 110;
  auto& label = Add<CQVLabel>("lblCW1434Mast", "Productos del Maestro");
  label.Left = 8;
  label.Top = 48;
  label.Width = 140;
  label.Height = 18;
  master_field = &Add<CQVTextBox>("CW1434V5", QVValue(code));
  master_field->Enabled = false;
  master_field->Left = 150;
  master_field->Top = 46;
  master_field->Width = 70;
  master_field->Height = 20;
  master_name = &Add<CQVTextBox>("CW1434V7", std::string());
  master_name->Enabled = false;
  master_name->Left = 224;
  master_name->Top = 46;
  master_name->Width = 100;
  master_name->Height = 20;
  // Measured from the bottom of the grid, the label starts at 10 and the comment box runs from 30
  // to 90, which leaves 20 of the 110 added to the form's height. A taller box needs that 110
  // raised as well.
  int below = grid->Top + grid->Height + 10;
  auto& note = Add<CQVLabel>("lblCW1434Obs", "Observaciones del producto seleccionado");
  note.Left = 17;
  note.Top = below;
  note.Width = 300;
  note.Height = 18;
  comment = &Add<CQVEditBox>("CW1434V12");
  comment->Enabled = false;
  comment->Left = 17;
  comment->Top = below + 20;
  comment->Width = grid->Width;
  comment->Height = 60;
  // SetFKeys binds F8 to this same action name; the two strings must stay equal.
  actions["DoU14elPrd"] = [this] { FilterBySelection(); };
}

void CW1434::StartEvent() {
  QVWorkPanel::StartEvent();
  add->Enabled = false;
  add->changed();
  tooltips[add->Name] = "Agregar";
  tooltips[confirm->Name] = "Confirmar el Producto Seleccionado";
  tooltips[close_button->Name] = "Vuelve al Diálogo Anterior";
  tooltips[help->Name] = "Ayuda sobre este Diálogo";
  // Cleared first so that a master that is not found shows an empty name.
  av7mastdes.clear();
  Statement s(k_w14343, "WSELPRDMAST", 1);
  s.set(1, master);
  if (s.fetch_first() == k_qv_ok) av7mastdes = qv_rtrim(s.s(2));
  s.closable();
  // Upper case is for display; av7mastdes keeps the description as stored, less its trailing
  // blanks.
  master_name->Value = qv_upper(av7mastdes);
  master_name->changed();
  Caption = "Seleccionar producto de maestro";
}

// The positions follow the WHERE of w14342. av14filtro is read at each binding, so a new filter
// takes effect when the list is next read.
void CW1434::BindQuery(Statement& query) {
  query.set(1, master);
  query.set(2, qv_like_prefix(av14filtro, 40));
}

void CW1434::LoadEvent() {
  // Starts as 17 blanks, the width of the price column, and is passed to pgetprc2 to be filled in.
  std::string price(17, ' ');
  pgetprc2(av9listapr, qv_number(av["a333cod_pr"]), price);
  // The price goes into the row's values before the base class handles the load, so it is there
  // when the base runs.
  av["av11precio"] = price;
  QVWorkPanel::LoadEvent();
}

// Opens no screen: only the list is read again.
void CW1434::AgregarEvent() { qv_refresh = 1; }

// F8 is set after the base class has set its keys, so this binding is the one that stays.
void CW1434::SetFKeys() {
  QVWorkPanel::SetFKeys();
  QVApplication::get().key_bindings["F8"] = "DoU14elPrd";
}

void CW1434::LoadMenuBar() {
  LoadStandardMenu(qvmenubar, false,
                   {{"Panel Id On/Off", "U12elPrd"}, {"FiltroPorSeleccion", "U14elPrd"}, {"Agregar", "U13elPrd"}});
}

void CW1434::FilterBySelection() {
  RunEvent("FILTROPORSELECCION", [this] {
    // Column 2 is the description. A selection made in the code or price column must not become a
    // description filter.
    if (!grid || grid->ActiveColumn != 2) return;
    // The selection is used as a prefix even when it was taken from the middle of a text:
    // selecting "ROJO" in "HILO ROJO" asks for descriptions that begin with "ROJO". An empty
    // selection empties the filter.
    av14filtro = qv_rtrim(grid->SelText);
    // Nothing is queried here; the flag asks for the list to be read again, which brings BindQuery
    // the new filter.
    qv_refresh = 1;
  });
}

void CW1434::RowShown() { ShowComment(); }

void CW1434::ShowComment() {
  // The pointer is null until the constructor has created the box.
  if (!comment) return;
  comment->Value = qv_rtrim(qv_text(av["a1109prodc"]));
  comment->changed();
}

// `code` is overwritten with the result, so a caller that still needs the master's code must keep
// its own copy.
void wselprdmast(Decimal& code, long price_list) {
  CW1434 panel(code, price_list);
  qv_run_modal(panel);
  code = qv_number(panel.result());
}

}  // namespace brevant
