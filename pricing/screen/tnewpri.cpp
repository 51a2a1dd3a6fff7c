// tnewpri: the price-list screen, declared on the transaction pattern.
#include "pricing/screen/tnewpri.h"

#include "daemon/session/session.h"
#include "pricing/pricing.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "screens/accounts/wselimpu.h"
#include "screens/accounts/wseliva.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"

namespace brevant {

// One transaction screen is built here from tables of data: a list level over LISTA, a product
// level over PRODPR inside it, and a grid of dated prices over FECHAP inside that. tnewpri is the
// way in: it asks for the right, runs a CT344 modal, then copies the screen's members back into
// the caller's references. The levels share state through that CT344, whose pointer their
// callbacks capture. A dated price inserted for the caller's date sets av18precio, which becomes
// the caller's price, and each read of the stored list refreshes the currency handed back.
int tnewpri_right_menu() { return static_cast<int>(setting_number("BREVANT_TNEWPRI_RIGHT_MENU", 1120)); }
int tnewpri_right_option() { return static_cast<int>(setting_number("BREVANT_TNEWPRI_RIGHT_OPTION", 1)); }

// The entries marked kept are the ones an update leaves alone, so a list that gained its type,
// associated list or dates elsewhere does not lose them when its description is changed here.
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

// The price unit starts at 0, which the field's own rule refuses, so a product new to the list
// needs a unit typed in. The list code leads as the parent's key; key_columns in product_level
// counts only the product code that follows it.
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

// The first three entries are the full key of a dated price. The product level's cascade passes 3
// to its select and delete builders, so a column placed ahead of Fecha_prec would change which
// rows a product's deletion reads and removes.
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

// The quotient is rounded to 4 decimals, the same number the price columns carry: 90 for 2 units
// gives 45, and 100 for 3 units gives 33.3333. The early return also keeps a unit of 0 away from
// the division.
Decimal tnewpri_unit_price(const Decimal& price, const Decimal& unit) {
  if (unit <= Decimal(0)) return price;
  return (price / unit).round(4);
}

namespace {

// The list level reads only the list it was opened for.
const StatementDef& list_navigation() {
  // The variable names after the attributes pair by position with the selected columns, so both
  // lists must change together. The screen definition keeps the address of this statement, so what
  // is returned has to outlive the screen.
  return qv_trn_statement(
      "T034411",
      "SELECT Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso, DesListAso, ListaDFePr, ListaHFePr, "
      "ListaDFeBl, ListaHFeBl FROM LISTA WHERE Cod_lista = ? ORDER BY Cod_lista",
      tnewpri_list_attrs(),
      {"a543cod_li", "a535des_li", "a65cod_mon", "a536listat", "a537codlis", "a538deslis", "a539listad",
       "a540listah", "a541listad", "a542listah"},
      {"a543cod_li"}, 10);
}

// The related records the product level shows or checks.
const StatementDef T03444 = {"T03444", "SELECT Des_prod FROM PRODUC WHERE Cod_prod = ?", {b_char(40)}, {b_dec(15, 0)}};
// The code is bound as a short here and in T03446, while product, imputation and account codes are
// bound as decimals; related chooses how to set its parameter from this declaration.
const StatementDef T03445 = {"T03445", "SELECT Des_imesi FROM IMESI WHERE Cod_imesi = ?", {b_char(30)}, {b_short(3)}};
const StatementDef T03446 = {"T03446", "SELECT Des_res_iv FROM IVAS WHERE Cod_iva = ?", {b_char(10)}, {b_short(3)}};
// First half of a two-step lookup: an imputation code, which has three decimals as in 1.001, gives
// an account number, and T03448 turns that number into the account's name.
const StatementDef T03447 = {"T03447", "SELECT Cod_rubro FROM IMPUTA WHERE Cod_imputa = ?", {b_dec(9, 0)},
                             {b_dec(8, 3)}};
const StatementDef T03448 = {"T03448", "SELECT Nom_rubro FROM RUBROS WHERE Cod_rubro = ?", {b_char(30)},
                             {b_dec(9, 0)}};

// The first column of the related row, or nothing when there is none.
std::optional<QVValue> related(const StatementDef& def, const QVValue& value) {
  // Works for each of the five lookups above because it reads the parameter and column types from
  // the definition instead of being told them.
  Statement s(def, "TNEWPRI", 0);
  if (const auto* d = std::get_if<Decimal>(&value)) {
    // A 15-digit product code goes in as the Decimal it is; a tax or IMESI code declared short is
    // converted to an integer first.
    if (def.params.front().type == BindType::Decimal) s.set(1, *d);
    else s.set(1, static_cast<long>(d->to_integer()));
  }
  int r = s.fetch_first();
  std::optional<QVValue> out;
  // Any result other than k_qv_ok leaves the return value empty, so callers treat every such
  // outcome as a record that does not exist.
  if (r == k_qv_ok) {
    // Char columns lose their trailing padding. A numeric column comes back as a Decimal, which
    // lets imputation_names feed the account number straight into the next lookup.
    if (def.columns.front().type == BindType::Char) out = qv_rtrim(s.s(1));
    else out = s.d(1);
  }
  s.closable();
  return out;
}

// A failed lookup names its record: No existe "Producto"..
void missing(const char* record) { qv_errmw(std::string("No existe \"") + record + "\".."); }

// Stores the blank when the lookup found nothing, so the name of the record shown before does not
// linger. The blank must have the attribute's own type: an empty string for names, Decimal 0 for
// the account. A null control means the value has no field on the screen.
void show(QVTransaction& t, const char* var, const std::optional<QVValue>& value, QVValue blank,
          const char* control) {
  t.attr(var) = value ? *value : blank;
  if (control) t.ShowField(control);
}

// The product's name and the IMESI name; false (after the message) when
// `check` and one is missing.
bool product_names(QVTransaction& t, bool check) {
  // The name is shown before it is checked, so a code that does not exist clears the old name and
  // then gets its message. With check false the same steps only fill in names and the result is
  // true.
  auto name = related(T03444, t.attr("a333cod_pr"));
  show(t, "a347des_pr", name, std::string(), "CT344A347");
  if (check && !name) {
    missing("Producto");
    return false;
  }
  // Existence is tested first, so a negative code with no product row gets the missing-record
  // message and not the range one.
  if (check && !qv_check_range({.min = Decimal(0), .name = "Producto"}, t.number("a333cod_pr"))) return false;
  // No field on this level edits the IMESI code. A product new to the list therefore carries the
  // initial 0, and the check passes only if IMESI holds a row for code 0.
  auto imesi = related(T03445, t.attr("a1973cod_i"));
  show(t, "a1970des_i", imesi, std::string(), nullptr);
  if (check && !imesi) {
    missing("Imesi");
    return false;
  }
  return true;
}

// The imputation's account and the account's name.
bool imputation_names(QVTransaction& t, bool check) {
  // The name is looked up only when an account was found. Without one the account shows 0 and the
  // name is blank; when checking, a missing account and a missing name give the same message.
  auto account = related(T03447, t.attr("a2375lista"));
  show(t, "a2376listr", account, Decimal(0), "CT344A2376");
  auto name = account ? related(T03448, *account) : std::nullopt;
  show(t, "a2377listn", name, std::string(), "CT344A2377");
  if (check && (!account || !name)) {
    missing("ListaImpu");
    return false;
  }
  return true;
}

// Tax code 0 gets no special treatment: like any other code it needs a row in IVAS to pass the
// check.
bool tax_name(QVTransaction& t, bool check) {
  auto name = related(T03446, t.attr("a926pcod_i"));
  show(t, "a927pdes_i", name, std::string(), "CT344A927");
  if (check && !name) {
    missing("pcodiva");
    return false;
  }
  return true;
}

// The callbacks keep self as a plain pointer, so this definition must not be used after its CT344
// is gone. key_columns is 1 because the list and product codes come from the levels above and only
// the date belongs to the row.
QVTrnGridDefinition dated_prices(CT344* self) {
  QVTrnGridDefinition g{
      .control = "CT344S45",
      .level = 244,
      .table = "FECHAP",
      .attrs = tnewpri_dated_attrs(),
      .key_columns = 1,
      .ids = {.query = "T034422", .lock_read = "T03442", .existence = "T034427", .insert = "T034419", .update = "T034420",
              .remove = "T034421", .query_rows = 9},
      .columns = {
          {.var = "a1536fecha", .caption = " Vigencia ", .width = 110},
          // Typed negative, a price includes VAT: it is stored net.
          {.var = "a2280preci", .caption = " Precio ", .width = 130,
           .rule =
               [](CQvSubTrn& g) {
                 // pcalciva gets the product's tax code and the row's own date, and changes the
                 // price in place: at a rate of 22 percent, -122 becomes 100. The date column
                 // stands before the price, so it is filled by the time this runs. Zero and
                 // positive prices are left as typed, and the rule never refuses a value.
                 Decimal price = g.number("a2280preci");
                 if (price < Decimal(0)) {
                   pcalciva(price, qv_long(g.screen().attr("a926pcod_i")), std::get<Date>(g.attr("a1536fecha")));
                   g.attr("a2280preci") = price;
                 }
                 return true;
               }, .help_topic = 329960},
      },
      .left = 8,
      .top = 300,
      .width = 300,
      .height = 150,
  };
  // New dated prices are made only on the screen's date, whatever was typed.
  g.defaults = [self](CQvSubTrn& row) { row.attr("a1536fecha") = self->av16fech; };
  // Every change of a dated price makes the product's price in force again
  // (which commits); a new one on the screen's date is the caller's price.
  g.after_write = [self](CQvSubTrn& row, Mode mode) {
    QVTransaction& t = row.screen();
    // Only an insert counts: changing or deleting an existing row, even one for the caller's date,
    // leaves av18precio as it was. With a price unit of 2, a new price of 90 hands 45 to the
    // caller.
    if (mode == Mode::insert && std::get<Date>(row.attr("a1536fecha")) == self->av16fech)
      self->av18precio = tnewpri_unit_price(row.number("a2280preci"), t.number("a925upre_v"));
    // Runs after inserts, updates and deletes alike, since each of them can change which dated
    // price is the one in force.
    pfixpriz(self->a543cod_li, t.number("a333cod_pr"));
    // Copied after pfixpriz, so ov18precio takes the new value only once the activation has
    // returned.
    self->ov18precio = self->av18precio;
  };
  return g;
}

// The looked_up values are not columns of PRODPR. They are filled by the key rule, the field rules
// and on_load through the helper functions above, so a new related name needs a place in each path
// that can change its code.
QVTrnSubLevelDefinition product_level(CT344* self, const Decimal& product) {
  QVTrnSubLevelDefinition d{
      .level = 94,
      .table = "PRODPR",
      .attrs = tnewpri_product_attrs(),
      .key_columns = 1,
      .ids = {.lock_read = "T03443", .navigation = "T034415", .existence = "T034428", .insert = "T034416",
              .update = "T034417", .remove = "T034418"},
      .looked_up = {{.var = "a347des_pr", .width = 40, .initial = std::string()},
                    {.var = "a1970des_i", .width = 30, .initial = std::string()},
                    {.var = "a927pdes_i", .width = 10, .initial = std::string()},
                    {.var = "a2376listr", .type = 'N', .width = 9, .initial = Decimal(0)},
                    {.var = "a2377listn", .width = 30, .initial = std::string()}},
      .fields = {
          {.control = "CT344A333", .var = "a333cod_pr", .label = "Producto", .left = 150, .top = 150, .width = 140,
           .prompt =
               [](QVValue& code) { qv_pick("wselprod", code, "VEN"); }, .help_topic = 328013},
          {.control = "CT344A347", .var = "a347des_pr", .left = 300, .top = 150, .width = 300, .upper = true,
           .output = true, .help_topic = 328027},
          {.control = "CT344A2375", .var = "a2375lista", .label = "Imputación", .left = 150, .top = 180,
           .width = 80,
           .rule =
               [](QVTransaction& t) {
                 // The lookup comes first because it also refreshes the account and its name. The
                 // minimum of 1 then refuses a smaller code even when IMPUTA has it: 1.001 passes,
                 // 0.5 does not.
                 if (!imputation_names(t, true)) return false;
                 return qv_check_range({.min = Decimal(1), .name = "Lista imputacion"}, t.number("a2375lista"));
               },
           .prompt = qv_list_prompt(wselimpu), .help_topic = 330055},
          {.control = "CT344A2376", .var = "a2376listr", .left = 240, .top = 180, .width = 100, .output = true},
          {.control = "CT344A2377", .var = "a2377listn", .left = 350, .top = 180, .width = 250, .upper = true,
           .output = true},
          {.control = "CT344A926", .var = "a926pcod_i", .label = "Iva", .left = 150, .top = 210, .width = 40,
           .rule =
               [](QVTransaction& t) {
                 // Both tests must hold: the code needs a row in IVAS and must lie from 0 to 30,
                 // so a code of 31 is refused even if it is on file.
                 if (!tax_name(t, true)) return false;
                 return qv_check_range({.min = Decimal(0), .max = Decimal(30), .name = "Iva Ventas"},
                                       t.number("a926pcod_i"));
               },
           .prompt = qv_list_prompt(wseliva)},
          {.control = "CT344A927", .var = "a927pdes_i", .left = 200, .top = 210, .width = 100, .upper = true,
           .output = true},
          {.control = "CT344A925", .var = "a925upre_v", .label = "Unidad Precio Venta", .left = 150, .top = 240,
           .width = 110,
           .rule =
               [](QVTransaction& t) {
                 // Keeps units typed here at 1 or more, so the unit price is a true division for
                 // them; the guard in tnewpri_unit_price is for stored rows that never passed this
                 // rule.
                 return qv_check_range({.min = Decimal(1), .name = "Unidad de Precio"}, t.number("a925upre_v"));
               }, .help_topic = 328605},
          {.control = "CT344A1096", .var = "a1096proma", .label = "Habilita Promociones", .left = 150, .top = 270,
           .width = 30, .upper = true,
           .rule =
               [](QVTransaction& t) {
                 // The text is trimmed before the comparison, so a field left blank matches the
                 // empty entry and is accepted along with N and S.
                 return qv_check_range({.texts = {"", "N", "S"}, .name = "Habilita Promociones"},
                                       qv_trim(t.text("a1096proma")));
               }, .help_topic = 328776},
      },
      .write_control = "CT344V30",
      .delete_question = "Eliminar toda la información en Producto en Lista ?",
      // A product's dated prices go with it, oldest first.
      .cascades = {{.table = "FECHAP",
                    .rows = &qv_trn_statement(
                        "T034426",
                        "SELECT Cod_lista, Cod_prod, Fecha_prec FROM FECHAP WHERE Cod_lista = ? AND Cod_prod = ? "
                        "ORDER BY Cod_lista, Cod_prod, Fecha_prec",
                        tnewpri_dated_attrs(), {"a543cod_li", "a333cod_pr", "a1536fecha"},
                        {"a543cod_li", "a333cod_pr"}, 10),
                    .lock_read = &qv_trn_select("T03442", "FECHAP", tnewpri_dated_attrs(), 3, true),
                    .remove = &qv_trn_delete("T034421", "FECHAP", tnewpri_dated_attrs(), 3)}},
      .key_rule = [](QVTransaction& t) { return product_names(t, true); },
      .on_load =
          [](QVTransaction& t) {
            // Loading passes check as false: a stored product whose tax code, imputation or IMESI
            // record has since disappeared still opens, with blank names, and no message is raised
            // until a rule checks it.
            product_names(t, false);
            imputation_names(t, false);
            tax_name(t, false);
          },
  };
  // A product given by the caller is the only one the level shows.
  if (product != Decimal(0)) d.held_key = std::vector<QVValue>{product};
  // A product can be written without touching a dated price, in which case the grid's callback
  // does not run; this one keeps ov18precio up to date for that path.
  d.after_write = [self](QVTransaction&, Mode) { self->ov18precio = self->av18precio; };
  d.grids.push_back(dated_prices(self));
  return d;
}

// A product of 0 means the caller named none, and product_level then leaves its key free. The list
// code, in contrast, is held whatever its value.
QVTrnDefinition list_screen(CT344* self, long list, const Decimal& product) {
  QVTrnDefinition d{
      .object = 344,
      .module = "TNEWPRI",
      .program_name = "TNewPri",
      .caption = "Precios Parametrizada",
      .level = 62,
      .table = "LISTA",
      .width = 760,
      .height = 500,
      .attrs = tnewpri_list_attrs(),
      .ids = {.lock_read = "T03449", .existence = "T034429", .insert = "T034412", .update = "T034413",
              .remove = "T034414"},
      .looked_up = {{.var = "a70simbolo", .width = 5, .initial = std::string()}},
      .fields = {
          {.control = "CT344A543", .var = "a543cod_li", .label = "Lista", .left = 90, .top = 100, .width = 60,
           .help_topic = 328223},
          // Shown only: a list created here gets currency 0, which the
          // price conversion reads as the dollar.
          {.control = "CT344A65", .var = "a65cod_mon", .label = "Moneda", .left = 400, .top = 100, .width = 30,
           .lookup = {.id = "T034410", .sql = "SELECT Simbolo_mo FROM MONEDA WHERE Cod_moneda = ?",
                      .shows = {"a70simbolo"}},
           .output = true, .help_topic = 327745},
          {.control = "CT344A70", .var = "a70simbolo", .left = 435, .top = 100, .width = 60, .output = true,
           .help_topic = 327750},
          {.control = "CT344A535", .var = "a535des_li", .left = 160, .top = 100, .width = 110, .upper = true,
           .help_topic = 328215},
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
  d.sublevels.push_back(product_level(self, product));
  // Every read of the stored list hands its currency back; a list held
  // elsewhere was never read, so the value passed in stays.
  d.key_rule = [self](QVTransaction& t) {
    // For a code that has no stored row the mode is not update, so the currency the caller passed
    // is kept. The rule never refuses a key.
    if (t.qv_mode == Mode::update) self->av17mon_li = qv_long(t.attr("a65cod_mon"));
    return true;
  };
  d.after_write = [self](QVTransaction&, Mode) { self->ov18precio = self->av18precio; };
  // A deleted list leaves the level empty: its currency is then 0.
  d.after_trn = [self](QVTransaction&, Mode mode) {
    // Other modes pass through untouched. The price copy is repeated here so that ov18precio
    // follows the deletion of a list as it follows a write.
    if (mode == Mode::remove) {
      self->av17mon_li = 0;
      self->ov18precio = self->av18precio;
    }
  };
  return d;
}

}  // namespace

// list_screen receives this while the members are still unconstructed, so it and the builders it
// calls may store the pointer but must not read through it; list and product are passed as
// arguments for that. av18precio starts as the caller's price, so closing without a new dated
// price hands the same value back.
CT344::CT344(long list, const Decimal& product, const Date& date, long list_currency, const Decimal& price)
    : QVTransaction(list_screen(this, list, product)),
      a543cod_li(list),
      av15prod(product),
      av16fech(date),
      av17mon_li(list_currency),
      av18precio(price),
      ov18precio(Decimal(0)) {}

// Reads the held list again and redisplays it, for both First and Last, since with a single list
// they are the same record.
void CT344::reload_list() {
  key_field->SetFocus();
  // A refusal to leave the record ends the command before anything is read, so the operator's
  // unsaved entries stay on the screen.
  if (!CanExitRec(definition().level, k_trn_discard_text, false)) return;
  // A nonzero result means there is no record to take, so the mode and the currency are not set
  // from it.
  if (MV(Move::from_key) != 0) return;
  // The found record has to be taken before the lines below, which read its attributes; the
  // display comes last so that it shows the values they settled.
  take_found();
  SaveMode(Mode::update);
  // list_screen gives the list level no on_load, so the test is what lets this line pass without a
  // call.
  if (definition().on_load) definition().on_load(*this);
  // The same hand-over as in the list level's key rule, so a currency changed in LISTA since the
  // screen opened reaches the caller after a re-read.
  av17mon_li = qv_long(attr("a65cod_mon"));
  ShowRecord();
}

// First, Last, Next and Previous serve every level. When the cursor is in the products or another
// inner level, the base class handles them and only the list level is special.
void CT344::DoFirst() {
  if (qv_curr_level != definition().level) return QVTransaction::DoFirst();
  reload_list();
}

void CT344::DoLast() {
  if (qv_curr_level != definition().level) return QVTransaction::DoLast();
  reload_list();
}

// With one list held there is nothing to move to, so on the list level the focus returns to the
// key without a read and without a question about unsaved changes.
void CT344::DoNext() {
  if (qv_curr_level != definition().level) return QVTransaction::DoNext();
  key_field->SetFocus();
}

void CT344::DoPrevious() {
  if (qv_curr_level != definition().level) return QVTransaction::DoPrevious();
  key_field->SetFocus();
}

// The answer starts at 0 and only exactly 1 grants entry, so a call that leaves it unset ends in
// the refusal message.
bool tnewpri_permitted() {
  int permitted = 0;
  ptienepermiso(tnewpri_right_menu(), tnewpri_right_option(), permitted);
  if (permitted == 1) return true;
  qv_errmw(k_tnewpri_no_right_text);
  return false;
}

// The parameters match PriceListScreen, so this function can be installed directly as the screen
// the missing-price prompt opens. The right is asked before the screen is built, which is why a
// refusal leaves all five references untouched.
void tnewpri(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price) {
  if (!tnewpri_permitted()) return;
  CT344 screen(list, product, date, list_currency, price);
  qv_run_modal(screen);
  // The screen worked on its own copies, so the caller's variables change only here, after it has
  // closed. Nothing above assigns the list, product or date members once constructed, so those
  // three return as passed; the currency and the price are the ones that can differ.
  list = screen.a543cod_li;
  product = screen.av15prod;
  date = screen.av16fech;
  list_currency = screen.av17mon_li;
  price = screen.av18precio;
}

}  // namespace brevant
