// tprecpa: the prices screen, declared on the transaction pattern with a
// key of two columns (the fixed product, the list typed) and the grid of
// dated prices.
#include "screens/products/prices/tprecpa.h"

#include <vector>

#include "runtime/forms/model/qvapp.h"
#include "daemon/session/session.h"
#include "pricing/pricing.h"
#include "pricing/screen/wselprec.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

const char* const k_module = "TPRECPA";

const QVTrnAttr k_product{.var = "a333cod_pr", .column = "Cod_prod", .type = 'N', .width = 15, .initial = Decimal(0)};
const QVTrnAttr k_list{.var = "a543cod_li", .column = "Cod_lista", .type = 'N', .width = 6, .initial = Decimal(0)};

const StatementDef T04084 = {"T04084", "SELECT Des_lista, ListaTipo, Cod_moneda FROM LISTA WHERE Cod_lista = ? ",
                             {b_char(10), b_char(1), b_short(2)}, {b_long(6)}};
const StatementDef T04085 = {"T04085", "SELECT Simbolo_mo FROM MONEDA WHERE Cod_moneda = ? ", {b_char(5)},
                             {b_short(2)}};
const StatementDef T04086 = {"T04086", "SELECT Des_prod, ProdFactor, ProdMargen FROM PRODUC WHERE Cod_prod = ? ",
                             {b_char(40), b_dec(9, 3), b_dec(6, 2)}, {b_dec(15, 0)}};
const StatementDef T04087 = {"T04087", "SELECT Cod_iva AS Pcod_iva FROM IVAS WHERE Cod_iva = ? ", {b_short(3)},
                             {b_short(3)}};
const StatementDef T04088 = {"T04088", "SELECT Cod_rubro AS ListRubr FROM IMPUTA WHERE Cod_imputa = ? ", {b_long(9)},
                             {b_dec(8, 3)}};
const StatementDef T04089 = {"T04089", "SELECT Nom_rubro AS ListNRub FROM RUBROS WHERE Cod_rubro = ? ", {b_char(30)},
                             {b_long(9)}};
// The dated prices of the product in the list, oldest first, for its removal.
const StatementDef T040818 = {
    "T040818",
    "SELECT Cod_lista, Cod_prod, Fecha_prec FROM FECHAP WHERE Cod_lista = ? AND Cod_prod = ? "
    "ORDER BY Cod_lista, Cod_prod, Fecha_prec ",
    {b_long(6), b_dec(15, 0), b_date()},
    {b_long(6), b_dec(15, 0)},
    10};
// A new dated price, valid until no date.
const StatementDef T040814 = {
    "T040814",
    "INSERT INTO FECHAP (Cod_prod, Cod_lista, Fecha_prec, Precio_lis, VigHFMai) VALUES (?, ?, ?, ?, DATETIME( "
    "0001-01-01) YEAR TO DAY)",
    {},
    {b_dec(15, 0), b_long(6), b_date(), b_dec(13, 4)}};

long list_of(QVTransaction& t) { return qv_long(t.attr("a543cod_li")); }
Decimal product_of(QVTransaction& t) { return t.number("a333cod_pr"); }

// A read of one row into the screen's values; false when no row answers.
bool read_one(const StatementDef& def, const std::function<void(Statement&)>& set,
              const std::function<void(Statement&)>& take) {
  Statement s(def, k_module, 0);
  set(s);
  bool found = s.fetch_first() == k_qv_ok;
  if (found) take(s);
  s.closable();
  return found;
}

// The price activation of the product in the list shown, a step of the
// screen's own: a statement of it or its commit the database refuses (a
// rule of its own, a full disk, a row or the database held past the lock
// wait) keeps the screen as typed, nothing of the unit stored, said once
// and asked about at the next way out, where the activation would end the
// program. False then.
bool activate_prices(QVTransaction& t) {
  return qv_trn_own_step(t, [&t] { pfixpriz(list_of(t), product_of(t)); });
}

// One of the list removal's own deletes, refused by the database as a
// commit is (said once, the list kept as typed, asked about at the next way
// out). True when the row went (or was gone already).
bool delete_own(QVTransaction& t, Statement& s) {
  int r;
  {
    QVWriteRefusals returned;
    r = s.execute();
  }
  if (r != k_qv_ok && r != k_qv_no_data) t.CommitRefused(r);
  s.closable();
  return r == k_qv_ok || r == k_qv_no_data;
}

const char* const k_shown[] = {"CT408A347",  "CT408A535",  "CT408A65",  "CT408A70",
                               "CT408A2375", "CT408A2376", "CT408A2377"};

// The product, the list with its currency and the sales imputation with
// its account, read for the record on screen (names in capitals). `report`: the list's checks,
// in their order, each refusal with its message; otherwise what is found is
// shown and nothing refuses.
bool list_chain(QVTransaction& t, bool report) {
  auto refuse = [&](const std::string& message) {
    for (const char* c : k_shown) t.ShowField(c);
    if (report) qv_errmw(message);
    return !report;
  };
  if (!read_one(T04086, [&](Statement& s) { s.set(1, product_of(t)); },
                [&](Statement& s) {
                  t.attr("a347des_pr") = qv_upper(qv_rtrim(s.s(1)));
                  t.attr("a960prodma") = s.d(3);
                }) &&
      !refuse("No existe \"Producto\".."))
    return false;
  bool imputation = read_one(T04088, [&](Statement& s) { s.set(1, t.number("a2375lista")); },
                             [&](Statement& s) { t.attr("a2376listr") = Decimal(s.i(1)); });
  if (!imputation) t.attr("a2376listr") = Decimal(0);
  if (!imputation && !refuse("No existe \"ListaImpu\"..")) return false;
  bool account = read_one(T04089, [&](Statement& s) { s.set(1, qv_long(t.attr("a2376listr"))); },
                          [&](Statement& s) { t.attr("a2377listn") = qv_upper(qv_rtrim(s.s(1))); });
  if (!account) t.attr("a2377listn") = std::string();
  if (!account && !refuse("No existe \"ListaImpu\"..")) return false;
  if (report && t.number("a2375lista") == Decimal(0) && !refuse(k_prices_insert_elsewhere_text)) return false;
  if (!read_one(T04087, [&](Statement& s) { s.set(1, qv_long(t.attr("a926pcod_i"))); }, [](Statement&) {}) &&
      !refuse("No existe \"pcodiva\".."))
    return false;
  bool list = read_one(T04084, [&](Statement& s) { s.set(1, list_of(t)); },
                       [&](Statement& s) {
                         t.attr("a535des_li") = qv_upper(qv_rtrim(s.s(1)));
                         t.attr("a536listat") = s.s(2);
                         t.attr("a65cod_mon") = Decimal(s.i(3));
                       });
  if (!list) {
    t.attr("a535des_li") = std::string();
    t.attr("a536listat") = std::string(" ");
    t.attr("a65cod_mon") = Decimal(0);
  }
  if (!list && !refuse("No existe \"Lista de Precios\"..")) return false;
  if (report && t.text("a536listat") == "C" && !refuse(k_prices_supplier_text)) return false;
  bool currency = read_one(T04085, [&](Statement& s) { s.set(1, qv_long(t.attr("a65cod_mon"))); },
                           [&](Statement& s) { t.attr("a70simbolo") = qv_rtrim(s.s(1)); });
  if (!currency) t.attr("a70simbolo") = std::string();
  if (!currency && !refuse("No existe \"Moneda\"..")) return false;
  for (const char* c : k_shown) t.ShowField(c);
  return true;
}

QVTrnGridDefinition dated_prices_grid(CT408* self) {
  return {
      .control = "CT408S36",
      .level = 244,
      .table = "FECHAP",
      .attrs = {k_product, k_list,
                {.var = "a1536fecha", .column = "Fecha_prec", .type = 'D', .width = 8, .initial = Date()},
                {.var = "a2280preci", .column = "Precio_lis", .type = 'N', .width = 13, .decimals = 4,
                 .initial = Decimal(0)}},
      .key_columns = 1,
      .ids = {.query = "T040817", .lock_read = "T04082", .existence = "T040819", .update = "T040815", .remove = "T040816",
              .query_rows = 10},
      .columns = {
          // The date as the row's key: the price as stored is the one a
          // changed price is compared with.
          {.var = "a1536fecha", .caption = " Vigencia ", .width = 110,
           .rule =
               [self](CQvSubTrn& g) {
                 self->o2280preci = g.number("a2280preci");
                 return true;
               }},
          // A changed price above 0 is compared with the product's cost and
          // margin; the check only warns.
          {.var = "a2280preci", .caption = " Precio ", .width = 140,
           .rule =
               [self](CQvSubTrn& g) {
                 Decimal price = g.number("a2280preci");
                 Decimal margin = self->number("a960prodma");
                 if (margin > Decimal(0) && price > Decimal(0) && price != self->o2280preci)
                   pctrpvpc(list_of(*self), product_of(*self), self->text("a347des_pr"), price, margin);
                 return true;
               }, .help_topic = 329960},
      },
      .left = 12,
      .top = 250,
      .width = 300,
      .height = 17 * 8,
      .insert = &T040814,
      // A price typed with a minus sign includes VAT: it is stored net at
      // the rate in force on the row's own date.
      .after_confirm =
          [self](CQvSubTrn& g) {
            Decimal price = g.number("a2280preci");
            if (price < Decimal(0)) {
              Date date = std::get_if<Date>(&g.attr("a1536fecha")) ? std::get<Date>(g.attr("a1536fecha")) : Date();
              pcalciva(price, qv_long(self->attr("a926pcod_i")), date);
              g.attr("a2280preci") = price.round(4);
              g.SaveTemp();
            }
            return true;
          },
      // Each written or deleted dated price makes the price in force anew,
      // which commits.
      .after_write =
          [self](CQvSubTrn& g, Mode) {
            if (activate_prices(*self)) self->o2280preci = g.number("a2280preci");
          },
  };
}

QVTrnDefinition prices_screen(CT408* self, const Decimal& code) {
  auto output = [](const char* control, const char* var, const char* label, int left, int top, int width) {
    return QVTrnField{.control = control, .var = var, .label = label, .left = left, .top = top, .width = width,
                      .upper = true, .output = true};
  };
  QVTrnDefinition d{
      .object = 408,
      .module = k_module,
      .program_name = "TPrecPa",
      .caption = "Precios de un Producto",
      .level = 94,
      .table = "PRODPR",
      .width = 700,
      .height = 430,
      .attrs = {k_product, k_list,
                // The price in force is the price activation's: written back
                // never.
                {.var = "a928precio", .column = "Precio_vig", .type = 'N', .width = 13, .decimals = 4,
                 .initial = Decimal(0), .kept = true},
                {.var = "a929vigfec", .column = "VigFecha", .type = 'D', .width = 8, .initial = Date(), .kept = true},
                {.var = "a567codcap", .column = "CodCaPro", .type = 'N', .width = 3, .initial = Decimal(0)},
                {.var = "a926pcod_i", .column = "Pcod_iva", .type = 'N', .width = 3, .initial = Decimal(0)},
                {.var = "a2375lista", .column = "Lista_impu", .type = 'N', .width = 8, .decimals = 3,
                 .initial = Decimal(0)}},
      .key_columns = 2,
      .ids = {.lock_read = "T04083", .navigation = "T040810", .existence = "T040820", .update = "T040812",
              .remove = "T040813"},
      .looked_up = {{.var = "a347des_pr", .width = 40, .initial = std::string()},
                    {.var = "a960prodma", .type = 'N', .width = 6, .decimals = 2, .initial = Decimal(0)},
                    {.var = "a535des_li", .width = 10, .initial = std::string()},
                    {.var = "a536listat", .width = 1, .initial = std::string(" ")},
                    {.var = "a65cod_mon", .type = 'N', .width = 2, .initial = Decimal(0)},
                    {.var = "a70simbolo", .width = 5, .initial = std::string()},
                    {.var = "a2376listr", .type = 'N', .width = 9, .initial = Decimal(0)},
                    {.var = "a2377listn", .width = 30, .initial = std::string()}},
      .fields = {{.control = "CT408A543", .var = "a543cod_li", .label = "Lista", .left = 130, .top = 108,
                  .width = 80,
                  .prompt = qv_list_prompt(wselprec)},
                 output("CT408A333", "a333cod_pr", "Producto", 130, 80, 130),
                 output("CT408A347", "a347des_pr", "", 270, 80, 300),
                 output("CT408A535", "a535des_li", "", 220, 108, 110),
                 output("CT408A65", "a65cod_mon", "Moneda", 130, 136, 40),
                 output("CT408A70", "a70simbolo", "", 180, 136, 60),
                 output("CT408A2375", "a2375lista", "Imputación Ventas", 130, 164, 90),
                 output("CT408A2376", "a2376listr", "", 230, 164, 110),
                 output("CT408A2377", "a2377listn", "", 350, 164, 220)},
      .title_control = "CT408V16",
      .user_panel = {.user_code = "CT408V18", .branch_code = "CT408V17", .user_name = "CT408V19",
                     .workstation = "CT408V20", .branch_name = "CT408V21", .date = "CT408V25"},
      .program_control = "CT408V24",
      .held_key = QVValue(code),
      .key_rule = [](QVTransaction& t) { return list_chain(t, true); },
      // A record shown by a move shows its names, refusing nothing.
      .on_load = [](QVTransaction& t) { list_chain(t, false); },
      // The product never enters a list here.
      .after_confirm = [](QVTransaction& t) { return t.qv_mode == Mode::update; },
      .grids = {dated_prices_grid(self)},
  };
  return d;
}

}  // namespace

CT408::CT408(const Decimal& code) : QVTransaction(prices_screen(this, code)), av_code(code) {
  prices = grids.front();
}

void CT408::StartEvent() {
  QVTransaction::StartEvent();
  av22kpermi = 0;
  ptienepermiso(1120, 6, av22kpermi);
  // Without the right nothing is deleted here, by any way.
  if (av22kpermi == 0) {
    delete_button->Enabled = false;
    delete_button->changed();
  }
}

void CT408::LoadMenuBar() {
  QVTransaction::LoadMenuBar();
  if (av22kpermi != 0) return;
  AppMenuBar& bar = QVApplication::get().menubar;
  auto popup = bar.popups.find("_mp1");
  if (popup == bar.popups.end()) return;
  for (AppMenuBar::Item& item : popup->second.items)
    if (item.exec == "DoDelete") item.enabled = false;
  bar.notify();
}

void CT408::Activate() {
  bool first = qv_init_activate;
  QVTransaction::Activate();
  // A product in no list still shows its name.
  if (first && !released && qv_mode == Mode::insert) list_chain(*this, false);
}

void CT408::DoDelete() {
  if (av22kpermi == 0 || released) return;
  if (current_grid()) {
    QVTransaction::DoDelete();
    return;
  }
  DeleteFromList();
  if (!released) key_field->SetFocus();
}

void CT408::DeleteFromList() {
  if (qv_mode == Mode::insert) return;
  const long list = list_of(*this);
  const Decimal product = product_of(*this);
  SaveMode(Mode::remove);
  Statement lock(*definition().lock_read, k_module, 0);
  bind_header_key(lock, 1);
  int r = lock.fetch_first();
  lock.closable();
  if (r != k_qv_ok) {
    SaveMode(Mode::update);
    qv_errmw(r == k_qv_locked ? k_trn_locked_text : k_trn_not_found_text);
    return;
  }
  note_lock();
  bool yes = false;
  qv_confw(k_prices_delete_question, yes);
  if (!yes) {
    SaveMode(Mode::update);
    return;
  }
  // Every dated price is listed before the first goes: each removal's price
  // activation commits, which would end the listing's cursor.
  std::vector<Date> dates;
  Statement listed(T040818, k_module, 0);
  listed.set(1, list).set(2, product);
  for (int f = listed.fetch_first(); f == k_qv_ok; f = listed.fetch_next()) dates.push_back(listed.date(3));
  listed.closable();
  for (const Date& date : dates) {
    // A dated price held elsewhere may be waited for, or the removal given
    // up with what went so far consistent.
    for (;;) {
      Statement held(*prices->definition().lock_read, k_module, 0);
      held.set(1, product).set(2, list).set(3, date);
      r = held.fetch_first();
      held.closable();
      if (r != k_qv_locked) break;
      Answer a = op().message_box("FECHAP   reservado por otro", active_window_title(), Icon::Exclamation,
                                  Buttons::RetryCancel, Answer::Retry);
      if (a != Answer::Retry) {
        qv_errmw(k_prices_given_up_text);
        SaveMode(Mode::update);
        if (MV(Move::from_key) == 0) {
          take_found();
          ShowMoved();
        }
        return;
      }
    }
    if (r == k_qv_ok) {
      Statement gone(*prices->definition().remove, k_module, 0);
      gone.set(1, product).set(2, list).set(3, date);
      if (!delete_own(*this, gone)) {
        SaveMode(Mode::update);
        return;
      }
    }
    // Refused at its commit (said): the removal stops, the list keeping
    // the prices that remain.
    if (!activate_prices(*this)) {
      SaveMode(Mode::update);
      return;
    }
  }
  Statement remove(*definition().remove, k_module, 0);
  bind_header_key(remove, 1);
  if (!delete_own(*this, remove) || !CommitWritten(Mode::remove)) {
    SaveMode(Mode::update);
    return;
  }
  // The next list of the product, or none.
  if (MV(Move::from_key) == 0) {
    take_found();
    ShowMoved();
  } else {
    new_record(Decimal(0));
    SetMode(ModeFrom::end, true);
    list_chain(*this, false);
    ShowRecord();
  }
}

void CT408::ShowMoved() {
  SaveMode(Mode::update);
  list_chain(*this, false);
  ShowRecord();
}

void tprecpa(Decimal& code) {
  Decimal entry = code;
  CT408 screen(entry);
  qv_run_modal(screen);
  code = screen.av_code;
}

void register_tprecpa() {
  // Opened on a product by the product screen (or "brevant tprecpa 1001"):
  // the main menu has no product to give it.
  qv_register_module({.name = "tprecpa",
                      .title = "Precios de un Producto",
                      .run = qv_key_runner(tprecpa),
                      .key_type = 'N',
                      .key_width = 15,
                      .key_name = "Producto",
                      .in_menu = false});
}

}  // namespace brevant
