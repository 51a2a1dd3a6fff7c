// wnewpriz and wingpriz: the price lookup's missing-price prompt and its
// one-off price entry.
#include "pricing/screen/price_dialogs.h"

#include <cstdio>

#include "pricing/pricing.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Puts two modal dialogs behind the price lookup's missing-price callback. The lookup calls
// wnewpriz_dialog, which runs CW888; its Confirm either opens the price-list screen held by
// price_list_screen or goes through wingpriz to CW678 for a price used once. Both dialogs work on
// copies of their arguments, so the wrapper functions decide what reaches the caller:
// wnewpriz_dialog copies all six values back, wingpriz only a confirmed price.
const StatementDef W08882 = {"W08882", "SELECT Cod_prod, Des_prod FROM PRODUC WHERE Cod_prod = ? ORDER BY Cod_prod",
                             {b_dec(15, 0), b_char(40)}, {b_dec(15, 0)}};
const StatementDef W06782 = {"W06782",
                             "SELECT Cod_moneda, Nom_moneda FROM MONEDA WHERE Cod_moneda = ? ORDER BY Cod_moneda",
                             {b_short(2), b_char(15)}, {b_short(2)}};
// The inner joins return a row only when the product is on the list, its tax code exists in IVAS
// and the list's currency is the one asked for.
const StatementDef W06783 = {
    "W06783",
    "SELECT LISTA.Cod_moneda, PRODPR.Cod_prod, PRODPR.Cod_lista, PRODPR.Pcod_iva, IVAS.Des_res_iv FROM PRODPR "
    "INNER JOIN LISTA ON LISTA.Cod_lista = PRODPR.Cod_lista INNER JOIN IVAS ON IVAS.Cod_iva = PRODPR.Pcod_iva "
    "WHERE PRODPR.Cod_lista = ? AND PRODPR.Cod_prod = ? AND LISTA.Cod_moneda = ? "
    "ORDER BY PRODPR.Cod_lista, PRODPR.Cod_prod",
    {b_short(2), b_dec(15, 0), b_long(6), b_short(3), b_char(10)},
    {b_long(6), b_dec(15, 0), b_short(2)}};

// Returns a reference to one shared function object, built on first use, so the setter and
// open_price_list see the same value. It is empty until set_price_list_screen is called.
PriceListScreen& price_list_screen() {
  static PriceListScreen screen;
  return screen;
}

// The price date as the prompt shows it, with a four-digit year.
std::string long_date(const Date& date) {
  // The blank mask has the same ten characters as a real date: March 15, 2026 gives "15/03/2026".
  if (date.empty()) return "  /  /    ";
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
  return text;
}

void open_price_list(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price) {
  // With no screen registered this does nothing, and the arguments come back unchanged.
  if (price_list_screen()) price_list_screen()(list, product, date, list_currency, price);
}

}  // namespace

void set_price_list_screen(PriceListScreen screen) { price_list_screen() = std::move(screen); }

// The prompt.

CW888::CW888(long list_code, const Decimal& product_code, const Date& price_date, long currency,
             const Decimal& entry_price, long wanted)
    : PriceDialog(888, "Prompt para altas de Precios", "WNewPriz", "ewPri", "v22"),
      list(list_code),
      list_currency(currency),
      wanted_currency(wanted),
      product(product_code),
      price(entry_price),
      date(price_date),
      description(40, ' ') {
  qvhelpcontextid = 263032;
  label("l1", "Atención", 20, 44, 200);
  label("l2", "No Existe Precio para", 20, 68, 200);
  label("l3", "Producto", 20, 95, 80);
  shown("a333", product, 100, 92, 130).HelpContextID = 328013;
  description_field = &shown("a347", description, 235, 92, 195);
  description_field->HelpContextID = 328027;
  label("l4", "en la Lista", 20, 123, 80);
  shown("a543", Decimal(list), 100, 120, 60).HelpContextID = 328223;
  label("l5", "a la Fecha", 170, 123, 70);
  shown("v15", long_date(date), 240, 120, 90);
  label("l6", "Digite", 20, 151, 80);
  option = &Add<PriceDialogCombo>("ccw888v23", *this);
  option->qv_level = 2;
  option->Left = 100;
  option->Top = 148;
  option->Width = 260;
  option->Height = 23;
  // Confirm compares against these keys, "2" and "1". "2" is preselected, so confirming at once
  // takes the one-off entry.
  option->AddData(std::string("2"), "Para Ingresarlo Sólo para esta vez");
  option->AddData(std::string("1"), "Para Ingresar en la Lista de Precios");
  option->SetValue(std::string("2"));
  add_buttons(190);
  Init();
}

void CW888::LoadValues() {
  Statement s(W08882, "WNEWPRIZ");
  description = s.set(1, product).fetch_first() == k_qv_ok ? s.s(2) : std::string(40, ' ');
  s.closable();
  description_field->Value = qv_upper(description);
  description_field->changed();
}

void CW888::Confirm() {
  std::string chosen = qv_rtrim(qv_text(option->GetValue()));
  if (chosen == "1") {
    open_price_list(list, product, date, list_currency, price);
  } else if (chosen == "2") {
    // In the lookup's tests -1 arrives when the product has no PRODPR row. The list screen then
    // opens first, and a non-zero price coming back from it skips the one-off entry below.
    if (list_currency == -1) {
      qv_errmw(k_wnewpriz_register_text);
      open_price_list(list, product, date, list_currency, price);
    }
    // The one-off price is typed in the wanted currency, so the list currency must follow it. With
    // list currency 2, wanted currency 1 and 42 typed, the caller gets 42 in currency 1; keeping 2
    // would label the amount with the wrong currency.
    if (price == Decimal(0)) {
      wingpriz(list, product, date, price, wanted_currency);
      list_currency = wanted_currency;
    }
  } else {
    // The dialog closes after this message too, since DoEnter releases it whatever Confirm did.
    qv_errmw(k_wnewpriz_unknown_text);
  }
}

void wnewpriz_dialog(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price,
                     long& wanted_currency) {
  CW888 dialog(list, product, date, list_currency, price, wanted_currency);
  qv_run_modal(dialog);
  // Copied back without looking at `confirmed`: only Confirm changes these members, so closing by
  // Escape returns the values that came in.
  list = dialog.list;
  product = dialog.product;
  date = dialog.date;
  list_currency = dialog.list_currency;
  price = dialog.price;
  wanted_currency = dialog.wanted_currency;
}

// The one-off price.

CW678::CW678(long list_code, const Decimal& product_code, const Date& price_date, const Decimal& entry_price,
             long currency_code)
    : PriceDialog(678, "Ingreso Ocasional de un Precio", "WIngPriz", "ngPri", "v24"),
      list(list_code),
      currency(currency_code),
      product(product_code),
      price(entry_price),
      date(price_date),
      currency_name(15, ' ') {
  qvhelpcontextid = 262822;
  label("l1", "Ingrese Precio Unitario sin IVA", 20, 60, 300);
  currency_field = &shown("a496", currency_name, 20, 90, 130);
  // The field starts at 0 and not at the entry price, so confirming it untouched gives a price of
  // 0.
  price_field = &Add<PriceDialogText>("ccw678v19", Decimal(0), *this);
  price_field->qv_level = 2;
  price_field->Left = 160;
  price_field->Top = 90;
  price_field->Width = 130;
  price_field->Height = 23;
  price_field->decimals = 4;
  add_buttons(190);
  Init();
}

void CW678::LoadValues() {
  Statement s(W06782, "WINGPRIZ");
  currency_name = s.set(1, currency).fetch_first() == k_qv_ok ? s.s(2) : std::string(15, ' ');
  s.closable();
  currency_field->Value = qv_upper(currency_name);
  currency_field->changed();
}

// A negative price includes VAT and is made net, except for an exempt tax
// code ("EXE..."), whose price stays as typed.
void CW678::Confirm() {
  Decimal typed = qv_number(price_field->Value);
  if (typed < Decimal(0)) {
    // These defaults stand when the query finds no row: blanks do not match "EXE%", so pcalciva
    // still runs, with tax code 0.
    long tax_code = 0;
    std::string tax_text(10, ' ');
    Statement s(W06783, "WINGPRIZ");
    if (s.set(1, list).set(2, product).set(3, currency).fetch_first() == k_qv_ok) {
      tax_code = s.i(4);
      tax_text = s.s(5);
      // Esc asks the cancel question; whatever the answer, the price is
      // worked out as it would be.
      bool cancel = false;
      qv_rptcw(k_cancel_question, k_cancel_text, cancel);
    }
    s.closable();
    // pcalciva changes `typed` in place, using the rate in force on `date`: -122 at 22 percent
    // becomes 100. For a code with no rate it only drops the sign, -100 becoming 100.
    if (!qv_cslke(tax_text, "EXE%")) pcalciva(typed, tax_code, date);
  }
  price = typed;
}

// Of the five references only `price` is ever written; CW678 holds its own copies of the others.
void wingpriz(long& list, Decimal& product, Date& date, Decimal& price, long& currency) {
  CW678 dialog(list, product, date, price, currency);
  qv_run_modal(dialog);
  // Closed without confirming, the price comes back as it came.
  if (dialog.confirmed) price = dialog.price;
}

// Until this runs, a lookup that finds no price asks nobody. The handler's parameters must keep
// the prompt's order: list, product, date, list currency, price, wanted currency.
void install_price_dialogs() { set_missing_price_prompt(wnewpriz_dialog); }

}  // namespace brevant
