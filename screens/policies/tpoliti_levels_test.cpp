// The policies screen's keys and profile rows driven headless over a real
// database: a new policy with two keys and their rows, committed when the
// focus comes back to the header; the key's rules and lookups; moves among
// the keys; changes, duplicates and deletes of keys and rows in their
// order; the copy from another family and subfamily and the generation of
// defaults with their reloads; keys and rows held by another workstation.
#include "screens/policies/tpoliti.h"

#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "screens/policies/policy_procedures.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using lists_testing::ScreenTest;

class TpolitiLevels : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    for (const char* row : {"1, 'PESOS'", "2, 'DOLARES'"})
      db_->exec(std::string("INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (") + row + ")");
    for (const char* row : {"3, 'BEBIDAS'", "5, 'LACTEOS'"})
      db_->exec(std::string("INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (") + row + ")");
    for (const char* row : {"3, 10, 'GASEOSAS'", "3, 20, 'AGUAS'", "5, 10, 'LECHES'", "5, 3, 'QUESOS'"})
      db_->exec(std::string("INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc) VALUES (") + row + ")");
    for (const char* row : {"1, 'F', 'CONTADO'", "2, 'C', 'TREINTA DIAS'", "7, 'V', 'VALORES'"})
      db_->exec(std::string("INSERT INTO PERFIL (PlazCod, PlazTip, PlazDesc) VALUES (") + row + ")");
  }
  void TearDown() override {
    set_policy_defaults(nullptr);
    ScreenTest::TearDown();
  }
  void policy(int code, const char* desc) {
    db_->exec("INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (" + std::to_string(code) + ", '" + desc +
              "', 0)");
  }
  void key(int p, int m, int f, int s) {
    db_->exec("INSERT INTO POLMSF (PoliCod, PoliMoneda, Cod_famili, SFamCod) VALUES (" + std::to_string(p) + ", " +
              std::to_string(m) + ", " + std::to_string(f) + ", " + std::to_string(s) + ")");
  }
  void row(int p, int m, int f, int s, int plaz, const char* desf = "0") {
    db_->exec("INSERT INTO POLITE (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazSug, PlazRecF, PlazDesF, SFamVPct, "
              "SFamCPct, PlazCod) VALUES (" +
              std::to_string(p) + ", " + std::to_string(m) + ", " + std::to_string(f) + ", " + std::to_string(s) +
              ", 'S', 0, " + desf + ", 0, 0, " + std::to_string(plaz) + ")");
  }
  // The keys another workstation sees: "1/3/10 1/3/20".
  std::string keys_seen(int p) {
    std::string out;
    for (int m = 0; m <= 2; ++m)
      for (int f : {3, 5})
        for (int s : {3, 10, 20})
          if (seen("SELECT COUNT(*) FROM POLMSF WHERE PoliCod = " + std::to_string(p) + " AND PoliMoneda = " +
                   std::to_string(m) + " AND Cod_famili = " + std::to_string(f) + " AND SFamCod = " +
                   std::to_string(s)) == "1")
            out += (out.empty() ? "" : " ") + std::to_string(m) + "/" + std::to_string(f) + "/" + std::to_string(s);
    return out;
  }
  // The profiles of a key another workstation sees: "1 2".
  std::string rows_seen(int p, int m, int f, int s) {
    std::string out;
    for (int plaz : {1, 2, 7, 9})
      if (seen("SELECT COUNT(*) FROM POLITE WHERE PoliCod = " + std::to_string(p) + " AND PoliMoneda = " +
               std::to_string(m) + " AND Cod_famili = " + std::to_string(f) + " AND SFamCod = " + std::to_string(s) +
               " AND PlazCod = " + std::to_string(plaz)) == "1")
        out += (out.empty() ? "" : " ") + std::to_string(plaz);
    return out;
  }
  // The key shown: "1/3/10 PESOS/BEBIDAS/GASEOSAS".
  static std::string key_shown(CT396& s) {
    return s.number("a1278polim").to_string(0) + "/" + s.number("a236cod_fa").to_string(0) + "/" +
           s.number("a253sfamco").to_string(0) + " " + qv_rtrim(value(s, "CT396A1275")) + "/" +
           qv_rtrim(value(s, "CT396A989")) + "/" + qv_rtrim(value(s, "CT396A255"));
  }
  // The grid's rows: "1:Fecha de Factura:CONTADO 0::" (the insert row last).
  static std::string grid_shown(CT396& s) {
    CQvSubTrn& g = *s.grids.front();
    std::string out;
    for (int p = 1; p <= g.live_rows(); ++p) {
      auto cell = [&](const char* f) { return g.table->cell(p, g.table->field_index(f)); };
      out += (p > 1 ? " " : "") + std::get<Decimal>(cell("a122plazco")).to_string(0) + ":" +
             qv_rtrim(qv_text(cell("a1279plazt"))) + ":" + qv_rtrim(qv_text(cell("a150plazde")));
    }
    return out;
  }
  // From the header to the key level's currency.
  static void into_keys(FormDriver& d, CT396& screen) {
    screen.control("CT396A1278")->SetFocus();
    ASSERT_EQ(screen.qv_curr_level, 120) << (d.boxes().empty() ? "" : d.boxes().front());
  }
};

// A profile's row is a new or a stored one as the grid's existence read
// finds it now: one another station removed or stored again while the grid
// is open, came back to.
TEST_P(TpolitiLevels, TheRowsModeFollowsWhatIsStored) {
  policy(4, "MAYORISTA");
  key(4, 1, 3, 10);
  row(4, 1, 3, 10, 1);
  row(4, 1, 3, 10, 2);
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 4; tab; tab; tab");
  ASSERT_EQ(d.focused(), "CT396A1278") << (d.boxes().empty() ? "" : d.boxes().front());
  d.run("type 1; tab; type 3; tab; type 10; tab");
  ASSERT_EQ(d.focused(), "CT396S38") << (d.boxes().empty() ? "" : d.boxes().front());
  expect_row_modes_follow_the_store(
      screen, *screen.grids.front(),
      "DELETE FROM POLITE WHERE PoliCod = 4 AND PoliMoneda = 1 AND Cod_famili = 3 AND SFamCod = 10 AND PlazCod = 1",
      "INSERT INTO POLITE (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazSug, PlazRecF, PlazDesF, SFamVPct, "
      "SFamCPct, PlazCod) VALUES (4, 1, 3, 10, 'S', 0, 0, 0, 0, 1)");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  screen.ReleaseAll();
}

TEST_P(TpolitiLevels, ANewPolicyWithTwoKeysAndTheirRowsIsCommittedAtTheHeader) {
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 4; tab; type mayorista; tab; type 0; tab");
  ASSERT_EQ(d.focused(), "CT396A1278") << (d.boxes().empty() ? "" : d.boxes().front());
  EXPECT_EQ(screen.qv_curr_level, 120);
  // The first key: its names looked up; passing its last field writes it
  // and leads into its rows.
  d.run("type 1; tab; type 3; tab; type 10; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(key_shown(screen), "1/3/10 PESOS/BEBIDAS/GASEOSAS");
  ASSERT_EQ(d.focused(), "CT396S38");
  EXPECT_EQ(screen.qv_curr_level, 121);
  // A row typed through; a row with only its profile takes blanks and zeros.
  d.run("type 1; tab; type s; tab; type 5; tab; type 1.5; tab; type 2; tab; type 3; tab");
  d.run("type 7; tab; tab; tab; tab; tab; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(grid_shown(screen), "1:Fecha de Factura:CONTADO 7::VALORES 0::");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM POLITI"), "0");  // nothing committed yet
  // Esc: back to the keys, where a new key starts blank.
  d.esc();
  EXPECT_EQ(d.focused(), "CT396A1278");
  EXPECT_EQ(key_shown(screen), "0/0/0 //");
  d.run("type 2; tab; type 3; tab; type 20; tab; type 2; tab; tab; tab; tab; tab; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // Back at the header: all of it committed at once.
  d.esc();
  d.esc();
  EXPECT_EQ(d.focused(), "CT396A126");
  EXPECT_EQ(seen("SELECT PoliDes FROM POLITI WHERE PoliCod = 4"), "MAYORISTA");
  EXPECT_EQ(keys_seen(4), "1/3/10 2/3/20");
  EXPECT_EQ(rows_seen(4, 1, 3, 10), "1 7");
  EXPECT_EQ(rows_seen(4, 2, 3, 20), "2");
  EXPECT_EQ(seen("SELECT PlazSug FROM POLITE WHERE PoliCod = 4 AND PlazCod = 1"), "S");
  EXPECT_EQ(seen("SELECT SFamCPct FROM POLITE WHERE PoliCod = 4 AND PlazCod = 1").substr(0, 1), "3");
  EXPECT_EQ(seen("SELECT PlazSug FROM POLITE WHERE PoliCod = 4 AND PlazCod = 7"), "");
  // The policy shown again: its first key and that key's rows.
  d.run("type 4; tab");
  EXPECT_EQ(key_shown(screen), "1/3/10 PESOS/BEBIDAS/GASEOSAS");
  EXPECT_EQ(grid_shown(screen), "1:Fecha de Factura:CONTADO 7::VALORES 0::");
  screen.ReleaseAll();
}

TEST_P(TpolitiLevels, TheKeysRulesAndLookups) {
  policy(1, "MAYORISTA");
  key(1, 1, 3, 10);
  row(1, 1, 3, 10, 2);
  struct Case {
    const char* what;
    const char* typed;  // at the currency
    std::vector<std::string> boxes;
    const char* focus;
  };
  const Case cases[] = {
      {"a currency MONEDA lacks", "type 9; tab", {"No existe \"PoliMone\".."}, "CT396A1278"},
      {"a family FAMILI lacks", "type 1; tab; type 4; tab", {"No existe \"Familia\".."}, "CT396A236"},
      {"family 0 is no family either", "type 1; tab; type 0; tab", {"No existe \"Familia\".."}, "CT396A236"},
      {"a subfamily of another family", "type 1; tab; type 5; tab; type 20; tab", {"No existe \"SubFamilia\".."},
       "CT396A253"},
      {"an existing key opens for update", "type 1; tab; type 3; tab; type 10; tab", {}, "CT396S38"},
      {"a profile PERFIL lacks", "type 1; tab; type 3; tab; type 20; tab; type 9; tab",
       {"No existe \"Perfil de Vencimientos\".."}, "CT396S38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    CT396 screen(0);
    FormDriver d(screen);
    d.open();
    into_keys(d, screen);
    d.recorder().shown.clear();
    d.run(c.typed);
    EXPECT_EQ(d.boxes(), c.boxes);
    EXPECT_EQ(d.focused(), c.focus);
    if (c.boxes.empty()) {
      EXPECT_EQ(grid_shown(screen), "2:Comercial:TREINTA DIAS 0::");
    }
    // A row refused at its profile is not written.
    EXPECT_EQ(rows_seen(1, 1, 3, 10), "2");
    screen.ReleaseAll();
  }
}

TEST_P(TpolitiLevels, AKeyGoesWithItsRowsAndARowAlone) {
  policy(1, "MAYORISTA");
  key(1, 1, 3, 10);
  key(1, 1, 3, 20);
  key(1, 2, 5, 3);
  row(1, 1, 3, 10, 1);
  row(1, 1, 3, 10, 2);
  row(1, 1, 3, 10, 7);
  row(1, 1, 3, 20, 1);
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  into_keys(d, screen);
  EXPECT_EQ(key_shown(screen), "1/3/10 PESOS/BEBIDAS/GASEOSAS");
  // Answered no: nothing goes.
  d.answer(Answer::No);
  d.click("cCT396B5");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{"Eliminar toda la información en Subfamilia en Política ?"});
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(rows_seen(1, 1, 3, 10), "1 2 7");
  // Yes: the rows, then the key; the next key of the policy is shown and the
  // deletes wait for the header's commit.
  d.answer(Answer::Yes);
  d.click("cCT396B5");
  EXPECT_EQ(key_shown(screen), "1/3/20 PESOS/BEBIDAS/AGUAS");
  EXPECT_EQ(d.focused(), "CT396A1278");
  EXPECT_EQ(keys_seen(1), "1/3/10 1/3/20 2/5/3");
  EXPECT_EQ(screen.qv_after_trn, 1);
  // A row of the key shown, from the grid.
  screen.grids.front()->SetFocus();
  d.recorder().shown.clear();
  d.answer(Answer::Yes);
  d.click("cCT396B5");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_delete_question});
  EXPECT_EQ(grid_shown(screen), "0::");
  // Deleting on the insert row deletes nothing.
  d.recorder().shown.clear();
  d.click("cCT396B5");
  EXPECT_TRUE(d.boxes().empty());
  // Back at the header the deletes are committed.
  d.esc();
  d.esc();
  EXPECT_EQ(keys_seen(1), "1/3/20 2/5/3");
  EXPECT_EQ(rows_seen(1, 1, 3, 10), "");
  EXPECT_EQ(rows_seen(1, 1, 3, 20), "");
  screen.ReleaseAll();
}

TEST_P(TpolitiLevels, APolicyGoesOnceItsKeysAreDeletedOneByOne) {
  policy(9, "NUEVE");
  key(9, 1, 3, 10);
  row(9, 1, 3, 10, 1);
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  d.answer(Answer::Yes);
  d.click("cCT396B5");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{std::string(k_trn_refused_text) + " Subfamilia en Política "});
  into_keys(d, screen);
  d.answer(Answer::Yes);
  d.click("cCT396B5");
  EXPECT_EQ(screen.qv_mode, "INS");  // the policy's last key went
  d.esc();
  EXPECT_EQ(d.focused(), "CT396A126");
  EXPECT_EQ(keys_seen(9), "");
  d.recorder().shown.clear();
  d.answer(Answer::Yes);
  d.click("cCT396B5");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_delete_question});
  EXPECT_EQ(seen("SELECT COUNT(*) FROM POLITI"), "0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM POLITE"), "0");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(value(screen, "CT396A126"), "0");
  screen.ReleaseAll();
}

TEST_P(TpolitiLevels, CopyFromAnotherFamilyAndSubfamilyAndGenerate) {
  policy(1, "MAYORISTA");
  key(1, 1, 3, 10);
  key(1, 1, 5, 10);
  row(1, 1, 5, 10, 1, "2.5");
  row(1, 1, 5, 10, 7);
  row(1, 1, 3, 10, 7, "9");
  std::vector<std::pair<long, long>> choices = {{3, 10}, {5, 10}, {-1, -1}};
  size_t asked = 0;
  // The chooser's two lists: a family, then one of its subfamilies; (-1, -1)
  // closes the family list without a choice.
  QVModalRunner previous = set_modal_runner([&](QVForm& form) {
    auto& list = dynamic_cast<QVWorkPanel&>(form);
    FormDriver d(list);
    d.open();
    const auto& [family, subfamily] = choices[std::min(asked / 2, choices.size() - 1)];
    bool family_list = asked % 2 == 0;
    if (family < 0) {
      ++asked;
      ++asked;
      d.esc();
      return;
    }
    ++asked;
    list.av[list.definition().return_attr] = Decimal(family_list ? family : subfamily);
    list.EnterEvent();
  });
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  into_keys(d, screen);
  // The family and subfamily shown: refused, nothing copied.
  d.click("cCT396B47");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_poli_copy_choice_text});
  EXPECT_EQ(grid_shown(screen), "7::VALORES 0::");
  // The same subfamily code under another family: copied, the target's own
  // row kept, the grid reloaded.
  d.click("cCT396B47");
  EXPECT_EQ(grid_shown(screen), "1:Fecha de Factura:CONTADO 7::VALORES 0::");
  EXPECT_EQ(screen.av14fami, 5);
  EXPECT_EQ(screen.av13subf, 10);
  EXPECT_EQ(seen("SELECT PlazDesF FROM POLITE WHERE PoliCod = 1 AND Cod_famili = 3 AND PlazCod = 7").substr(0, 1),
            "9");
  // The chooser closed: the last choice is copied again.
  db_->exec("DELETE FROM POLITE WHERE Cod_famili = 3 AND PlazCod = 1");
  d.click("cCT396B47");
  EXPECT_EQ(grid_shown(screen), "1:Fecha de Factura:CONTADO 7::VALORES 0::");
  set_modal_runner(previous);
  // Generate: the policy's code handed on, the level reloaded.
  std::vector<int> generated;
  set_policy_defaults([&](int& p) {
    generated.push_back(p);
    db_->exec("INSERT INTO POLITE (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazCod) VALUES (1, 1, 3, 10, 2)");
  });
  d.click("cCT396B49");
  EXPECT_EQ(generated, std::vector<int>{1});
  EXPECT_EQ(grid_shown(screen), "1:Fecha de Factura:CONTADO 2:Comercial:TREINTA DIAS 7::VALORES 0::");
  screen.ReleaseAll();
}

TEST_P(TpolitiLevels, MovesAmongThePolicysKeysAndARowChanged) {
  policy(1, "MAYORISTA");
  policy(2, "MINORISTA");
  key(1, 1, 3, 20);
  key(1, 1, 5, 3);
  key(1, 2, 3, 10);
  key(2, 1, 3, 10);
  row(1, 1, 3, 20, 2);
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  into_keys(d, screen);
  struct Step {
    void (QVTransaction::*move)();
    const char* shows;
  };
  const Step steps[] = {{&QVTransaction::DoNext, "1/5/3 PESOS/LACTEOS/QUESOS"},
                        {&QVTransaction::DoNext, "2/3/10 DOLARES/BEBIDAS/GASEOSAS"},
                        {&QVTransaction::DoNext, "2/3/10 DOLARES/BEBIDAS/GASEOSAS"},
                        {&QVTransaction::DoFirst, "1/3/20 PESOS/BEBIDAS/AGUAS"},
                        {&QVTransaction::DoLast, "2/3/10 DOLARES/BEBIDAS/GASEOSAS"}};
  for (const Step& st : steps) {
    (screen.*st.move)();
    EXPECT_EQ(key_shown(screen), st.shows);
    EXPECT_EQ(screen.number("a126polico"), Decimal(1));  // the policy stays
    EXPECT_EQ(d.focused(), "CT396A1278");
  }
  // A row of the first key changed: the five values rewritten, the key kept.
  screen.DoFirst();
  d.run("tab; tab; tab");
  ASSERT_EQ(d.focused(), "CT396S38");
  d.run("tab; type n; tab; type 4.25; tab; tab; tab; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // Deleting the middle key shows the first key whose columns are each at or
  // above the deleted one's: none here, so a new key.
  screen.control("CT396A1278")->SetFocus();
  screen.DoNext();
  d.answer(Answer::Yes);
  d.click("cCT396B5");
  EXPECT_EQ(key_shown(screen), "0/0/0 //");
  EXPECT_EQ(screen.qv_mode, "INS");
  d.esc();
  EXPECT_EQ(seen("SELECT PlazSug FROM POLITE WHERE PoliCod = 1 AND PlazCod = 2"), "N");
  EXPECT_EQ(seen("SELECT PlazDesF FROM POLITE WHERE PoliCod = 1 AND PlazCod = 2").substr(0, 4), "4.25");
  EXPECT_EQ(keys_seen(1), "1/3/20 2/3/10");
  screen.ReleaseAll();
}

// Policy 5 opens on its key 1/3/10 and its profile; another station then
// deletes both. The clerk types 1/3/10 again: "No se encontró el registro",
// the focus kept on the subfamily, and nothing is made again; Salir asks
// "¿Descarta modificaciones? (S/N)" and Sí closes with the key still gone.
TEST_P(TpolitiLevels, AKeyShownThenDeletedElsewhereIsSaidGoneWhenTyped) {
  policy(5, "MAYORISTA");
  key(5, 1, 3, 10);
  row(5, 1, 3, 10, 1);
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  into_keys(d, screen);
  ASSERT_EQ(key_shown(screen), "1/3/10 PESOS/BEBIDAS/GASEOSAS");
  db_->exec("DELETE FROM POLITE WHERE PoliCod = 5");
  db_->exec("DELETE FROM POLMSF WHERE PoliCod = 5");
  d.run("type 1; tab; type 3; tab; type 10; tab");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_not_found_text});
  EXPECT_EQ(d.focused(), "CT396A253");
  d.answer(Answer::Yes);
  d.click("cCT396B4");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_not_found_text, k_trn_discard_text}));
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(keys_seen(5), "");
  EXPECT_EQ(rows_seen(5, 1, 3, 10), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, TpolitiLevels, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Keys and rows held by another workstation.
class TpolitiLevelsLocks : public TpolitiLevels {};

TEST_P(TpolitiLevelsLocks, AKeyOrARowHeldElsewhereIsRefusedAndADeleteGivenUpLeavesAll) {
  policy(1, "MAYORISTA");
  key(1, 1, 3, 10);
  key(1, 1, 3, 20);
  row(1, 1, 3, 20, 1);
  row(1, 1, 3, 20, 2);
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(other.exec("SELECT PoliCod FROM POLMSF WHERE PoliCod = 1 AND SFamCod = 10 FOR UPDATE"))
      << other.last_error();
  ASSERT_TRUE(other.exec("SELECT PlazSug FROM POLITE WHERE PoliCod = 1 AND SFamCod = 20 AND PlazCod = 2 FOR UPDATE"))
      << other.last_error();
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  into_keys(d, screen);
  d.run("type 1; tab; type 3; tab; type 10; tab");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_locked_text});
  EXPECT_EQ(d.focused(), "CT396A253");
  // The other key opens; its held row does not.
  d.recorder().shown.clear();
  d.run("type 20; tab");
  ASSERT_EQ(d.focused(), "CT396S38") << (d.boxes().empty() ? "" : d.boxes().front());
  d.run("type 2; tab");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_locked_text});
  // The key's delete waits for the held row; given up, nothing is deleted.
  screen.control("CT396A1278")->SetFocus();
  d.recorder().shown.clear();
  d.answer(Answer::Yes);
  d.answer(Answer::Cancel);
  d.click("cCT396B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminar toda la información en Subfamilia en Política ?",
                                                 "POLITE   reservado por otro"}));
  screen.ReleaseAll();
  other.commit();
  EXPECT_EQ(keys_seen(1), "1/3/10 1/3/20");
  EXPECT_EQ(rows_seen(1, 1, 3, 20), "1 2");
}

TEST_P(TpolitiLevelsLocks, AKeyAndARowAnotherWorkstationIsStillAddingAreRefused) {
  policy(1, "MAYORISTA");
  key(1, 1, 3, 10);
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(other.exec("INSERT INTO POLMSF (PoliCod, PoliMoneda, Cod_famili, SFamCod) VALUES (1, 1, 5, 10)"));
  ASSERT_TRUE(other.exec("INSERT INTO POLITE (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazCod) "
                         "VALUES (1, 1, 3, 10, 2)"));
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  into_keys(d, screen);
  // The other's key is not committed yet: the insert can't take it.
  d.run("type 1; tab; type 5; tab; type 10; tab");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_locked_text});
  EXPECT_EQ(d.focused(), "CT396A253");  // the grid is not entered
  EXPECT_EQ(screen.qv_curr_level, 120);
  d.recorder().shown.clear();
  screen.control("CT396A1278")->SetFocus();
  d.run("type 1; tab; type 3; tab; type 10; tab");
  ASSERT_EQ(d.focused(), "CT396S38") << (d.boxes().empty() ? "" : d.boxes().front());
  d.run("type 2; tab; tab; tab; tab; tab; tab");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_locked_text});
  screen.ReleaseAll();
  other.commit();
}

INSTANTIATE_TEST_SUITE_P(Backends, TpolitiLevelsLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
