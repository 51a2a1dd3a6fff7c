// The price lookup with its dialogs installed, driven headless: the
// missing-price prompt's two options, the one-off price and its VAT rule,
// what closing without a choice hands back, and the silent lookup of a
// program that installed nothing.
#include "pricing/screen/price_dialogs.h"

#include <algorithm>

#include "pricing/pricing.h"
#include "pricing/screen/tnewpri.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using lists_testing::ListTest;

Decimal dec(const char* s) { return Decimal::from_text(s); }
const Decimal k_prod = dec("100000000000123");
const Date k_day(2026, 3, 15);

class PriceDialogs : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    for (const char* row : {
             "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo, Nom_moneda) VALUES (1, '$', 'pesos')",
             "INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (100000000000123, 'yerba 1kg')",
             "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (1, 1, ' ', 0)",
             "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
             "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (1, 'EXENTO')",
             "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor) VALUES (2, '2026-01-01', 22)",
         })
      db_->exec(row);
    install_price_dialogs();
    set_modal_runner([this](QVForm& form) {
      FormDriver d(form);
      d.open();
      opened.push_back(form.Name);
      auto it = steps.find(form.Name);
      if (it != steps.end()) it->second(form, d);
      for (const std::string& b : d.boxes()) boxes.push_back(b);
    });
  }
  void TearDown() override {
    set_missing_price_prompt(nullptr);
    set_price_list_screen(nullptr);
    ListTest::TearDown();
  }
  void in_list(int tax_code) {
    db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva) VALUES (1, 100000000000123, 1, " +
              std::to_string(tax_code) + ")");
  }
  Decimal lookup() {
    Decimal price = dec("-1");
    pgetpriz(1, k_prod, 1, k_day, "FCDO", Date(), Decimal(), price);
    return price;
  }
  // What the operator does in each dialog, by form name.
  std::map<std::string, std::function<void(QVForm&, FormDriver&)>> steps;
  std::vector<std::string> opened, boxes;
};

// The one-off price typed and confirmed with Tab.
std::function<void(QVForm&, FormDriver&)> typed(const char* price) {
  return [price](QVForm&, FormDriver& d) { d.run(std::string("type ") + price + "; tab"); };
}

TEST_P(PriceDialogs, OptionTwoTakesTheOneOffPrice) {
  struct Case {
    const char* what;
    int tax_code;  // 0: the product has no row in the list
    const char* typed;
    const char* price;
  } cases[] = {
      {"a plain price", 2, "12.5", "12.5"},
      {"a price with VAT included is made net", 2, "-122", "100"},
      {"an exempt code keeps a negative price as typed", 1, "-50", "-50"},
      {"no row in the list: no tax code, only the sign goes", 0, "-122", "122"},
      {"zero: no price", 2, "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("DELETE FROM PRODPR");
    if (c.tax_code) in_list(c.tax_code);
    opened.clear();
    boxes.clear();
    steps["CW888"] = [](QVForm&, FormDriver& d) { d.run("tab"); };
    steps["CW678"] = typed(c.typed);
    EXPECT_EQ(lookup(), dec(c.price));
    EXPECT_EQ(opened, (std::vector<std::string>{"CW888", "CW678"}));
    // Not in the list: the operator is told to register it first.
    EXPECT_EQ(boxes.size(), c.tax_code ? 0u : 1u);
  }
}

// The tax code's read is followed by an Esc poll: Esc asks the cancel
// question, and neither answer changes the price handed back; without a
// row nothing is polled.
TEST_P(PriceDialogs, TheTaxCodeReadPollsEsc) {
  struct Case {
    const char* what;
    int tax_code;
    Answer answer;
    const char* price;
    size_t questions;
  } cases[] = {
      {"yes", 2, Answer::Yes, "100", 1},
      {"no", 2, Answer::No, "100", 1},
      {"no row in the list", 0, Answer::Yes, "122", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("DELETE FROM PRODPR");
    if (c.tax_code) in_list(c.tax_code);
    opened.clear();
    boxes.clear();
    size_t left = 0;
    steps["CW888"] = [](QVForm&, FormDriver& d) { d.run("tab"); };
    steps["CW678"] = [&c, &left](QVForm&, FormDriver& d) {
      d.recorder().keys.push_back(qvkey::k_esc);
      d.answer(c.answer);
      d.run("type -122; tab");
      left = d.recorder().keys.size();
    };
    EXPECT_EQ(lookup(), dec(c.price));
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string("¿Cancela el programa? (S/N)")),
              static_cast<long>(c.questions));
    EXPECT_EQ(left, 1 - c.questions);  // the key is read only after a row came
  }
}

TEST_P(PriceDialogs, OptionOneTakesWhatThePriceListScreenHandsBack) {
  in_list(2);
  std::vector<long> currencies;
  set_price_list_screen([&](long& list, Decimal& product, Date& date, long& currency, Decimal& price) {
    EXPECT_EQ(list, 1);
    EXPECT_EQ(product, k_prod);
    EXPECT_EQ(date, k_day);
    currencies.push_back(currency);
    currency = 1;
    price = dec("33.5");
  });
  steps["CW888"] = [](QVForm& form, FormDriver& d) {
    auto& prompt = static_cast<CW888&>(form);
    EXPECT_EQ(qv_rtrim(prompt.description_field->text()), "YERBA 1KG");
    EXPECT_EQ(form.find("ccw888v15")->text(), "15/03/2026");
    prompt.option->pick(2);
    d.run("click ccw888b4");
  };
  EXPECT_EQ(lookup(), dec("33.5"));
  EXPECT_EQ(currencies, (std::vector<long>{0}));
  EXPECT_EQ(opened, (std::vector<std::string>{"CW888"}));  // no one-off price after option 1

  // A screen that gives no price: still no one-off price dialog.
  set_price_list_screen([](long&, Decimal&, Date&, long&, Decimal&) {});
  opened.clear();
  EXPECT_EQ(lookup(), dec("0"));
  EXPECT_EQ(opened, (std::vector<std::string>{"CW888"}));
}

// Option 1 on the real price-list screen: the operator enters the missing
// dated price there, and the lookup takes it.
TEST_P(PriceDialogs, OptionOneEntersThePriceInThePriceListScreen) {
  for (const char* row : {
           "INSERT INTO IMESI (Cod_imesi, Des_imesi) VALUES (0, 'SIN IMESI')",
           "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410101001, 'VENTAS')",
           "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 410101001)",
           "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, PromAble, Cod_imesi) "
           "VALUES (1, 100000000000123, 2, 2, 1.001, 'N', 0)",
       })
    db_->exec(row);
  set_price_list_screen(tnewpri);
  steps["CW888"] = [](QVForm& form, FormDriver& d) {
    static_cast<CW888&>(form).option->pick(2);
    d.run("click ccw888b4");
  };
  steps["CT344"] = [](QVForm& form, FormDriver& d) {
    auto& screen = static_cast<CT344&>(form);
    d.run("tab");  // the list's description: on to the product the prompt gave
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.run("tab; tab; tab; tab");  // its settings as stored: on to the dated prices
    ASSERT_EQ(d.focused(), "CT344S45");
    d.run("type 15/03/2026; tab; type 90; tab");
  };
  EXPECT_EQ(lookup(), dec("45"));  // 90 for 2 units
  EXPECT_EQ(opened, (std::vector<std::string>{"CW888", "CT344"}));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_P(PriceDialogs, OptionTwoOutsideTheListOpensThePriceListScreenFirst) {
  int screens = 0;
  set_price_list_screen([&](long&, Decimal&, Date&, long& currency, Decimal& price) {
    ++screens;
    currency = 1;
    price = dec("7");
  });
  steps["CW888"] = [](QVForm&, FormDriver& d) { d.run("tab"); };
  EXPECT_EQ(lookup(), dec("7"));
  EXPECT_EQ(screens, 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{k_wnewpriz_register_text}));
  EXPECT_EQ(opened, (std::vector<std::string>{"CW888"}));  // the screen gave a price
}

TEST_P(PriceDialogs, ClosingWithoutAChoiceGivesNoPrice) {
  in_list(2);
  struct Case {
    const char* what;
    const char* prompt;
    const char* one_off;
    std::vector<std::string> opened;
  } cases[] = {
      {"esc on the prompt", "esc", "", {"CW888"}},
      {"Cerrar on the prompt", "click ccw888b5", "", {"CW888"}},
      {"esc on the one-off price", "tab", "type 5; esc", {"CW888", "CW678"}},
      {"shift+tab on the one-off price does not confirm", "tab", "type 5; backtab; esc", {"CW888", "CW678"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened.clear();
    std::string prompt = c.prompt, one_off = c.one_off;
    steps["CW888"] = [prompt](QVForm&, FormDriver& d) { d.run(prompt); };
    steps["CW678"] = [one_off](QVForm&, FormDriver& d) { d.run(one_off); };
    EXPECT_EQ(lookup(), dec("0"));
    EXPECT_EQ(opened, c.opened);
  }
}

TEST_P(PriceDialogs, TheOneOffDialogShowsTheCurrencyName) {
  steps["CW678"] = [](QVForm& form, FormDriver&) {
    EXPECT_EQ(qv_rtrim(static_cast<CW678&>(form).currency_field->text()), "PESOS");
  };
  long list = 1, currency = 1;
  Decimal product = k_prod, price = dec("4");
  Date date = k_day;
  wingpriz(list, product, date, price, currency);
  EXPECT_EQ(price, dec("4"));  // closed without confirming: as it came
  EXPECT_EQ(opened, (std::vector<std::string>{"CW678"}));
}

TEST_P(PriceDialogs, UnattendedTheLookupNeverAsks) {
  set_missing_price_prompt(nullptr);
  EXPECT_EQ(lookup(), dec("0"));
  EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, PriceDialogs, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
