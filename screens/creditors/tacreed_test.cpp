// The creditor screen driven headless over a real database on either
// server: a new creditor as it is stored with its registration line and the
// empty record after it, the moves and the selection, a change on each
// page, a duplicate number, the delete's checks in their order and a delete
// with status rows, rows another workstation holds, the right to change an
// imputation, the price-list page and the status grid's rules; and the
// creditors' list with its filters, row cap and the screen "Agregar" opens.
#include "screens/creditors/tacreed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/support/datetime.h"
#include "runtime/support/qvdates.h"
#include "screens/creditors/modules.h"
#include "screens/creditors/wselacre.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using lists_testing::check_cases;
using lists_testing::joined;
using lists_testing::ListCase;
using testing::RawConnection;

const Date k_today(2026, 12, 27);

class Tacreed : public lists_testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    previous_clock_ = set_clock(std::make_shared<ManualClock>(DateTime(k_today, 10, 0, 0)));
    show_user_panel();
    register_creditors_modules();
    for (const char* sql : {
             "INSERT INTO PAISES (Cod_pais, Des_pais) VALUES (1, 'URUGUAY')",
             "INSERT INTO DEPART (Cod_dep, Des_dep) VALUES (0, 'SIN DEPARTAMENTO')",
             "INSERT INTO DEPART (Cod_dep, Des_dep) VALUES (10, 'MONTEVIDEO')",
             "INSERT INTO LOCALI (Cod_loc, Des_loc) VALUES (0, 'SIN LOCALIDAD')",
             "INSERT INTO ZONAS (ZonaCod, ZonaDesc) VALUES ('    ', 'SIN ZONA')",
             "INSERT INTO ZONAS (ZonaCod, ZonaDesc) VALUES ('NORT', 'NORTE')",
             "INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (0, 'VARIOS')",
             "INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (3, 'FERRETERIA')",
             "INSERT INTO PERFIL (PlazCod, PlazDesc) VALUES (0, 'CONTADO')",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211101, 'PROVEEDORES PLAZA')",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211102, 'PROVEEDORES EXTERIOR')",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1, 211101)",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2, 211102)",
             "INSERT INTO CUESTT (CueSCod, CueSDet) VALUES (0, 'NORMAL')",
             "INSERT INTO CUESTT (CueSCod, CueSDet) VALUES (5, 'MOROSO')",
         })
      db_->exec(sql);
  }
  void TearDown() override {
    if (previous_clock_) set_clock(previous_clock_);
    set_creditor_hooks({});
    ScreenTest::TearDown();
  }
  // A stored creditor: registered on `registered`, imputation 1.
  void creditor(int number, const std::string& name, const std::string& registered = "2025-06-01") {
    db_->exec("INSERT INTO ACREED (Nro_acreed, Acr_fecha_, ProvLst1, ProvLst2, ProvApLst, ProvTrRent, PrTrIVA, "
              "ProvRetTOT, Nom_acreed, Ruc_acreed, Dir_acreed, AcreRzSoc, Acr_cod_po, Tel_fax_ac, Acr_tope_c, "
              "Acr_bonifi, ProFax, ProeMail, ProvStat, ProvRef1, ProvRef2, ProvRetRg, ProvTopeRg, ProvTRMon, "
              "ProvRetIVA, ProvFAElec, ProvEMail2, Actualiza, Cod_pais, Cod_dep, Cod_loc, ZonaCod, Cod_ramo, "
              "Cod_imputa, PlazCod, PoliCod, Acr_ult_li, PlazValor1, PlazValor2, PlazValor3, DPRO_DESC, DPRO_RF, "
              "DPRO_TIPDO) VALUES (" +
              std::to_string(number) + ", '" + registered + "', 0, 0, 'N', 100, 0, 45, '" + name +
              "', '211234560019', 'CALLE 1', 'RAZON', '11200', '2900', 0, 0, '', '', 0, 'REF UNO', '', 0, 0, 0, 0, "
              "'2025-01-02', '', 1, 1, 10, 0, 'NORT', 3, 1, 0, 0, 4, 7, 0, 0, 0, 0, 0)");
  }
  std::string col(int number, const std::string& column) {
    return seen("SELECT " + column + " FROM ACREED WHERE Nro_acreed = " + std::to_string(number));
  }
  std::string amount(int number, const std::string& column) {
    auto d = Decimal::parse(col(number, column));
    return d ? d->to_string(2) : "?";
  }
  std::string lines(int number) {
    return seen("SELECT COUNT(*) FROM ACRLIN WHERE Nro_acreed = " + std::to_string(number));
  }
  std::shared_ptr<Clock> previous_clock_;
};

// The fields of a new creditor typed from its key to the imputation;
// everything else is left as it starts.
const char* k_new_creditor =
    "type 7; tab; type proveedor siete; tab; type razon siete; tab; type 211234560019; tab; type 3; tab; "
    "type av italia 1; tab; type 1; tab; tab; tab; tab; type nort; tab; type 29001234; tab; tab; "
    "type ventas@siete.com.uy; tab; tab; type 1";

TEST_P(Tacreed, ANewCreditorIsStoredWithItsDefaultsAndItsRegistrationLine) {
  std::vector<long> updated;
  std::vector<CreditorHandOver> handed;
  set_creditor_hooks({.updated = [&](long& c) { updated.push_back(c); c = 999; },
                      .info = [&](CreditorHandOver& i) { handed.push_back(i); i.profile = 42; }});
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  ASSERT_EQ(d.focused(), "CT5A143");
  EXPECT_EQ(value(screen, "CT5V44"), "TAcreed");
  d.run(k_new_creditor);
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(value(screen, "CT5A146"), "FERRETERIA");
  EXPECT_EQ(value(screen, "CT5A145"), "NORTE");
  d.click("cCT5B3");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(d.focused(), "CT5S110");  // written: on to the status grid
  EXPECT_EQ(screen.frame->ActivePage, 5);
  EXPECT_EQ(col(7, "COUNT(*)"), "0");  // not committed yet
  d.esc();                            // back to the key: the commit point
  EXPECT_EQ(d.focused(), "CT5A143");

  // The row as written: the defaults, the typed values, the kept columns at 0.
  const std::pair<const char*, const char*> texts[] = {
      {"Nom_acreed", "PROVEEDOR SIETE"}, {"AcreRzSoc", "RAZON SIETE"}, {"Ruc_acreed", "211234560019"},
      {"Dir_acreed", "av italia 1"},     {"ZonaCod", "NORT"},          {"Tel_fax_ac", "29001234"},
      {"ProeMail", "ventas@siete.com.uy"}, {"ProvApLst", "N"},         {"Acr_fecha_", "2026-12-27"},
      {"ProvFAElec", "0001-01-01"},      {"Cod_ramo", "3"},            {"Cod_pais", "1"},
      {"Cod_dep", "0"},                  {"PlazCod", "0"},             {"PoliCod", "0"},
      {"Acr_ult_li", "1"},               {"PlazValor1", "0"},          {"DPRO_TIPDO", "0"},
  };
  for (const auto& [column, expected] : texts) EXPECT_EQ(qv_rtrim(col(7, column)), expected) << column;
  EXPECT_EQ(amount(7, "ProvTrRent"), "100.00");
  EXPECT_EQ(amount(7, "ProvRetTOT"), "45.00");
  EXPECT_EQ(amount(7, "Cod_imputa"), "1.00");
  EXPECT_EQ(amount(7, "DPRO_DESC"), "0.00");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM ACREED WHERE Nro_acreed = 7 AND (ProvRef1 IS NULL OR Actualiza IS NULL OR "
                 "ProFax IS NULL OR ProvEMail2 IS NULL OR Acr_cod_po IS NULL OR ProvStat IS NULL)"),
            "0");
  EXPECT_EQ(seen("SELECT Acr_texto FROM ACRLIN WHERE Nro_acreed = 7 AND Acr_linea = 1"),
            "Alta el " + qvdtoc(k_today) + " usuario ANA puesto CAJA1");
  // The saved creditor handed on, its number kept whatever came back.
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0], 7);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].name, "PROVEEDOR SIETE");
  EXPECT_EQ(handed[0].profile, 0);
  EXPECT_EQ(screen.av41plazco, 42);
  // A blank new creditor follows.
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.number("a143nro_ac"), Decimal(0));
  EXPECT_EQ(screen.text("a108nom_ac"), "");
  EXPECT_EQ(screen.frame->ActivePage, 1);
  // The key 0 of a new creditor is refused.
  d.run("type 0; tab");
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes().back(), "No puede ingresar un código de proveedor igual a cero");
}

// The withholding fields of the treatment page stand under their row
// heading, which covers the row from Impuesto to IVA and overlaps no field.
TEST_P(Tacreed, TheWithholdingsStandUnderTheirRowHeading) {
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  QVControl* heading = screen.find("lblCT5Retenc");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->Caption, "Retenciones / Resguardos");
  for (const char* name : {"lblCT5A133", "CT5A133", "lblCT5A137", "CT5A137", "lblCT5A136", "CT5A136"}) {
    QVControl* below = screen.find(name);
    ASSERT_NE(below, nullptr) << name;
    EXPECT_LE(heading->Top + heading->Height, below->Top) << name;
  }
  for (const char* name : {"CT5A137", "CT5A136"}) {
    QVControl* under = screen.find(name);
    EXPECT_LE(heading->Left, under->Left) << name;
    EXPECT_GE(heading->Left + heading->Width, under->Left + under->Width) << name;
  }
  QVControl* above = screen.find("CT5A127");  // the row above: the status of the account
  EXPECT_GE(heading->Left, above->Left + above->Width);
}

TEST_P(Tacreed, CreditorsAreFoundMovedAndSelected) {
  creditor(3, "TRES");
  creditor(5, "CINCO");
  creditor(9, "NUEVE");
  qv_register_module({.name = "wselacre", .title = "Selección de Acreedores", .run = [](const QVValue&) {},
                      .pick = [](QVValue& key) { key = Decimal(9); }});
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.number("a143nro_ac"), Decimal(3));  // the lowest, shown
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.run("type 5; tab");
  EXPECT_EQ(screen.text("a108nom_ac"), "CINCO");
  EXPECT_EQ(value(screen, "CT5A144"), "URUGUAY");
  EXPECT_EQ(value(screen, "CT5A148"), "PROVEEDORES PLAZA");
  struct Move {
    const char* what;
    void (CT5::*go)();
    int number;
  };
  const Move moves[] = {{"next", &CT5::DoNext, 9}, {"first", &CT5::DoFirst, 3}, {"last", &CT5::DoLast, 9},
                        {"next past the last", &CT5::DoNext, 9}};
  for (const Move& m : moves) {
    d.click("CT5A110");  // off to the second page
    ASSERT_EQ(screen.frame->ActivePage, 2) << m.what;
    (screen.*m.go)();
    EXPECT_EQ(screen.number("a143nro_ac"), Decimal(m.number)) << m.what;
    EXPECT_EQ(d.focused(), "CT5A143") << m.what;
    EXPECT_EQ(screen.frame->ActivePage, 1) << m.what;
  }
  d.run("type 3; tab");
  screen.DoSelect();
  EXPECT_EQ(screen.number("a143nro_ac"), Decimal(9));
  EXPECT_EQ(screen.text("a108nom_ac"), "NUEVE");
  EXPECT_EQ(d.focused(), "CT5A143");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
}

TEST_P(Tacreed, AChangeOnEachPageIsWrittenAndTheColumnsWithoutFieldsStay) {
  creditor(5, "CINCO");
  db_->exec("UPDATE ACREED SET Acr_fecha_ = '2026-12-27' WHERE Nro_acreed = 5");
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 5; tab; type cinco nuevo; tab; tab; tab; tab");
  d.run("type rambla 5; tab; tab; type 10");  // the address page
  d.click("CT5A117");                          // the treatment page's discount
  d.run("type 2.5");
  d.click("cCT5B3");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();
  EXPECT_EQ(qv_rtrim(col(5, "Nom_acreed")), "CINCO NUEVO");
  EXPECT_EQ(qv_rtrim(col(5, "Dir_acreed")), "rambla 5");
  EXPECT_EQ(col(5, "Cod_dep"), "10");
  EXPECT_EQ(amount(5, "Acr_bonifi"), "2.50");
  EXPECT_EQ(qv_rtrim(col(5, "ProvRef1")), "REF UNO");
  EXPECT_EQ(col(5, "Actualiza"), "1");
  EXPECT_EQ(col(5, "ProvFAElec"), "2025-01-02");
  EXPECT_EQ(col(5, "PlazValor1"), "7");
  // Changed on its registration day: its first audit line, whatever the counter held.
  EXPECT_EQ(col(5, "Acr_ult_li"), "1");
  EXPECT_EQ(lines(5), "1");
}

// Back on the first page by its tab, the focus is on the line of business
// it left; a code RAMOS lacks typed there is looked up again on Tab and by
// Confirm, in update and in insert mode, and nothing is stored.
TEST_P(Tacreed, ALineOfBusinessChangedOnARevisitedPageIsLookedUpAgain) {
  creditor(58, "CINCUENTA Y OCHO");
  struct Case {
    const char* mode;
    const char* to_the_line;  // from the key to the line of business
  };
  const Case cases[] = {
      {"UPD", "type 58; tab; click CT5A118"},
      {"INS", "type 7; tab; type proveedor siete; tab; type razon siete; tab; type 211234560019; tab"},
  };
  const std::vector<std::string> refused{"No existe \"Ramo\".."};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CT5 screen(0);
    FormDriver d(screen);
    d.open();
    d.run(c.to_the_line);
    ASSERT_EQ(d.focused(), "CT5A118") << (d.boxes().empty() ? "" : d.boxes().front());
    EXPECT_EQ(screen.qv_mode, c.mode);
    d.run("type 0; tab");
    ASSERT_EQ(d.focused(), "CT5A110");  // the address page
    screen.frame->Activate(1);          // a click on the first page's tab
    ASSERT_EQ(d.focused(), "CT5A118");
    d.recorder().shown.clear();
    d.run("type 99; tab");
    EXPECT_EQ(d.boxes(), refused);
    EXPECT_EQ(d.focused(), "CT5A118");
    EXPECT_EQ(screen.frame->ActivePage, 1);
    d.recorder().shown.clear();
    d.click("cCT5B3");
    EXPECT_EQ(d.boxes(), refused);
    EXPECT_EQ(d.focused(), "CT5A118");
  }
  EXPECT_EQ(col(58, "Cod_ramo"), "3");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM ACREED WHERE Nro_acreed = 7"), "0");
}

TEST_P(Tacreed, ANumberStoredMeanwhileElsewhereIsADuplicate) {
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  d.run(k_new_creditor);
  creditor(7, "OTRO");
  d.click("cCT5B3");
  ASSERT_FALSE(d.boxes().empty());
  EXPECT_EQ(d.boxes().front(), "Ya existe el registro");
  EXPECT_EQ(screen.qv_after_trn, 0);
  EXPECT_EQ(qv_rtrim(col(7, "Nom_acreed")), "OTRO");
}

TEST_P(Tacreed, TheDeleteIsRefusedByTheFirstTableThatNamesTheCreditor) {
  struct Check {
    const char* row;
    const char* display;
  };
  const Check checks[] = {
      {"INSERT INTO PIEZAS (PiezCod, PiezAcr) VALUES ('P1', 20)", " Pieza "},
      {"INSERT INTO PREFGE (GPrfCod, Nro_acreed) VALUES (1, 20)", " Preferencias Gestoría "},
      {"INSERT INTO MUESTRA (Nro_acreed, muesprod, muesfech, muesoper) VALUES (20, 1, '2026-01-01', 1)",
       " Muestra "},
      {"INSERT INTO SEGMENTO (SegmId, Nro_acreed, Cod_famili, SFamCod) VALUES (1, 20, 1, 1)", " Segmentos "},
      {"INSERT INTO GETPR (GeVPTipo, Nro_acreed) VALUES ('GT', 20)", " Tipo y Proveedor Gestoria "},
      {"INSERT INTO FAMPRO (ProdGrupCo, Nro_acreed) VALUES (1, 20)", " Familia de Proveedores "},
      {"INSERT INTO ACRRET (Nro_acreed, DGIRForm) VALUES (20, 1)", " Retención a Proveedor "},
      {"INSERT INTO CDOCUM (CDocuTip, CDocuNro, Nro_acreed) VALUES ('FC', 1, 20)", " Comprobante de Compra "},
      {"INSERT INTO ACRLIN (Nro_acreed, Acr_linea, Acr_texto) VALUES (20, 1, 'ALTA')", " Lineas de Acreedor "},
  };
  creditor(20, "VEINTE");
  // From the last table to the first: each refusal names the first that holds a row.
  for (int i = 8; i >= 0; --i) {
    db_->exec(checks[i].row);
    QVApplication::get().reset();
    CT5 screen(0);
    FormDriver d(screen);
    d.open();
    d.run("type 20; tab");
    screen.DoDelete();
    ASSERT_EQ(d.boxes().size(), 1u) << checks[i].display;
    EXPECT_EQ(d.boxes().front(), std::string("Eliminación no válida, hay información en %1") + checks[i].display);
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.esc();
  }
  EXPECT_EQ(col(20, "COUNT(*)"), "1");
}

TEST_P(Tacreed, ACreditorGoesWithItsStatusRowsAndLeavesNoRegistrationLine) {
  creditor(30, "TREINTA", "2026-12-27");
  creditor(31, "TREINTA Y UNO");
  for (const char* at : {"2025-01-01 08:00:00", "2025-06-01 09:30:00", "2026-02-01 10:15:00"})
    db_->exec(std::string("INSERT INTO ACRSTT (Nro_acreed, ProvFeStat, CueSCod) VALUES (30, '") + at + "', 5)");
  std::vector<long> updated;
  set_creditor_hooks({.updated = [&](long& c) { updated.push_back(c); }});
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 30; tab");
  d.answer(Answer::Yes);
  screen.DoDelete();
  EXPECT_EQ(joined(d.boxes()), "Eliminar toda la información en Acreedor ?");
  EXPECT_EQ(col(30, "COUNT(*)"), "0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM ACRSTT WHERE Nro_acreed = 30"), "0");
  EXPECT_EQ(lines(30), "0");
  ASSERT_EQ(updated.size(), 1u);  // the commit of the delete is handed on
  EXPECT_EQ(screen.number("a143nro_ac"), Decimal(31));
  EXPECT_EQ(screen.qv_mode, "UPD");
}

// Creditor 701's Razón Social changed by another station while the clerk
// looks at it (on SQLite nothing is locked then): the delete names it
// ("ACREED   modificado por otro") and shows it as it now is; Cancel
// deletes nothing, Retry goes on to the question over the row as it is.
TEST_P(Tacreed, ADeleteMeetsAnotherStationsChange) {
  if (GetParam() != testing::Backend::SQLite) GTEST_SKIP() << "the creditor read is held there";
  for (Answer retry : {Answer::Cancel, Answer::Retry}) {
    SCOPED_TRACE(retry == Answer::Cancel ? "Cancel" : "Retry");
    creditor(701, "SETECIENTOS UNO");
    CT5 screen(0);
    FormDriver d(screen);
    d.open();
    d.run("type 701; tab");
    ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
    {
      RawConnection station(db_->connect_string(), db_->session_setup(), true);
      ASSERT_TRUE(station.exec("UPDATE ACREED SET AcreRzSoc = 'RAZON DE OTRO' WHERE Nro_acreed = 701"));
    }
    d.answer(retry);
    if (retry == Answer::Retry) d.answer(Answer::Yes);
    screen.DoDelete();
    ASSERT_FALSE(d.boxes().empty());
    EXPECT_EQ(d.boxes().front(), "ACREED   modificado por otro");
    if (retry == Answer::Cancel) {
      EXPECT_EQ(d.boxes().size(), 1u);
      EXPECT_EQ(col(701, "COUNT(*)"), "1");
      EXPECT_EQ(screen.text("a111acrerz"), "RAZON DE OTRO");
    } else {
      EXPECT_EQ(col(701, "COUNT(*)"), "0");
    }
    screen.ReleaseAll();
    db_->exec("DELETE FROM ACREED");
  }
}

// Held on a creditor, the record after its delete is a blank new one under
// the held number: nothing of the creditor that follows it is shown or
// written with what is typed next.
TEST_P(Tacreed, AHeldCreditorDeletedLeavesABlankNewOneUnderItsNumber) {
  creditor(58, "CINCUENTA Y OCHO");
  creditor(60, "REFERIDO");
  CT5 screen(58);
  FormDriver d(screen);
  d.open();
  d.answer(Answer::Yes);
  screen.DoDelete();
  EXPECT_EQ(joined(d.boxes()), "Eliminar toda la información en Acreedor ?");
  EXPECT_EQ(col(58, "COUNT(*)"), "0");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.number("a143nro_ac"), Decimal(58));
  for (const char* control : {"CT5A108", "CT5A111", "CT5A109", "CT5A118", "CT5A146", "CT5A110"})
    EXPECT_EQ(value(screen, control), control == std::string("CT5A118") ? "0" : "") << control;
  for (const char* var : {"a108nom_ac", "a111acrerz", "a109ruc_ac", "a110dir_ac"}) EXPECT_EQ(screen.text(var), "") << var;

  d.recorder().shown.clear();
  screen.control("CT5A108")->SetFocus();
  d.run(std::string(k_new_creditor).substr(std::string("type 7; tab; ").size()));
  d.click("cCT5B3");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();
  EXPECT_EQ(qv_rtrim(col(58, "Nom_acreed")), "PROVEEDOR SIETE");
  EXPECT_EQ(qv_rtrim(col(58, "AcreRzSoc")), "RAZON SIETE");
  EXPECT_EQ(qv_rtrim(col(58, "Ruc_acreed")), "211234560019");
  EXPECT_EQ(qv_rtrim(col(58, "Dir_acreed")), "av italia 1");
  EXPECT_EQ(qv_rtrim(col(60, "Nom_acreed")), "REFERIDO");
}

TEST_P(Tacreed, TheImputationOfAnEarlierCreditorNeedsTheRight) {
  creditor(5, "CINCO");
  creditor(6, "SEIS", "2026-12-27");
  struct Case {
    const char* what;
    bool controlled;  // the pair 1249/4 is subject to rights
    int number;
    const char* refusal;
  };
  const Case cases[] = {
      {"registered earlier, without the right", true, 5, "No tiene permiso para modificar imputación"},
      {"registered today, without the right", true, 6, ""},
      {"registered earlier, the pair not controlled", false, 5, ""},
  };
  for (const Case& c : cases) {
    db_->exec("DELETE FROM OPCION");
    if (c.controlled) db_->exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (1249, 4)");
    QVApplication::get().reset();
    CT5 screen(0);
    FormDriver d(screen);
    d.open();
    d.run("type " + std::to_string(c.number) + "; tab");
    d.click("CT5A119");
    d.run("type 2");
    d.click("CT5A122");
    if (*c.refusal) {
      ASSERT_EQ(d.boxes().size(), 1u) << c.what;
      EXPECT_EQ(d.boxes().front(), c.refusal) << c.what;
      EXPECT_EQ(d.focused(), "CT5A119") << c.what;
      d.run("type 1");  // the stored imputation again passes
      d.click("CT5A122");
      EXPECT_EQ(d.boxes().size(), 1u) << c.what;
    } else {
      EXPECT_TRUE(d.boxes().empty()) << c.what << ": " << d.boxes().front();
      EXPECT_EQ(value(screen, "CT5A148"), "PROVEEDORES EXTERIOR") << c.what;
    }
    d.esc();
  }
}

TEST_P(Tacreed, ThePriceListPageChecksTheListsAndCreatesTheCreditorsOwn) {
  creditor(7, "SIETE", "2026-12-27");
  db_->exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (300, 'DOLARES', 2, 'C')");
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 7; tab");
  d.click("CT5A128");  // ticked
  d.run("tab; type 300; tab; tab");
  // A dollar list as the national one is refused.
  ASSERT_EQ(d.boxes().size(), 1u) << joined(d.boxes());
  EXPECT_EQ(d.boxes().front(),
            "No existe alguna de las listas, ó no se corresponde con la moneda, ó no son listas de compras");
  EXPECT_EQ(d.focused(), "CT5A130");
  // Both left at 0: the creditor's own pair is created and committed at once.
  d.click("CT5A129");
  d.run("type 0; tab; type 0; tab");
  EXPECT_EQ(screen.number("a129provls"), Decimal(100007));
  EXPECT_EQ(screen.number("a130provls"), Decimal(200007));
  EXPECT_EQ(seen("SELECT ListaTipo FROM LISTA WHERE Cod_lista = 200007"), "C");
  // Written as the focus went on to the status grid, committed at the key.
  EXPECT_EQ(d.focused(), "CT5S110");
  d.esc();
  EXPECT_EQ(col(7, "ProvApLst"), "S");
  EXPECT_EQ(col(7, "ProvLst1"), "100007");
  EXPECT_EQ(col(7, "ProvLst2"), "200007");
}

TEST_P(Tacreed, TheStatusGridKeepsDatedStatusesOfKnownCodes) {
  creditor(5, "CINCO");
  db_->exec("INSERT INTO ACRSTT (Nro_acreed, ProvFeStat, CueSCod) VALUES (5, '2025-01-01 08:00:00', 0)");
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 5; tab");
  d.click("cCT5B3");
  ASSERT_EQ(d.focused(), "CT5S110");
  CQvSubTrn& g = *screen.grids.front();
  EXPECT_EQ(g.text(), "01/01/25 08:00");
  EXPECT_EQ(g.text("a153cuesde"), "NORMAL");
  while (!g.on_insert_row()) screen.KeyPress(qvkey::k_down);
  // No date: refused with the datetime cell's notice, the focus stays.
  d.run("type 31/02/26 10:00; tab");
  EXPECT_TRUE(d.boxes().empty());
  ASSERT_FALSE(d.transcript().empty());
  EXPECT_EQ(d.transcript().back(), "status Invalid DateTime");
  EXPECT_EQ(g.ActiveColumn, 1);
  // A status without its row.
  d.run("type 01/03/26 10:00; tab; type 8; tab");
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes().back(), "No existe \"Status de Cuenta\"..");
  EXPECT_EQ(g.ActiveColumn, 2);
  d.run("type 5");
  EXPECT_TRUE(g.ValidCell(2));
  EXPECT_EQ(g.text("a153cuesde"), "MOROSO");
  d.run("tab");
  EXPECT_EQ(d.boxes().size(), 1u);
  d.esc();
  EXPECT_EQ(seen("SELECT CueSCod FROM ACRSTT WHERE Nro_acreed = 5 AND ProvFeStat = '2026-03-01 10:00:00'"), "5");
}

// A dated status's row is a new or a stored one as the grid's existence
// read finds it now: one another station removed or stored again while the
// grid is open, came back to.
TEST_P(Tacreed, TheStatusRowsModeFollowsWhatIsStored) {
  creditor(5, "CINCO");
  db_->exec("INSERT INTO ACRSTT (Nro_acreed, ProvFeStat, CueSCod) VALUES (5, '2025-01-01 08:00:00', 0)");
  db_->exec("INSERT INTO ACRSTT (Nro_acreed, ProvFeStat, CueSCod) VALUES (5, '2025-02-01 08:00:00', 5)");
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 5; tab");
  d.click("cCT5B3");
  ASSERT_EQ(d.focused(), "CT5S110");
  expect_row_modes_follow_the_store(
      screen, *screen.grids.front(),
      "DELETE FROM ACRSTT WHERE Nro_acreed = 5 AND ProvFeStat = '2025-01-01 08:00:00'",
      "INSERT INTO ACRSTT (Nro_acreed, ProvFeStat, CueSCod) VALUES (5, '2025-01-01 08:00:00', 0)");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  screen.ReleaseAll();
}

// "Confirmar" in the middle of a new status row finishes it as Tab from its
// last column does: the row is written once, and Confirmar after Tab wrote
// it writes nothing more; neither says the record exists.
TEST_P(Tacreed, ConfirmarFinishesTheStatusRowBeingTyped) {
  creditor(5, "CINCO");
  for (const char* typed : {"type 01/03/24 10:30; tab; type 5", "type 01/03/24 10:30; tab; type 5; tab"}) {
    SCOPED_TRACE(typed);
    db_->exec("DELETE FROM ACRSTT");
    {
      CT5 screen(0);
      FormDriver d(screen);
      d.open();
      d.run("type 5; tab");
      d.click("cCT5B3");
      ASSERT_EQ(d.focused(), "CT5S110");
      CQvSubTrn& g = *screen.grids.front();
      while (!g.on_insert_row()) screen.KeyPress(qvkey::k_down);
      d.run(typed);
      d.click("cCT5B3");
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      EXPECT_EQ(g.live_rows(), 2);
      d.click("cCT5B3");  // again, on the new insert row: nothing to write
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      d.esc();
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    }
    EXPECT_EQ(seen("SELECT COUNT(*) FROM ACRSTT WHERE Nro_acreed = 5"), "1");
    EXPECT_EQ(seen("SELECT CueSCod FROM ACRSTT WHERE Nro_acreed = 5 AND ProvFeStat = '2024-03-01 10:30:00'"), "5");
  }
}

// A code is looked up before its range: out of range without its row it
// gets the lookup's message, with its row the range's, naming the field;
// the focus stays either way.
TEST_P(Tacreed, ACodeIsLookedUpBeforeItsRangeIsChecked) {
  creditor(5, "CINCO");
  for (const char* sql : {
           "INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (-1, 'NEGATIVO')",
           "INSERT INTO PAISES (Cod_pais, Des_pais) VALUES (0, 'NINGUNO')",
           "INSERT INTO DEPART (Cod_dep, Des_dep) VALUES (-1, 'NEGATIVO')",
           "INSERT INTO LOCALI (Cod_loc, Des_loc) VALUES (-1, 'NEGATIVA')",
           "INSERT INTO PERFIL (PlazCod, PlazDesc) VALUES (-1, 'NEGATIVO')",
           "INSERT INTO POLITI (PoliCod, PoliDes) VALUES (-1, 'NEGATIVA')",
       })
    db_->exec(sql);
  struct Case {
    const char* control;
    const char* typed;
    const char* good;
    const char* message;
  };
  const Case cases[] = {
      {"CT5A118", "-2", "3", "No existe \"Ramo\".."},
      {"CT5A118", "-1", "3", "Campo Ramo fuera de rango"},
      {"CT5A112", "-1", "1", "No existe \"Pais\".."},
      {"CT5A112", "0", "1", "Campo País fuera de rango"},
      {"CT5A75", "-2", "10", "No existe \"Departamento\".."},
      {"CT5A75", "-1", "10", "Campo Departamento fuera de rango"},
      {"CT5A76", "-2", "0", "No existe \"Localidad\".."},
      {"CT5A76", "-1", "0", "Campo Localidad fuera de rango"},
      {"CT5A122", "-2", "0", "No existe \"Perfil de Vencimientos\".."},
      {"CT5A122", "-1", "0", "Campo Perfil de Vencimientos fuera de rango"},
      {"CT5A126", "-2", "0", "No existe \"Politica\".."},
      {"CT5A126", "-1", "0", "Campo Código de Politica fuera de rango"},
  };
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 5; tab");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + c.typed);
    d.recorder().shown.clear();
    d.click(c.control);
    ASSERT_EQ(d.focused(), c.control) << (d.boxes().empty() ? "" : d.boxes().front());
    d.run(std::string("type ") + c.typed + "; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(d.focused(), c.control);
    d.run(std::string("type ") + c.good + "; tab");
    EXPECT_EQ(d.boxes().size(), 1u);
    EXPECT_NE(d.focused(), c.control);
  }
}

TEST_P(Tacreed, AStoredStatusTheListDoesNotOfferIsToldAndWrittenAsActive) {
  creditor(3, "TRES");
  creditor(5, "CINCO");
  db_->exec("UPDATE ACREED SET ProvStat = 5");
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  // The record the screen opens on is shown without a word.
  EXPECT_EQ(screen.number("a143nro_ac"), Decimal(3));
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.run("type 5; tab");
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes().front(), "Estado del proveedor fuera de rango");
  EXPECT_EQ(screen.number("a127provst"), Decimal(0));
  d.click("cCT5B3");
  d.esc();
  EXPECT_EQ(col(5, "ProvStat"), "0");
  EXPECT_EQ(col(3, "ProvStat"), "5");
}

TEST_P(Tacreed, AScreenOpenedOnACreditorKeepsItsNumber) {
  creditor(5, "CINCO");
  struct Case {
    long number;
    const char* mode;
    const char* name;
  };
  const Case cases[] = {{5, "UPD", "CINCO"}, {8, "INS", ""}};
  for (const Case& c : cases) {
    QVApplication::get().reset();
    CT5 screen(c.number);
    FormDriver d(screen);
    d.open();
    // The key is validated as it would take the focus, and passed over.
    EXPECT_EQ(screen.number("a143nro_ac"), Decimal(c.number)) << c.number;
    EXPECT_EQ(screen.qv_mode, c.mode) << c.number;
    EXPECT_EQ(screen.text("a108nom_ac"), c.name) << c.number;
    EXPECT_EQ(d.focused(), "CT5A108") << c.number;
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    d.esc();
  }
  // The caller's number comes back as it went, whatever was shown.
  long code = 5;
  tacreed(code);
  EXPECT_EQ(code, 5);
}

TEST_P(Tacreed, SigueAndInicioTurnThePagesAndStopAtTheEnds) {
  creditor(5, "CINCO");
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  struct Step {
    const char* click;  // a page button, or the action from the menu
    int page;
  };
  const Step steps[] = {{"cCT5B32", 2}, {"cCT5B65", 3}, {"cCT5B85", 4}, {"cCT5B108", 5}, {"DoU132", 5},
                        {"cCT5B114", 4}, {"DoU142", 3}, {"DoU142", 2}, {"DoU142", 1}, {"DoU142", 1}};
  for (const Step& s : steps) {
    if (std::string(s.click).rfind("Do", 0) == 0)
      screen.RunAction(s.click);
    else
      d.click(s.click);
    EXPECT_EQ(screen.frame->ActivePage, s.page) << s.click;
  }
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // One menu entry each, however many pages carry the button.
  screen.LoadMenuBar();
  QVMenuBar expected;
  LoadStandardMenu(expected, true, {{"Panel Id On/Off", "U122"}, {"Sigue", "U132"}, {"Inicio", "U142"}});
  EXPECT_EQ(screen.qvmenubar.option_count(), expected.option_count());
}

INSTANTIATE_TEST_SUITE_P(Backends, Tacreed, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Rows another workstation holds (PostgreSQL answers a held row at once).
class TacreedLocks : public Tacreed {};

TEST_P(TacreedLocks, ACreditorAndAStatusRowHeldElsewhereAreRefused) {
  creditor(5, "CINCO");
  creditor(6, "SEIS");
  db_->exec("INSERT INTO ACRSTT (Nro_acreed, ProvFeStat, CueSCod) VALUES (6, '2025-01-01 08:00:00', 0)");
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Nom_acreed FROM ACREED WHERE Nro_acreed = 5 FOR UPDATE"));
  ASSERT_TRUE(holder.exec("SELECT CueSCod FROM ACRSTT WHERE Nro_acreed = 6 FOR UPDATE"));
  CT5 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 5; tab");
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes().front(), "Registro reservado por otro");
  // The status row: refused when its date and time are typed, and the
  // creditor's delete, which locks every status row first, given up whole.
  d.run("type 6; tab");
  d.click("cCT5B3");
  ASSERT_EQ(d.focused(), "CT5S110");
  CQvSubTrn& g = *screen.grids.front();
  while (!g.on_insert_row()) screen.KeyPress(qvkey::k_down);
  d.run("type 01/01/25 08:00; tab");
  ASSERT_EQ(d.boxes().size(), 2u);
  EXPECT_EQ(d.boxes().back(), "Registro reservado por otro");
  d.esc();
  d.esc();
  d.answer(Answer::Yes);
  d.answer(Answer::Cancel);
  screen.DoDelete();
  EXPECT_EQ(d.recorder().shown.back().text, "ACRSTT   reservado por otro");
  EXPECT_EQ(col(6, "COUNT(*)"), "1");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM ACRSTT WHERE Nro_acreed = 6"), "1");
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, TacreedLocks, ::testing::Values(brevant::testing::Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// The creditors' list.
class Wselacre : public lists_testing::ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    for (const char* row : {"1, 'FERRETERIA CENTRAL', '211234560019'", "4, 'FARMACIA NORTE', '123456780012'",
                            "12, 'ALIMENTOS DEL SUR', '210000040010'", "30, 'FERIA MODELO', '211999990011'"})
      db_->exec(std::string("INSERT INTO ACREED (Nro_acreed, Nom_acreed, Ruc_acreed) VALUES (") + row + ")");
  }
  void TearDown() override {
    for (const char* m : {"tacreed", "ttnxacreed", "tbrlacreed"}) qv_register_screen(m, nullptr);
    unsetenv("BREVANT_SWITCH_TINEX");
    unsetenv("BREVANT_SWITCH_BRULO");
    ListTest::TearDown();
  }
};

TEST_P(Wselacre, FiltersNarrowTheCreditorsAndTheChoiceIsHandedBack) {
  const char* all = "1,4,12,30";
  const std::vector<ListCase> cases = {
      {"every creditor in number order", "enter", "1", all, false},
      {"two rows down", "down; down; enter", "12", all, false},
      {"esc hands back the caller's number", "down; esc", "77", all, false},
      {"a name's beginning, typed in small letters", "click ccw1249v16; type fer; tab; tab; tab; enter", "1", "1,30", false},
      {"not a name that holds it further on", "click ccw1249v16; type norte; tab; tab; tab", "77", "", true},
      {"a lowest number", "click ccw1249v17; type 5; tab; tab", "77", "12,30", false},
      {"a tax identifier's beginning", "click ccw1249v17; tab; type 2112; tab", "77", "1", false},
      {"above the highest number: empty, 0 confirmed", "click ccw1249v17; type 999; tab; tab; enter", "0", "", true},
  };
  check_cases<CW1249>(cases, [] { return std::make_unique<CW1249>(77); }, "sA143Nro_a",
                      [](const CW1249& l) { return std::to_string(l.code()); });
}

TEST_P(Wselacre, TheListHoldsAtMostTenThousandRows) {
  generate("ACREED", "Nro_acreed, Nom_acreed, Ruc_acreed", "100 + i, 'PROVEEDOR', '1'", 10001);
  CW1249 list(0);
  FormDriver d(list);
  d.open();
  list.DoLast();
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes().front(), "Número de lineas excedió el límite de10000");
  EXPECT_EQ(list.grid->live_rows(), 10000);
}

TEST_P(Wselacre, AgregarOpensTheInstallationsScreenAndReloads) {
  std::vector<std::string> opened;
  for (const char* m : {"tacreed", "ttnxacreed", "tbrlacreed"})
    qv_register_screen(m, [&opened, m, this](const QVValue& key) {
      opened.push_back(std::string(m) + " " + qv_number(key).to_string(0));
      db_->exec("INSERT INTO ACREED (Nro_acreed, Nom_acreed, Ruc_acreed) VALUES (" +
                std::to_string(50 + opened.size()) + ", 'NUEVO', '1')");
    });
  struct Case {
    const char* tinex;
    const char* brulo;
    const char* screen;
  };
  const Case cases[] = {{"1", "1", "ttnxacreed"}, {"0", "1", "tbrlacreed"}, {"2", "0", "tacreed"}};
  for (const Case& c : cases) {
    setenv("BREVANT_SWITCH_TINEX", c.tinex, 1);
    setenv("BREVANT_SWITCH_BRULO", c.brulo, 1);
    QVApplication::get().reset();
    CW1249 list(0);
    FormDriver d(list);
    d.open();
    size_t before = list.grid->live_rows();
    list.AgregarEvent();
    list.FormRefresh(false, true);
    EXPECT_EQ(opened.back(), std::string(c.screen) + " 0");
    EXPECT_EQ(static_cast<size_t>(list.grid->live_rows()), before + 1) << c.screen;
  }
  // A variant that is not there: the system's screen serves.
  qv_register_screen("ttnxacreed", nullptr);
  setenv("BREVANT_SWITCH_TINEX", "1", 1);
  QVApplication::get().reset();
  CW1249 list(0);
  FormDriver d(list);
  d.open();
  list.AgregarEvent();
  EXPECT_EQ(list.added_with, "tacreed");
  EXPECT_EQ(opened.back(), "tacreed 0");
}

INSTANTIATE_TEST_SUITE_P(Backends, Wselacre, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
