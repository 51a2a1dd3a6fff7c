// The prices screen driven headless over a real database: what it opens
// on, the moves among the product's lists, each refusal of the list's
// checks, dated prices added and changed with the price in force following,
// a date typed twice, the grid's delete and the product's removal from a
// list, the delete right; the rows a new product of a sold subfamily gets
// through the product screen; and rows another workstation holds.
#include "screens/products/prices/tprecpa.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "pricing/pricing.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"
#include "screens/products/modules.h"
#include "testing/forms/mode_codes.h"
#include "testing/products/zero_code_rows.h"
#include "screens/products/tprdnew.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;

class Tprecpa : public lists_testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    clock_ = std::make_shared<ManualClock>(DateTime(Date(2026, 3, 15), 10, 0, 0));
    previous_clock_ = set_clock(clock_);
    show_user_panel();
    const char* rows[] = {
        "INSERT INTO PRODUC (Cod_prod, Des_prod, ProdMargen, Cod_famili, SFamCod) VALUES (1001, 'Filtro de aceite', 0, 1, 10)",
        "INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (1002, 'OTRO')",
        "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (1, '$')",
        "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (2, 'U$S')",
        "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
        "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor) VALUES (2, '2026-01-01', 22)",
        "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.101, 410100)",
        "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.102, 999)",
        "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410100, 'Ventas')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (1, 'General', 1, ' ')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (3, 'Mayorista', 2, ' ')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (5, 'Proveedor', 1, 'C')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (7, 'Sin moneda', 9, ' ')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (8, 'Vacia', 1, ' ')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (11, 'Once', 1, ' ')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (12, 'Doce', 1, ' ')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (13, 'Trece', 1, ' ')",
    };
    for (const char* r : rows) db_->exec(r);
    prodpr(1, "4.101", 2);
    prodpr(3, "4.101", 2);
    prodpr(5, "4.101", 2);
    db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Lista_impu, Pcod_iva, Precio_vig) VALUES (2, 1002, 4.101, 2, 9)");
  }
  void TearDown() override {
    if (previous_clock_) set_clock(previous_clock_);
    set_price_control_dialog(nullptr);
    ScreenTest::TearDown();
  }
  void prodpr(int list, const char* imputation, int tax) {
    db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Lista_impu, Pcod_iva, Precio_vig, VigFecha, CodCaPro) "
              "VALUES (" + std::to_string(list) + ", 1001, 1, " + imputation + ", " + std::to_string(tax) +
              ", 0, '0001-01-01', 4)");
  }
  std::string price_in_force(int list) {
    std::string p = seen("SELECT Precio_vig FROM PRODPR WHERE Cod_prod = 1001 AND Cod_lista = " + std::to_string(list));
    return p.empty() ? "none" : Decimal::from_text(p).to_string(2);
  }
  std::string dated(int list) {
    std::string out;
    std::string n = seen("SELECT COUNT(*) FROM FECHAP WHERE Cod_prod = 1001 AND Cod_lista = " + std::to_string(list));
    for (int i = 0; i < std::stoi(n); ++i) {
      std::string where = " FROM FECHAP WHERE Cod_prod = 1001 AND Cod_lista = " + std::to_string(list) +
                          " ORDER BY Fecha_prec LIMIT 1 OFFSET " + std::to_string(i);
      out += (out.empty() ? "" : ", ") + seen("SELECT Fecha_prec" + where) + " " +
             Decimal::from_text(seen("SELECT Precio_lis" + where)).to_string(2);
    }
    return out;
  }
  static std::string shown(CQvSubTrn& g) {
    std::string out;
    int fd = g.table->field_index("a1536fecha"), fp = g.table->field_index("a2280preci");
    for (int p = 1; p <= g.live_rows(); ++p) {
      const QVValue& date = g.table->cell(p, fd);
      Decimal price = std::get<Decimal>(g.table->cell(p, fp));
      std::string d = std::holds_alternative<Date>(date) ? g.cell_text(p, 1) : "";
      if (!out.empty()) out += ", ";
      out += d.empty() && p == g.live_rows() ? "_" : d + " " + price.to_string(2);
    }
    return out;
  }
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<Clock> previous_clock_;
};

TEST_P(Tprecpa, OpensOnTheLowestListAndMovesAmongTheProductsLists) {
  CT408 screen(Decimal(1001));
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(d.focused(), "CT408A543");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT408A543"), "1");
  EXPECT_EQ(value(screen, "CT408A347"), "FILTRO DE ACEITE");
  EXPECT_EQ(value(screen, "CT408A535"), "GENERAL");
  EXPECT_EQ(value(screen, "CT408A70"), "$");
  EXPECT_EQ(value(screen, "CT408A2376"), "410100");
  EXPECT_EQ(value(screen, "CT408A2377"), "VENTAS");
  struct Move {
    const char* button;
    const char* list;
  };
  // The product's lists only; "Anterior" goes to the next lower one.
  const Move moves[] = {{"cCT408B11", "3"}, {"cCT408B11", "5"}, {"cCT408B11", "5"}, {"cCT408B12", "3"},
                        {"cCT408B12", "1"}, {"cCT408B12", "1"}, {"cCT408B10", "5"}, {"cCT408B13", "1"}};
  for (const Move& m : moves) {
    SCOPED_TRACE(std::string(m.button) + " " + m.list);
    d.click(m.button);
    EXPECT_EQ(value(screen, "CT408A543"), m.list);
    EXPECT_EQ(screen.number("a333cod_pr"), Decimal(1001));
  }
  d.click("cCT408B11");
  EXPECT_EQ(value(screen, "CT408A70"), "U$S");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(screen.av_code, Decimal(1001));
}

TEST_P(Tprecpa, AProductInNoListOpensOnListZeroWithItsName) {
  db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (1003, 'Sin listas')");
  CT408 screen(Decimal(1003));
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(value(screen, "CT408A543"), "0");
  EXPECT_EQ(value(screen, "CT408A347"), "SIN LISTAS");
  // Every list is refused: the grid is never reached.
  d.run("type 1; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe \"ListaImpu\".."}));
  EXPECT_EQ(d.focused(), "CT408A543");
  d.esc();
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(screen.av_code, Decimal(1003));
}

TEST_P(Tprecpa, TheListsChecksRefuseInTheirOrder) {
  prodpr(11, "4.102", 2);  // the imputation's account is missing
  prodpr(13, "4.101", 9);  // an unknown VAT code
  prodpr(7, "4.101", 2);   // a currency that is missing
  prodpr(14, "4.101", 2);  // a list that is missing
  prodpr(12, "0", 2);      // no imputation
  struct Case {
    const char* list;
    const char* message;
    const char* name_shown;  // the list's name left on screen
  };
  const Case cases[] = {
      {"8", "No existe \"ListaImpu\"..", ""},
      {"11", "No existe \"ListaImpu\"..", ""},
      {"13", "No existe \"pcodiva\"..", ""},
      {"14", "No existe \"Lista de Precios\"..", ""},
      {"5", k_prices_supplier_text, "PROVEEDOR"},
      {"7", "No existe \"Moneda\"..", "SIN MONEDA"},
      {"12", "No existe \"ListaImpu\"..", ""},
  };
  CT408 screen(Decimal(1001));
  FormDriver d(screen);
  d.open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    d.recorder().shown.clear();
    d.run(std::string("type ") + c.list + "; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(d.focused(), "CT408A543");
    if (*c.name_shown) {
      EXPECT_EQ(value(screen, "CT408A535"), c.name_shown);
    }
  }
  // An imputation 0 that IMPUTA holds passes its lookups: the row still is
  // no product of the list.
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (0, 410100)");
  d.recorder().shown.clear();
  d.run("type 12; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_prices_insert_elsewhere_text}));
  d.recorder().shown.clear();
  d.run("type 8; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_prices_insert_elsewhere_text}));
  d.click("cCT408B4");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 1001 AND Cod_lista = 8"), "0");
}

TEST_P(Tprecpa, DatedPricesMakeThePriceInForceAndDeletesFollowIt) {
  CT408 screen(Decimal(1001));
  FormDriver d(screen);
  d.open();
  d.run("tab");
  ASSERT_EQ(d.focused(), "CT408S36") << (d.boxes().empty() ? "" : d.boxes().front());
  EXPECT_EQ(shown(*screen.prices), "_");
  EXPECT_EQ(screen.qv_mode, "INS");
  // The row written back as read: its imputation and CodCaPro stay.
  EXPECT_EQ(seen("SELECT CodCaPro FROM PRODPR WHERE Cod_prod = 1001 AND Cod_lista = 1"), "4");

  d.run("type 01/03/2026; tab; type 100; tab");
  EXPECT_EQ(price_in_force(1), "100.00");  // committed by the activation
  // A price with VAT: -244 at 22% on its own date is 200 net.
  d.run("type 10/03/2026; tab; type -244; tab");
  EXPECT_EQ(price_in_force(1), "200.00");
  // A later date leaves the price in force.
  d.run("type 01/04/2026; tab; type 300; tab");
  EXPECT_EQ(price_in_force(1), "200.00");
  EXPECT_EQ(seen("SELECT VigFecha FROM PRODPR WHERE Cod_prod = 1001 AND Cod_lista = 1"), "2026-04-01");
  EXPECT_EQ(shown(*screen.prices), "01/03/2026 100.00, 10/03/2026 200.00, 01/04/2026 300.00, _");
  // A date typed again goes to its row: its price changes, no second row.
  d.run("type 10/03/2026; tab");
  EXPECT_EQ(screen.prices->ActiveRow(), 2);
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.run("type 210; tab");
  EXPECT_EQ(price_in_force(1), "210.00");
  EXPECT_EQ(dated(1), "2026-03-01 100.00, 2026-03-10 210.00, 2026-04-01 300.00");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();

  // The grid's delete: No keeps, Yes deletes and the price follows.
  screen.KeyPress(qvkey::k_up);
  ASSERT_EQ(screen.prices->ActiveRow(), 2);
  d.run("answer no");
  d.click("cCT408B5");
  EXPECT_EQ(dated(1), "2026-03-01 100.00, 2026-03-10 210.00, 2026-04-01 300.00");
  d.run("answer yes");
  d.click("cCT408B5");
  EXPECT_EQ(dated(1), "2026-03-01 100.00, 2026-04-01 300.00");
  EXPECT_EQ(price_in_force(1), "100.00");
  EXPECT_EQ(shown(*screen.prices), "01/03/2026 100.00, 01/04/2026 300.00, _");

  // Esc goes back to the list; the product's removal from the list takes
  // its dated prices first and goes on to the next list.
  d.esc();
  EXPECT_EQ(d.focused(), "CT408A543");
  EXPECT_FALSE(screen.released);
  d.run("answer yes");
  d.click("cCT408B5");
  EXPECT_EQ(d.boxes().back(), k_prices_delete_question);
  EXPECT_EQ(dated(1), "");
  EXPECT_EQ(price_in_force(1), "none");
  EXPECT_EQ(value(screen, "CT408A543"), "3");
  EXPECT_EQ(screen.qv_mode, "UPD");
  // The last lists go too: then list 0, in insert mode.
  d.run("answer yes");
  d.click("cCT408B5");
  d.run("answer yes");
  d.click("cCT408B5");
  EXPECT_EQ(value(screen, "CT408A543"), "0");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 1001"), "0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 1002"), "1");
  d.click("cCT408B4");
}

TEST_P(Tprecpa, TheCostCheckWarnsForAChangedPositivePriceOnly) {
  db_->exec("UPDATE PRODUC SET ProdMargen = 30 WHERE Cod_prod = 1001");
  std::vector<std::string> shown_prices;
  set_price_control_dialog([&](const Decimal&, const std::string& description, const Decimal& compared,
                               const Decimal&, const Decimal&, const Decimal&, const Decimal&, const std::string&) {
    shown_prices.push_back(qv_rtrim(description) + " " + compared.to_string(2));
  });
  CT408 screen(Decimal(1001));
  FormDriver d(screen);
  d.open();
  d.run("tab; type 01/03/2026; tab; type 50; tab");  // checked, written whatever it shows
  d.run("type 02/03/2026; tab; type -122; tab");     // with VAT: never checked
  d.run("type 01/03/2026; tab; type 50; tab");       // unchanged: not checked
  EXPECT_EQ(shown_prices, (std::vector<std::string>{"FILTRO DE ACEITE 50.00"}));
  EXPECT_EQ(dated(1), "2026-03-01 50.00, 2026-03-02 100.00");
  d.click("cCT408B4");
}

TEST_P(Tprecpa, WithoutTheRightNothingIsDeleted) {
  db_->exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (1120, 6)");
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-01', 5)");
  CT408 screen(Decimal(1001));
  FormDriver d(screen);
  d.open();
  EXPECT_FALSE(screen.delete_button->Enabled);
  // The menu's "Eliminar" is disabled too: choosing it runs nothing.
  screen.LoadMenuBar();
  const AppMenuBar::Item* entry = QVApplication::get().menubar.find_bar("_mp1", "3");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->prompt, "Eliminar");
  EXPECT_FALSE(entry->enabled);
  EXPECT_FALSE(QVApplication::get().choose("_mp1", "3"));
  d.answer(Answer::Yes);
  screen.DoDelete();
  d.run("tab");
  d.answer(Answer::Yes);
  screen.DoDelete();
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.click("cCT408B4");
  EXPECT_EQ(dated(1), "2026-03-01 5.00");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 1001"), "3");
}

TEST_P(Tprecpa, ANewProductOfASoldSubfamilyGetsItsRowsAndItsPrices) {
  db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (1, 'BEBIDAS')");
  db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, StkActua, VenActua, ComActua, CstActua, "
            "LoteActua, PiezActua, PdxActua, Ven_Imputa, ProdIva) "
            "VALUES (1, 10, 'GASEOSAS', 'S', 'S', 'S', 'S', 'N', ' ', 'N', 4.101, 2)");
  db_->exec("INSERT INTO DEPOSI (Cod_deposi, Des_deposi) VALUES (1, 'CENTRAL')");
  db_->exec("INSERT INTO DEPOSI (Cod_deposi, Des_deposi) VALUES (2, 'SUCURSAL')");
  db_->exec("INSERT INTO PREFVE (PrefCod, PrefLiPrID) VALUES (0, 3)");
  // What the product screen looks up for the subfamily's codes, 0 included.
  for (const char* row : product_testing::k_zero_code_rows) db_->exec(row);
  register_products_modules();
  // The prices screen opens on the new product: a price is typed there.
  std::vector<std::string> opened;
  QVModalRunner previous = set_modal_runner([&](QVForm& form) {
    opened.push_back(form.Name);
    FormDriver inner(form);
    inner.open();
    if (auto* prices = dynamic_cast<CT408*>(&form)) {
      EXPECT_EQ(value(*prices, "CT408A543"), "1");
      inner.run("tab; type 01/03/2026; tab; type 80; tab");
    }
    if (!form.released) inner.run("esc");
    if (!form.released) inner.run("esc");
  });
  {
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    d.run("type 501; tab; tab; type AGUA MINERAL; tab; tab; type 1; tab; type 10; tab");
    // A subfamily that keeps stock needs a maximum above the minimum.
    screen.control("CT403A1118")->SetFocus();
    d.run("type 100; tab");
    d.click("cCT403B3");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    d.esc();
  }
  set_modal_runner(previous);
  EXPECT_EQ(opened, (std::vector<std::string>{"CT408"}));
  EXPECT_EQ(seen("SELECT COUNT(*) FROM STKDEP WHERE Cod_prod = 501"), "2");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 501"), "6");  // every sales list but 3
  EXPECT_EQ(seen("SELECT Precio_vig FROM PRODPR WHERE Cod_prod = 501 AND Cod_lista = 1").substr(0, 2), "80");
  EXPECT_EQ(seen("SELECT Lista_impu FROM PRODPR WHERE Cod_prod = 501 AND Cod_lista = 1").substr(0, 5), "4.101");
}

// A dated price's row is a new or a stored one as the grid's existence read
// finds it now: one another station removed or stored again while the grid
// is open, came back to.
TEST_P(Tprecpa, TheDatedPricesModeFollowsWhatIsStored) {
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-01', 5)");
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-02', 6)");
  CT408 screen(Decimal(1001));
  FormDriver d(screen);
  d.open();
  d.run("type 1; tab");
  ASSERT_EQ(d.focused(), "CT408S36") << (d.boxes().empty() ? "" : d.boxes().front());
  expect_row_modes_follow_the_store(
      screen, *screen.grids.front(),
      "DELETE FROM FECHAP WHERE Cod_lista = 1 AND Cod_prod = 1001 AND Fecha_prec = '2026-03-01'",
      "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-01', 5)");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  screen.ReleaseAll();
}

// The database refuses a dated price's commit, the price activation's, in
// its own words: on PostgreSQL a deferred constraint trigger while MONEDA
// holds the code 99; on SQLite a full disk (a file-size limit of one byte
// on this process) while the clerk's Tab runs. A price changed and a new
// price: each said once, the screen kept with the price as typed and
// nothing stored; the close box asks, No keeps it; once the database takes it, Tab
// stores it with its price in force and Salir closes with no question.
TEST_P(Tprecpa, APriceWhoseCommitTheDatabaseRefusesStaysTyped) {
  const bool sqlite = GetParam() == Backend::SQLite;
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-01', 95)");
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-04-01', 120)");
  if (!sqlite) {
    db_->exec("CREATE FUNCTION f_no() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              "IF EXISTS (SELECT 1 FROM MONEDA WHERE Cod_moneda = 99) THEN RAISE EXCEPTION 'regla'; END IF; "
              "RETURN NULL; END $$");
    db_->exec("CREATE CONSTRAINT TRIGGER t_no AFTER INSERT OR UPDATE ON FECHAP DEFERRABLE INITIALLY DEFERRED "
              "FOR EACH ROW EXECUTE FUNCTION f_no()");
  }
  // `script` run while the database refuses.
  auto refused = [&](FormDriver& d, const std::string& script) {
    if (!sqlite) {
      db_->exec("INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (99, 'NO')");
      d.run(script);
      db_->exec("DELETE FROM MONEDA WHERE Cod_moneda = 99");
      return;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    rlimit full = was;
    full.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &full);
    d.run(script);
    setrlimit(RLIMIT_FSIZE, &was);
  };
  struct Case {
    const char* what;
    int down;  // lines down from the first
    const char* typed;
    const char* shown;
    const char* stored;
  };
  const Case cases[] = {
      {"a price changed", 1, "tab; type 130; tab", "01/03/2026 95.00, 01/04/2026 130.00, _",
       "2026-03-01 95.00, 2026-04-01 130.00"},
      {"a new price", 2, "type 01/05/2026; tab; type 140; tab", "01/03/2026 95.00, 01/04/2026 120.00, 01/05/2026 140.00",
       "2026-03-01 95.00, 2026-04-01 120.00, 2026-05-01 140.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("DELETE FROM FECHAP WHERE Fecha_prec = '2026-05-01'");
    db_->exec("UPDATE FECHAP SET Precio_lis = 120 WHERE Fecha_prec = '2026-04-01'");
    db_->exec("UPDATE PRODPR SET Precio_vig = 0 WHERE Cod_prod = 1001 AND Cod_lista = 1");
    CT408 screen(Decimal(1001));
    FormDriver d(screen);
    d.open();
    d.run("tab");
    ASSERT_EQ(d.focused(), "CT408S36");
    for (int i = 0; i < c.down; ++i) screen.KeyPress(qvkey::k_down);
    ASSERT_EQ(screen.prices->ActiveRow(), c.down + 1);
    refused(d, c.typed);
    ASSERT_EQ(d.boxes().size(), 1u);
    EXPECT_NE(d.boxes().front().find(sqlite ? "disk I/O error" : "regla"), std::string::npos) << d.boxes().front();
    ASSERT_FALSE(screen.released);
    EXPECT_EQ(shown(*screen.prices), c.shown);
    EXPECT_EQ(dated(1), "2026-03-01 95.00, 2026-04-01 120.00");
    EXPECT_EQ(price_in_force(1), "0.00");
    d.answer(Answer::No);
    screen.QueryUnload();
    EXPECT_EQ(d.boxes().back(), k_trn_discard_text);
    ASSERT_FALSE(screen.released);
    EXPECT_EQ(shown(*screen.prices), c.shown);
    EXPECT_EQ(d.focused(), "CT408S36");
    EXPECT_EQ(screen.prices->ActiveColumn, 2);
    d.recorder().shown.clear();
    d.run("tab");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(dated(1), c.stored);
    EXPECT_EQ(price_in_force(1), "95.00");
    d.click("cCT408B4");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
  }
}

// The database refuses a statement the screen runs itself, by a rule of
// its own (an immediate trigger): the price activation's update of PRODPR
// after a price typed on line 01/04/2026 (130), or one of the list
// removal's own deletes (PRODPR's row, or the first dated price). Each is
// said once, in the database's words; the screen stays with the price as
// typed (the close box asks, No keeping it) or on the list, nothing of the
// unit stored. The rule gone, the next write stores it: Tab the price with
// its price in force, Eliminar the product's removal from the list.
TEST_P(Tprecpa, AStatementOfItsOwnTheDatabaseRefusesKeepsTheScreenAsTyped) {
  const bool sqlite = GetParam() == Backend::SQLite;
  struct Case {
    const char* what;
    const char* table;
    const char* event;
    bool removal;
  };
  const Case cases[] = {
      {"the price activation's update", "PRODPR", "UPDATE", false},
      {"the removal's delete of the list", "PRODPR", "DELETE", true},
      {"the removal's delete of a dated price", "FECHAP", "DELETE", true},
  };
  auto refuse = [&](const Case& c) {
    if (sqlite) {
      db_->exec(std::string("CREATE TRIGGER t_no BEFORE ") + c.event + " ON " + c.table +
                " BEGIN SELECT RAISE(ABORT, 'regla'); END");
      return;
    }
    db_->exec("CREATE OR REPLACE FUNCTION f_no() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              "RAISE EXCEPTION 'regla'; END $$");
    db_->exec(std::string("CREATE TRIGGER t_no BEFORE ") + c.event + " ON " + c.table +
              " FOR EACH ROW EXECUTE FUNCTION f_no()");
  };
  auto allow = [&](const Case& c) {
    db_->exec(sqlite ? std::string("DROP TRIGGER t_no") : std::string("DROP TRIGGER t_no ON ") + c.table);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("DELETE FROM FECHAP");
    db_->exec("DELETE FROM PRODPR WHERE Cod_prod = 1001");
    prodpr(1, "4.101", 2);
    prodpr(3, "4.101", 2);
    db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-01', 95)");
    db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-04-01', 120)");
    CT408 screen(Decimal(1001));
    FormDriver d(screen);
    d.open();
    ASSERT_EQ(value(screen, "CT408A543"), "1");
    if (!c.removal) {
      d.run("tab");
      ASSERT_EQ(d.focused(), "CT408S36");
      screen.KeyPress(qvkey::k_down);
    }
    refuse(c);
    if (c.removal) {
      d.answer(Answer::Yes);
      d.click("cCT408B5");
      ASSERT_EQ(d.boxes().size(), 2u) << d.boxes().front();
      EXPECT_EQ(d.boxes().front(), k_prices_delete_question);
    } else {
      d.run("tab; type 130; tab");
      ASSERT_EQ(d.boxes().size(), 1u);
    }
    EXPECT_NE(d.boxes().back().find("regla"), std::string::npos) << d.boxes().back();
    ASSERT_FALSE(screen.released);
    EXPECT_EQ(value(screen, "CT408A543"), "1");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 1001 AND Cod_lista = 1"), "1");
    EXPECT_EQ(price_in_force(1), "0.00");
    // The removal's dated prices go one by one, each with its activation.
    const bool prices_gone = c.removal && c.table == std::string("PRODPR");
    EXPECT_EQ(dated(1), prices_gone ? "" : "2026-03-01 95.00, 2026-04-01 120.00");
    if (!c.removal) {
      EXPECT_EQ(shown(*screen.prices), "01/03/2026 95.00, 01/04/2026 130.00, _");
    }
    // A price typed is asked about; a removal refused left nothing typed.
    if (!c.removal) {
      d.recorder().shown.clear();
      d.answer(Answer::No);
      screen.QueryUnload();
      EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_discard_text});
      ASSERT_FALSE(screen.released);
    }
    allow(c);
    d.recorder().shown.clear();
    if (c.removal) {
      d.answer(Answer::Yes);
      d.click("cCT408B5");
      EXPECT_EQ(d.boxes(), std::vector<std::string>{k_prices_delete_question});
      EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 1001 AND Cod_lista = 1"), "0");
      EXPECT_EQ(dated(1), "");
      EXPECT_EQ(value(screen, "CT408A543"), "3");
    } else {
      EXPECT_EQ(shown(*screen.prices), "01/03/2026 95.00, 01/04/2026 130.00, _");
      d.run("tab");
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      EXPECT_EQ(dated(1), "2026-03-01 95.00, 2026-04-01 130.00");
      EXPECT_EQ(price_in_force(1), "95.00");
    }
    d.recorder().shown.clear();
    d.click("cCT408B4");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Tprecpa, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

class TprecpaLocks : public Tprecpa {};

TEST_P(TprecpaLocks, HeldRowsAreReportedAndTheRemovalMayBeWaitedForOrGivenUp) {
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-01', 5)");
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-02', 6)");
  CT408 screen(Decimal(1001));
  FormDriver d(screen);
  d.open();
  {
    RawConnection holder(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(holder.exec("SELECT Precio_vig FROM PRODPR WHERE Cod_prod = 1001 AND Cod_lista = 3 FOR UPDATE"))
        << holder.last_error();
    d.run("type 3; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    holder.commit();
  }
  d.recorder().shown.clear();
  d.run("type 1; tab");
  ASSERT_EQ(d.focused(), "CT408S36");
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Precio_lis FROM FECHAP WHERE Cod_prod = 1001 AND Fecha_prec = '2026-03-01' FOR UPDATE"))
      << holder.last_error();
  d.run("type 01/03/2026; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
  // The removal from the list meets the held dated price: given up, it
  // says so and nothing is gone.
  d.esc();
  d.recorder().shown.clear();
  d.answer(Answer::Yes);
  d.answer(Answer::Cancel);
  d.click("cCT408B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_prices_delete_question, "FECHAP   reservado por otro",
                                                 k_prices_given_up_text}));
  EXPECT_EQ(dated(1), "2026-03-01 5.00, 2026-03-02 6.00");
  EXPECT_EQ(value(screen, "CT408A543"), "1");
  // Waited for: the other workstation lets the row go, and every dated
  // price goes, then the product's row in the list.
  d.recorder().shown.clear();
  auto transcript = d.recorder().on_shown;
  d.recorder().on_shown = [&holder, transcript](const Shown& s) {
    transcript(s);
    if (s.text == "FECHAP   reservado por otro") holder.commit();
  };
  d.answer(Answer::Yes);
  d.answer(Answer::Retry);
  d.click("cCT408B5");
  d.recorder().on_shown = transcript;
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_prices_delete_question, "FECHAP   reservado por otro"}));
  EXPECT_EQ(dated(1), "");
  EXPECT_EQ(price_in_force(1), "none");
  EXPECT_EQ(value(screen, "CT408A543"), "3");
  d.click("cCT408B4");
}

// A price typed over a dated price another session holds stays typed: the
// write says it reserved once, the grid keeps 660; the close box, Esc and
// Salir each ask, No keeping it. Once the row is free Tab stores it, and the
// screen closes with no question; while it is held Sí at Salir closes with
// nothing stored.
TEST_P(TprecpaLocks, APriceTypedOverAHeldRowStaysTypedUntilItIsStored) {
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-01', 95)");
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-04-01', 120)");
  const char* typed = "01/03/2026 660.00, 01/04/2026 120.00, _";
  for (bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "the row freed" : "the row still held");
    CT408 screen(Decimal(1001));
    FormDriver d(screen);
    d.open();
    d.run("tab");
    ASSERT_EQ(d.focused(), "CT408S36");
    RawConnection holder(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(holder.exec("SELECT Precio_lis FROM FECHAP WHERE Cod_prod = 1001 AND Fecha_prec = '2026-03-01' "
                            "FOR UPDATE"))
        << holder.last_error();
    d.run("tab; type 660; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text}));
    EXPECT_EQ(shown(*screen.prices), typed);
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(way);
      d.recorder().shown.clear();
      d.answer(Answer::No);
      if (way == 0) screen.QueryUnload();
      if (way == 1) d.esc();
      if (way == 2) d.click("cCT408B4");
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_discard_text}));
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(shown(*screen.prices), typed);
    }
    d.recorder().shown.clear();
    if (freed) {
      holder.commit();
      d.click("CT408S36");
      EXPECT_EQ(screen.prices->ActiveColumn, 2);
      d.run("tab");
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      EXPECT_EQ(dated(1), "2026-03-01 660.00, 2026-04-01 120.00");
      EXPECT_EQ(price_in_force(1), "660.00");
      d.click("cCT408B4");
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    } else {
      d.answer(Answer::Yes);
      d.click("cCT408B4");
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_discard_text}));
      holder.commit();
      EXPECT_EQ(dated(1), "2026-03-01 95.00, 2026-04-01 120.00");
    }
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
    db_->exec("UPDATE FECHAP SET Precio_lis = 95 WHERE Fecha_prec = '2026-03-01'");
  }
}

// The product's removal from list 1 refused at the commit of its first
// dated price's delete (a deferred constraint trigger): said once in the
// database's words, the screen stays on list 1 with its price stored.
TEST_P(TprecpaLocks, ARemovalTheDatabaseRefusesAtItsCommitKeepsTheList) {
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-03-01', 95)");
  db_->exec("CREATE FUNCTION f_no() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'regla'; END $$");
  db_->exec("CREATE CONSTRAINT TRIGGER t_no AFTER DELETE ON FECHAP DEFERRABLE INITIALLY DEFERRED "
            "FOR EACH ROW EXECUTE FUNCTION f_no()");
  CT408 screen(Decimal(1001));
  FormDriver d(screen);
  d.open();
  d.answer(Answer::Yes);
  d.click("cCT408B5");
  ASSERT_EQ(d.boxes().size(), 2u);
  EXPECT_EQ(d.boxes().front(), k_prices_delete_question);
  EXPECT_NE(d.boxes().back().find("regla"), std::string::npos) << d.boxes().back();
  ASSERT_FALSE(screen.released);
  EXPECT_EQ(value(screen, "CT408A543"), "1");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(dated(1), "2026-03-01 95.00");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 1001 AND Cod_lista = 1"), "1");
  screen.ReleaseAll();
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, TprecpaLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
