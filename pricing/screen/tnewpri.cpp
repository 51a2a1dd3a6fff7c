// tnewpri: the price-list screen, declared on the transaction pattern.
#include "pricing/screen/tnewpri.h"

#include "daemon/session/session.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"

namespace brevant {

int tnewpri_right_menu() { return static_cast<int>(setting_number("BREVANT_TNEWPRI_RIGHT_MENU", 1120)); }
int tnewpri_right_option() { return static_cast<int>(setting_number("BREVANT_TNEWPRI_RIGHT_OPTION", 1)); }

const std::vector<QVTrnAttr>& tnewpri_list_attrs() {
  // A list created here is a sales list (an empty type) with no associated
  // list and empty dates; only its description and currency are updated.
  static const std::vector<QVTrnAttr> attrs = {
      {.var = "a543cod_li", .column = "Cod_lista", .type = 'N', .width = 6, .initial = Decimal(0)},
      {.var = "a535des_li", .column = "Des_lista", .width = 10, .initial = std::string()},
      {.var = "a65cod_mon", .column = "Cod_moneda", .type = 'N', .width = 2, .initial = Decimal(0)},
      {.var = "a536listat", .column = "ListaTipo", .width = 1, .initial = std::string(), .kept = true},
      {.var = "a537codlis", .column = "CodListAso", .type = 'N', .width = 6, .initial = Decimal(0), .kept = true},
      {.var = "a538deslis", .column = "DesListAso", .width = 10, .initial = std::string(), .kept = true},
      {.var = "a539listad", .column = "ListaDFePr", .type = 'D', .kept = true},
      {.var = "a540listah", .column = "ListaHFePr", .type = 'D', .kept = true},
      {.var = "a541listad", .column = "ListaDFeBl", .type = 'D', .kept = true},
      {.var = "a542listah", .column = "ListaHFeBl", .type = 'D', .kept = true},
  };
  return attrs;
}

const std::vector<QVTrnAttr>& tnewpri_product_attrs() {
  // The price in force and its date are the price activation's: it rewrites
  // them after every dated-price change, so the level reads them but never
  // writes them back over the activation's values.
  static const std::vector<QVTrnAttr> attrs = {
      {.var = "a543cod_li", .column = "Cod_lista", .type = 'N', .width = 6, .initial = Decimal(0)},
      {.var = "a333cod_pr", .column = "Cod_prod", .type = 'N', .width = 15, .initial = Decimal(0)},
      {.var = "a2375lista", .column = "Lista_impu", .type = 'N', .width = 8, .decimals = 3, .initial = Decimal(0)},
      {.var = "a926pcod_i", .column = "Pcod_iva", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a925upre_v", .column = "Upre_venta", .type = 'N', .width = 12, .decimals = 4,
       .initial = Decimal(0)},
      {.var = "a1096proma", .column = "PromAble", .width = 1, .initial = std::string("N")},
      {.var = "a2378upre_", .column = "Upre_imesi", .type = 'N', .width = 7, .initial = Decimal(1)},
      {.var = "a567codcap", .column = "CodCaPro", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a2090vigpr", .column = "VigPromo", .type = 'N', .width = 6, .initial = Decimal(0)},
      {.var = "a1973cod_i", .column = "Cod_imesi", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a928precio", .column = "Precio_vig", .type = 'N', .width = 13, .decimals = 4,
       .initial = Decimal(0), .kept = true},
      {.var = "a929vigfec", .column = "VigFecha", .type = 'D', .kept = true},
      {.var = "a2091promo", .column = "PromoPct", .type = 'N', .width = 7, .decimals = 2, .initial = Decimal(0),
       .kept = true},
      {.var = "a2569preci", .column = "PrecioMapa", .type = 'N', .width = 6, .initial = Decimal(0), .kept = true},
  };
  return attrs;
}

const std::vector<QVTrnAttr>& tnewpri_dated_attrs() {
  static const std::vector<QVTrnAttr> attrs = {
      {.var = "a543cod_li", .column = "Cod_lista", .type = 'N', .width = 6, .initial = Decimal(0)},
      {.var = "a333cod_pr", .column = "Cod_prod", .type = 'N', .width = 15, .initial = Decimal(0)},
      {.var = "a1536fecha", .column = "Fecha_prec", .type = 'D'},
      {.var = "a2280preci", .column = "Precio_lis", .type = 'N', .width = 13, .decimals = 4,
       .initial = Decimal(0)},
      {.var = "a2282vighf", .column = "VigHFMai", .type = 'D', .kept = true},
  };
  return attrs;
}

namespace {

// The list level reads only the list it was opened for.
const StatementDef& list_navigation() {
  return qv_trn_statement(
      "T034411",
      "SELECT Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso, DesListAso, ListaDFePr, ListaHFePr, "
      "ListaDFeBl, ListaHFeBl FROM LISTA WHERE Cod_lista = ? ORDER BY Cod_lista",
      tnewpri_list_attrs(),
      {"a543cod_li", "a535des_li", "a65cod_mon", "a536listat", "a537codlis", "a538deslis", "a539listad",
       "a540listah", "a541listad", "a542listah"},
      {"a543cod_li"}, 10);
}

QVTrnDefinition list_screen(CT344* self, long list) {
  QVTrnDefinition d{
      .object = 344,
      .module = "TNEWPRI",
      .program_name = "TNewPri",
      .caption = "Precios Parametrizada",
      .level = 62,
      .table = "LISTA",
      .width = 620,
      .height = 470,
      .attrs = tnewpri_list_attrs(),
      .ids = {.lock_read = "T03449", .existence = "T034429", .insert = "T034412", .update = "T034413",
              .remove = "T034414"},
      .looked_up = {{.var = "a70simbolo", .width = 5, .initial = std::string()}},
      .fields = {
          {.control = "CT344A543", .var = "a543cod_li", .label = "Lista", .left = 90, .top = 100, .width = 60},
          // Shown only: a list created here gets currency 0, which the
          // price conversion reads as the dollar.
          {.control = "CT344A65", .var = "a65cod_mon", .label = "Moneda", .left = 400, .top = 100, .width = 30,
           .lookup = {.id = "T034410", .sql = "SELECT Simbolo_mo FROM MONEDA WHERE Cod_moneda = ?",
                      .shows = {"a70simbolo"}},
           .output = true},
          {.control = "CT344A70", .var = "a70simbolo", .left = 435, .top = 100, .width = 60, .output = true},
          {.control = "CT344A535", .var = "a535des_li", .left = 160, .top = 100, .width = 110, .upper = true},
      },
      .title_control = "CT344V19",
      .user_panel = {.user_code = "CT344V21", .branch_code = "CT344V20", .user_name = "CT344V22",
                     .workstation = "CT344V23", .branch_name = "CT344V24", .date = "CT344V27"},
      .program_control = "CT344V26",
      .navigation = &list_navigation(),
      // The tables that name a list, examined in this order before a delete.
      .checks = {
          {"T034423", "SELECT PrPrProd, PrPrTipo, PrPrInicio, PrPrMatP FROM PRMP WHERE PrPrMPList = ?",
           " Materia Prima "},
          {"T034424", "SELECT Nro_deudor FROM DEUDOR WHERE Cod_lista = ?", " Deudor "},
          {"T034425", "SELECT Cod_lista, Cod_prod FROM PRODPR WHERE Cod_lista = ?", " Producto en Lista "},
      },
  };
  // The screen keeps only the list it was opened for.
  d.held_key = Decimal(list);
  // Every read of the stored list hands its currency back; a list held
  // elsewhere was never read, so the value passed in stays.
  d.key_rule = [self](QVTransaction& t) {
    if (t.qv_mode == "UPD") self->av17mon_li = qv_long(t.attr("a65cod_mon"));
    return true;
  };
  d.after_write = [self](QVTransaction&, const std::string&) { self->ov18precio = self->av18precio; };
  // A deleted list leaves the level empty: its currency is then 0.
  d.after_trn = [self](QVTransaction&, const std::string& mode) {
    if (mode == "DLT") {
      self->av17mon_li = 0;
      self->ov18precio = self->av18precio;
    }
  };
  return d;
}

}  // namespace

CT344::CT344(long list, const Decimal& product, const Date& date, long list_currency, const Decimal& price)
    : QVTransaction(list_screen(this, list)),
      a543cod_li(list),
      av15prod(product),
      av16fech(date),
      av17mon_li(list_currency),
      av18precio(price),
      ov18precio(Decimal(0)) {}

void CT344::reload_list() {
  key_field->SetFocus();
  if (!CanExitRec(definition().level, k_trn_discard_text, false)) return;
  if (MV(5) != 0) return;
  MV(6);
  SaveMode("UPD", "");
  if (definition().on_load) definition().on_load(*this);
  av17mon_li = qv_long(attr("a65cod_mon"));
  ShowRecord();
}

void CT344::DoFirst() {
  if (qv_curr_level != definition().level) return QVTransaction::DoFirst();
  reload_list();
}

void CT344::DoLast() {
  if (qv_curr_level != definition().level) return QVTransaction::DoLast();
  reload_list();
}

void CT344::DoNext() {
  if (qv_curr_level != definition().level) return QVTransaction::DoNext();
  key_field->SetFocus();
}

void CT344::DoPrevious() {
  if (qv_curr_level != definition().level) return QVTransaction::DoPrevious();
  key_field->SetFocus();
}

bool tnewpri_permitted() {
  int permitted = 0;
  ptienepermiso(tnewpri_right_menu(), tnewpri_right_option(), permitted);
  if (permitted == 1) return true;
  qv_errmw(k_tnewpri_no_right_text);
  return false;
}

void tnewpri(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price) {
  if (!tnewpri_permitted()) return;
  CT344 screen(list, product, date, list_currency, price);
  qv_run_modal(screen);
  list = screen.a543cod_li;
  product = screen.av15prod;
  date = screen.av16fech;
  list_currency = screen.av17mon_li;
  price = screen.av18precio;
}

}  // namespace brevant
