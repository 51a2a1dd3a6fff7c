// The price-list screen driven headless over a real database: what it hands
// back to its caller, the list it creates, the moves that stay on its list,
// the deletes the referring tables refuse, the right asked before opening
// and a list held by another workstation.
#include "pricing/screen/tnewpri.h"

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
      if (!screen.released) d.esc();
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
