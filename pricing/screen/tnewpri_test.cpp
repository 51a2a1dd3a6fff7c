// The price-list screen driven headless over a real database: what it hands
// back to its caller, the list it creates, the moves that stay on its list,
// the deletes the referring tables refuse, the right asked before opening
// and a list held by another workstation.
#include "pricing/screen/tnewpri.h"

#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::RawConnection;
using lists_testing::ScreenTest;

const Date k_day(2026, 3, 15);

// The five values as the caller passes them and gets them back.
struct Values {
  long list = 0;
  Decimal product = Decimal(0);
  Date date = k_day;
  long currency = -1;
  Decimal price = Decimal(0);
};

class Tnewpri : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    show_user_panel();
    db_->exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda, Simbolo_mo) VALUES (2, 'DOLAR', 'US$')");
    db_->exec(
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (3, 'MAYORISTA', 2, "
        "'', 0)");
  }
  // Runs the screen as its callers do; `steps` act on the open screen.
  Values run(Values v, const std::function<void(CT344&, FormDriver&)>& steps) {
    opened = false;
    set_modal_runner([&](QVForm& form) {
      opened = true;
      FormDriver d(form);
      d.open();
      auto& screen = static_cast<CT344&>(form);
      if (steps) steps(screen, d);
      for (const std::string& b : d.boxes()) boxes.push_back(b);
      // Closed as the operator closes it: what is written is committed.
      if (!screen.released) d.click("cCT344B4");
      if (!screen.released) screen.ReleaseAll();
    });
    tnewpri(v.list, v.product, v.date, v.currency, v.price);
    return v;
  }
  std::string list_row(long code) {
    return seen("SELECT RTRIM(Des_lista) || '|' || Cod_moneda || '|' || CodListAso FROM LISTA WHERE Cod_lista = " +
                std::to_string(code));
  }
  bool opened = false;
  std::vector<std::string> boxes;
};

TEST_P(Tnewpri, AStoredListShowsAndHandsItsCurrencyBack) {
  Values v = run({.list = 3, .product = Decimal(77)}, [](CT344& s, FormDriver& d) {
    EXPECT_EQ(s.qv_mode, "UPD");
    EXPECT_EQ(d.focused(), "CT344A535");
    EXPECT_EQ(value(s, "CT344A543"), "3");
    EXPECT_EQ(value(s, "CT344A535"), "MAYORISTA");
    EXPECT_EQ(value(s, "CT344A65"), "2");
    EXPECT_EQ(value(s, "CT344A70"), "US$");
    EXPECT_EQ(value(s, "CT344V22"), "ANA");
    // The currency is shown only, and the list code can't be typed over.
    EXPECT_TRUE(s.control("CT344A65")->ReadOnly || !s.control("CT344A65")->Enabled);
    EXPECT_TRUE(s.control("CT344A543")->ReadOnly);
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(v.list, 3);
  EXPECT_EQ(v.product, Decimal(77));
  EXPECT_EQ(v.date, k_day);
  EXPECT_EQ(v.currency, 2);
  EXPECT_EQ(v.price, Decimal(0));
}

TEST_P(Tnewpri, AMissingListIsCreatedAsASalesListInCurrencyZero) {
  Values v = run({.list = 9, .currency = -1}, [](CT344& s, FormDriver& d) {
    EXPECT_EQ(s.qv_mode, "INS");
    EXPECT_EQ(value(s, "CT344A535"), "");
    EXPECT_EQ(value(s, "CT344A65"), "0");
    EXPECT_EQ(value(s, "CT344A70"), "");
    d.run("type minorista; tab");
    EXPECT_EQ(d.focused(), "CT344A333");
    d.run("esc");  // back to the list, which is read again
    EXPECT_EQ(s.qv_curr_level, 62);
    EXPECT_EQ(s.qv_mode, "UPD");
  });
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(list_row(9), "MINORISTA|0|0");
  // A sales list: found by readers comparing the type with a blank.
  EXPECT_EQ(seen("SELECT COUNT(*) FROM LISTA WHERE Cod_lista = 9 AND ListaTipo = ' ' AND DesListAso = ' ' AND "
                 "ListaDFePr = '0001-01-01' AND ListaHFeBl = '0001-01-01'"),
            "1");
  // Back at the list, the screen reads the stored list: its currency 0 goes back.
  EXPECT_EQ(v.currency, 0);
  EXPECT_EQ(v.list, 9);

  // Opened again, the list is stored: update, and a change is written over it.
  v = run({.list = 9, .currency = -1}, [](CT344& s, FormDriver& d) {
    EXPECT_EQ(s.qv_mode, "UPD");
    d.run("type mayorista 2; tab");
  });
  EXPECT_EQ(v.currency, 0);
  EXPECT_EQ(list_row(9), "MAYORISTA|0|0");

  // A missing list only looked at was never loaded from the database: the
  // currency comes back as passed.
  v = run({.list = 11, .currency = -1}, nullptr);
  EXPECT_EQ(v.currency, -1);
  EXPECT_EQ(list_row(11), "");
}

TEST_P(Tnewpri, TheListLevelStaysOnItsList) {
  db_->exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda) VALUES (1, 'PRIMERA', 2)");
  db_->exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda) VALUES (5, 'QUINTA', 2)");
  run({.list = 3}, [](CT344& s, FormDriver&) {
    for (const char* move : {"next", "previous", "first", "last"}) {
      SCOPED_TRACE(move);
      std::string m = move;
      if (m == "next") s.DoNext();
      if (m == "previous") s.DoPrevious();
      if (m == "first") s.DoFirst();
      if (m == "last") s.DoLast();
      EXPECT_EQ(value(s, "CT344A543"), "3");
      EXPECT_EQ(value(s, "CT344A535"), "MAYORISTA");
      EXPECT_EQ(s.qv_mode, "UPD");
    }
  });
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_P(Tnewpri, ADeleteIsRefusedWhileAnotherTableNamesTheList) {
  struct Case {
    const char* what;
    std::vector<const char*> rows;
    const char* display;
  } cases[] = {
      {"a product in the list", {"INSERT INTO PRODPR (Cod_lista, Cod_prod) VALUES (3, 100)"}, " Producto en Lista "},
      {"a customer on it", {"INSERT INTO DEUDOR (Nro_deudor, Cod_lista) VALUES (40, 3)"}, " Deudor "},
      // The recipe materials are looked at first.
      {"a recipe material and a customer",
       {"INSERT INTO DEUDOR (Nro_deudor, Cod_lista) VALUES (40, 3)",
        "INSERT INTO PRMP (PrPrProd, PrPrTipo, PrPrInicio, PrPrMatP, PrPrMPList) VALUES (1, 'RECE', '2026-01-01', 2, "
        "3)"},
       " Materia Prima "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("DELETE FROM PRODPR");
    db_->exec("DELETE FROM DEUDOR");
    db_->exec("DELETE FROM PRMP");
    for (const char* row : c.rows) db_->exec(row);
    boxes.clear();
    Values v = run({.list = 3}, [](CT344& s, FormDriver& d) {
      d.answer(Answer::Yes);
      s.DoDelete();
      EXPECT_EQ(s.qv_mode, "UPD");
    });
    EXPECT_EQ(boxes, (std::vector<std::string>{std::string(k_trn_refused_text) + c.display}));
    EXPECT_EQ(list_row(3), "MAYORISTA|2|0");
    EXPECT_EQ(v.currency, 2);
  }
}

TEST_P(Tnewpri, AListNothingNamesIsDeletedAndItsCurrencyBecomesZero) {
  Values v = run({.list = 3}, [](CT344& s, FormDriver& d) {
    d.answer(Answer::Yes);
    s.DoDelete();
    // The level comes up empty, ready to create the list again.
    EXPECT_EQ(s.qv_mode, "INS");
    EXPECT_EQ(value(s, "CT344A543"), "3");
    EXPECT_EQ(value(s, "CT344A535"), "");
  });
  EXPECT_EQ(boxes, (std::vector<std::string>{k_trn_delete_question}));
  EXPECT_EQ(list_row(3), "");
  EXPECT_EQ(v.currency, 0);
}

// The screen can be opened from the price lookup's prompt, away from the
// menu: it asks the menu option's right itself.
TEST_P(Tnewpri, WithoutTheRightNothingOpens) {
  const std::string pair = std::to_string(tnewpri_right_menu()) + ", " + std::to_string(tnewpri_right_option());
  db_->exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (" + pair + ")");
  Values v = run({.list = 3, .currency = -1, .price = Decimal(5)}, nullptr);
  EXPECT_FALSE(opened);
  EXPECT_EQ(v.currency, -1);
  EXPECT_EQ(v.price, Decimal(5));
  EXPECT_EQ(seen("SELECT COUNT(*) FROM LISTA"), "1");

  // Granted to the user logged on here (none: user 0), it opens.
  db_->exec("INSERT INTO RIGHTS (MenuCod, UsuaCod, MenuOpt) VALUES (" + std::to_string(tnewpri_right_menu()) +
            ", 0, " + std::to_string(tnewpri_right_option()) + ")");
  v = run({.list = 3}, nullptr);
  EXPECT_TRUE(opened);
  EXPECT_EQ(v.currency, 2);
}

TEST(TnewpriUnitPrice, APriceUnitOfZeroOrLessNeverDivides) {
  struct Case {
    const char* price;
    const char* unit;
    const char* result;
  } cases[] = {
      {"250", "10", "25.0000"}, {"150", "10", "15.0000"}, {"10", "3", "3.3333"},
      {"250", "1", "250.0000"}, {"250", "0", "250.0000"}, {"250", "-2", "250.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " / " + c.unit);
    EXPECT_EQ(tnewpri_unit_price(Decimal::from_text(c.price), Decimal::from_text(c.unit)).to_string(4), c.result);
  }
}

// The product and dated-price levels, on a list with products to price.
class TnewpriPrices : public Tnewpri {
 protected:
  void SetUp() override {
    Tnewpri::SetUp();
    if (IsSkipped()) return;
    previous_clock_ = set_clock(std::make_shared<ManualClock>(DateTime{k_day, 9, 0, 0, 0}));
    for (const char* row : {
             "INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (100, 'YERBA 1KG')",
             "INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (200, 'AZUCAR')",
             "INSERT INTO IMESI (Cod_imesi, Des_imesi) VALUES (0, 'SIN IMESI')",
             "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
             "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor) VALUES (2, '2026-01-01', 22)",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410101001, 'VENTAS')",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 410101001)",
         })
      db_->exec(row);
  }
  void TearDown() override {
    if (previous_clock_) set_clock(previous_clock_);
    Tnewpri::TearDown();
  }
  // A stored product of list 3 with its price unit and the dated prices given.
  void priced(long product, const char* unit, const std::vector<std::pair<const char*, const char*>>& prices) {
    db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig, VigFecha, "
              "PromAble, VigPromo, PromoPct, CodCaPro, Cod_imesi, Upre_imesi, PrecioMapa) VALUES (3, " +
              std::to_string(product) + ", " + unit + ", 2, 1.001, 0, '0001-01-01', 'N', 0, 0, 0, 0, 1, 0)");
    for (const auto& [day, price] : prices)
      db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis, VigHFMai) VALUES (3, " +
                std::to_string(product) + ", '" + day + "', " + price + ", '0001-01-01')");
  }
  // The price in force, as a whole number.
  std::string in_force(long product) {
    return seen("SELECT CAST(Precio_vig AS INTEGER) FROM PRODPR WHERE Cod_lista = 3 AND Cod_prod = " +
                std::to_string(product));
  }
  std::string dated(long product) {
    return seen("SELECT COUNT(*) FROM FECHAP WHERE Cod_lista = 3 AND Cod_prod = " + std::to_string(product));
  }
  std::shared_ptr<Clock> previous_clock_;
};

// A product added to the list with its settings and a price for the
// caller's date: the price in force follows at once, and the caller gets
// the unit price.
TEST_P(TnewpriPrices, AProductAndItsPriceAreEnteredAndThePriceInForceFollows) {
  Values v = run({.list = 3}, [&](CT344& s, FormDriver& d) {
    d.run("tab");  // the list's description: on to the product
    ASSERT_EQ(d.focused(), "CT344A333");
    d.run("type 100; tab");
    EXPECT_EQ(s.qv_mode, "INS");
    EXPECT_EQ(value(s, "CT344A347"), "YERBA 1KG");
    d.run("type 1.001; tab; type 2; tab; type 10; tab; type s; tab");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(value(s, "CT344A2377"), "VENTAS");
    EXPECT_EQ(value(s, "CT344A927"), "BASICO");
    ASSERT_EQ(d.focused(), "CT344S45");
    // A date other than the caller's is stored at the caller's date.
    d.run("type 01/01/2026; tab; type 250; tab");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(in_force(100), "250");
    EXPECT_EQ(seen("SELECT Fecha_prec FROM FECHAP WHERE Cod_lista = 3 AND Cod_prod = 100"), "2026-03-15");
    // The caller's date has its price: a new row for it is refused.
    d.run("type 01/02/2026; tab; type 99; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_exists_text}));
    // The stored row is repriced.
    s.grids.front()->KeyPress(qvkey::k_up);
    EXPECT_EQ(s.qv_mode, "UPD");
    d.run("type 260; tab");
    EXPECT_EQ(in_force(100), "260");
  });
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_lista = 3 AND Cod_prod = 100 AND Upre_venta = 10 AND "
                 "Pcod_iva = 2 AND Lista_impu = 1.001 AND PromAble = 'S' AND Upre_imesi = 1 AND Cod_imesi = 0"),
            "1");
  EXPECT_EQ(dated(100), "1");
  EXPECT_EQ(v.price, Decimal::from_text("25"));
  EXPECT_EQ(v.currency, 2);
}

// The list's code is never entered, but a click on it leaves the product
// for the list as a click on the description does: the product row just
// written is committed and the list shows in its own mode. A product held
// by the caller, clicked from the grid, goes back to its first setting.
TEST_P(TnewpriPrices, AClickOnAHeldCodeLeavesTheRowJustWritten) {
  run({.list = 3}, [&](CT344& s, FormDriver& d) {
    d.run("tab; type 100; tab; type 1.001; tab; type 2; tab; type 10; tab; type s; tab");
    ASSERT_EQ(d.focused(), "CT344S45");
    EXPECT_EQ(s.qv_mode, "INS");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_lista = 3 AND Cod_prod = 100"), "0");
    d.click("CT344A543");
    EXPECT_EQ(d.focused(), "CT344A535");
    EXPECT_EQ(s.qv_curr_level, 62);
    EXPECT_EQ(s.qv_mode, "UPD");
    EXPECT_EQ(s.qv_after_trn, 0);
    EXPECT_EQ(qvtb()->qvsb.panel1, " Modificar");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_lista = 3 AND Cod_prod = 100"), "1");
    // Clicked where the focus already is, the code changes nothing.
    d.click("CT344A543");
    EXPECT_EQ(d.focused(), "CT344A535");
  });
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  priced(200, "10", {});
  run({.list = 3, .product = Decimal(200)}, [&](CT344& s, FormDriver& d) {
    d.run("tab");
    ASSERT_EQ(d.focused(), "CT344A2375");
    d.click("CT344S45");
    ASSERT_EQ(s.qv_curr_level, 244);
    d.click("CT344A333");
    EXPECT_EQ(d.focused(), "CT344A2375");
    EXPECT_EQ(s.qv_curr_level, 94);
    EXPECT_EQ(value(s, "CT344A333"), "200");
  });
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A price typed with VAT is stored net; a repriced or deleted row leaves
// the caller's price as the new row set it, while the price in force
// follows each change.
TEST_P(TnewpriPrices, RepricedAndDeletedDatedPricesMoveThePriceInForce) {
  priced(100, "10", {{"2026-01-01", "80"}});
  Values v = run({.list = 3, .product = Decimal(100), .price = Decimal(7)}, [&](CT344& s, FormDriver& d) {
    d.run("tab");
    EXPECT_EQ(s.qv_mode, "UPD");
    EXPECT_EQ(value(s, "CT344A333"), "100");
    d.click("CT344S45");
    ASSERT_EQ(d.focused(), "CT344S45");
    s.grids.front()->DoLast();  // the insert row
    d.run("type 15/03/2026; tab; type -122; tab");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(seen("SELECT COUNT(*) FROM FECHAP WHERE Cod_lista = 3 AND Cod_prod = 100 AND "
                   "Fecha_prec = '2026-03-15' AND Precio_lis = 100"),
              "1");
    EXPECT_EQ(in_force(100), "100");
    EXPECT_EQ(s.av18precio, Decimal(10));
    s.grids.front()->DoPrevious();  // back on the row just written
    d.answer(Answer::Yes);
    s.DoDelete();  // the row of the caller's date goes
    EXPECT_EQ(in_force(100), "80");
  });
  EXPECT_EQ(dated(100), "1");
  EXPECT_EQ(v.price, Decimal(10));
}

// Entering the grid reads whether the current row's dated price is stored
// now: one another station removed meanwhile is a new record, which the
// delete says gone and takes off the screen alone; a stored one is updated.
TEST_P(TnewpriPrices, EnteringTheGridReadsWhetherTheRowsDatedPriceIsStored) {
  priced(100, "10", {{"2026-01-01", "80"}, {"2026-02-01", "85"}});
  run({.list = 3, .product = Decimal(100)}, [&](CT344& s, FormDriver& d) {
    d.run("tab");
    ASSERT_EQ(value(s, "CT344A333"), "100");
    db_->exec("DELETE FROM FECHAP WHERE Cod_lista = 3 AND Cod_prod = 100 AND Fecha_prec = '2026-01-01'");
    d.click("CT344S45");
    ASSERT_EQ(d.focused(), "CT344S45");
    CQvSubTrn& grid = *s.grids.front();
    ASSERT_EQ(grid.ActiveRow(), 1);
    EXPECT_EQ(s.qv_mode, "INS");
    s.DoDelete();  // nothing stored to delete: said gone, nothing asked
    EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_not_found_text});
    EXPECT_EQ(dated(100), "1");
    // Left (a click on the held product goes back to the product), then
    // entered again: the rows are read anew, the first one stored: update.
    grid.DoNext();
    d.click("CT344A333");
    EXPECT_EQ(d.focused(), "CT344A2375");
    d.click("CT344S45");
    ASSERT_EQ(grid.ActiveRow(), 1);
    EXPECT_EQ(grid.text(), "01/02/2026");
    EXPECT_EQ(s.qv_mode, "UPD");
  });
}

// The product's settings changed after a dated price: the price in force
// the activation set stays, it is not written back as read before.
TEST_P(TnewpriPrices, TheProductsUpdateLeavesThePriceInForceAsTheActivationSetIt) {
  priced(100, "10", {{"2026-01-01", "80"}});
  run({.list = 3, .product = Decimal(100)}, [&](CT344& s, FormDriver& d) {
    d.run("tab");
    d.click("CT344S45");
    s.grids.front()->DoLast();
    d.run("type 15/03/2026; tab; type 90; tab");
    EXPECT_EQ(in_force(100), "90");
    d.click("CT344A925");
    d.run("type 5; tab; tab");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  });
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_lista = 3 AND Cod_prod = 100 AND Upre_venta = 5 AND "
                 "Precio_vig = 90"),
            "1");
}

// Deleting a product of the list takes its dated prices with it.
TEST_P(TnewpriPrices, AProductDeletedTakesItsDatedPrices) {
  priced(100, "1", {{"2026-03-01", "10"}, {"2026-03-15", "11"}, {"2026-04-01", "12"}});
  priced(200, "1", {{"2026-03-01", "20"}});
  run({.list = 3, .product = Decimal(100)}, [&](CT344& s, FormDriver& d) {
    d.run("tab");
    ASSERT_EQ(s.qv_curr_level, 94);
    d.answer(Answer::Yes);
    s.DoDelete();
  });
  EXPECT_EQ(boxes, (std::vector<std::string>{"Eliminar toda la información en Producto en Lista ?"}));
  EXPECT_EQ(dated(100), "0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_lista = 3 AND Cod_prod = 100"), "0");
  EXPECT_EQ(dated(200), "1");
}

// The product's settings are checked as they are left.
TEST_P(TnewpriPrices, TheProductsSettingsAreChecked) {
  db_->exec("INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (31, 'OTRO')");
  struct Case {
    const char* typed;  // after the product key
    const char* message;
  } cases[] = {
      {"type 9.009; tab", "No existe \"ListaImpu\".."},
      {"type 1.001; tab; type 7; tab", "No existe \"pcodiva\".."},
      {"type 1.001; tab; type 31; tab", "Campo Iva Ventas fuera de rango"},
      {"type 1.001; tab; type 2; tab; type 0.9999; tab", "Campo Unidad de Precio fuera de rango"},
      {"type 1.001; tab; type 2; tab; type 1; tab; type x; tab", "Campo Habilita Promociones fuera de rango"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    run({.list = 3}, [&](CT344&, FormDriver& d) {
      d.run("tab; type 100; tab");
      d.run(c.typed);
      d.answer(Answer::Yes);
    });
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), c.message);
    EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR"), "0");
  }
  boxes.clear();
  run({.list = 3}, [&](CT344&, FormDriver& d) { d.run("tab; type 999; tab"); });
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front(), "No existe \"Producto\"..");
}

// The product's F4 opens the product list by its registered name, narrowed
// to sales products; the code it hands back is the field's, and its
// description follows.
TEST_P(TnewpriPrices, TheProductPromptOpensTheSalesProductsList) {
  std::string filter;
  qv_register_module({.name = "wselprod",
                      .pick = [](QVValue&) { ADD_FAILURE() << "the list opened without its filter"; },
                      .pick_filtered =
                          [&filter](QVValue& v, const std::string& f) {
                            filter = f;
                            v = Decimal(100);
                          }});
  run({.list = 3}, [&](CT344& s, FormDriver& d) {
    d.run("tab");
    ASSERT_EQ(d.focused(), "CT344A333");
    d.run("key F4; tab");
    EXPECT_EQ(value(s, "CT344A333"), "100");
    EXPECT_EQ(value(s, "CT344A347"), "YERBA 1KG");
  });
  EXPECT_EQ(filter, "VEN");
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Backends, TnewpriPrices, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

INSTANTIATE_TEST_SUITE_P(Backends, Tnewpri, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Row locks between workstations are the server's.
class TnewpriLocks : public Tnewpri {};

TEST_P(TnewpriLocks, AListHeldElsewhereClosesTheScreenWithTheValuesUnchanged) {
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Cod_lista FROM LISTA WHERE Cod_lista = 3 FOR UPDATE")) << holder.last_error();
  bool released = false;
  Values v = run({.list = 3, .currency = -1, .price = Decimal(7)},
                 [&](CT344& s, FormDriver&) { released = s.released; });
  holder.commit();
  EXPECT_TRUE(released);
  EXPECT_EQ(boxes, (std::vector<std::string>{k_trn_locked_text}));
  EXPECT_EQ(v.list, 3);
  EXPECT_EQ(v.currency, -1);
  EXPECT_EQ(v.price, Decimal(7));
}

INSTANTIATE_TEST_SUITE_P(Backends, TnewpriLocks, ::testing::Values(brevant::testing::Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
