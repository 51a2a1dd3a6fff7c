// What the Qt tests of the master-data screens share: a throwaway SQLite
// database with the schema, the Qt operator's boxes, the header's company
// and user names as a session would give them, typing into a widget and
// what another workstation reads.
#pragma once

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qt/binding/qtform.h"
#include "qt/binding/qtoperator.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/data/schema.h"
#include "testing/common/scripted_operator.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/operator.h"

namespace brevant {

// The screen shown in `window` at the given size, its widgets attached;
// null when the window does not come up. The window goes before the
// screen does.
inline QtFormView* show_screen(QtMainWindow& window, QVTransaction& screen, int width, int height) {
  window.resize(width, height);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
  QtFormView* view = window.show_form(screen);
  attach_transaction(*view, screen);
  QTest::qWait(50);
  return view;
}

class QtScreenTest : public ::testing::Test {
 protected:
  // The Qt operator's boxes, or the operator a test records and answers.
  explicit QtScreenTest(std::shared_ptr<Operator> op = std::make_shared<QtOperator>()) : operator_(std::move(op)) {}
  void SetUp() override {
    QVApplication::get().reset();
    qvtb_release();
    previous_ = set_operator(operator_);
    db_ = std::make_unique<testing::TestDatabase>(testing::Backend::SQLite, testing::Tables::All);
    ASSERT_TRUE(db_->available());
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
    set_user_panel_source([](QVUserPanel& p) {
      p.user_name = "ANA";
      p.workstation = "CAJA1";
      p.branch_name = "CENTRO";
      p.company = "BREVANT DEMOSTRACION S.A.";
    });
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    set_user_panel_source(nullptr);
    db_.reset();
    QVApplication::get().reset();
    set_operator(previous_);
  }
  // Replaces the widget's text with `text`, typed key by key.
  static void type(QWidget* w, const char* text) {
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
  }
  // A real click on a control's widget.
  static void click(QtFormView& view, const char* name) {
    QTest::mouseClick(view.widget(name), Qt::LeftButton);
    QTest::qWait(20);
  }
  // A real click on a grid's cell (0-based row and column), then the cell
  // editor, which has the focus when the cell took it.
  static QLineEdit* click_cell(QtGridView& grid, int row, int column) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(row, column)).center());
    QTest::qWait(20);
    return grid.editor();
  }
  // Types into a field and leaves it with Tab.
  static void field(QtFormView& view, const char* name, const char* text) {
    type(view.widget(name), text);
    QTest::keyClick(view.widget(name), Qt::Key_Tab);
  }
  // The texts of the boxes shown, in order, where the test's operator is a
  // scripted one that records them (none with the Qt operator's own boxes).
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    if (const auto* scripted = dynamic_cast<const ScriptedOperator*>(operator_.get()))
      for (const auto& b : scripted->boxes()) out.push_back(b.text);
    return out;
  }
  std::string first_box() const { return boxes().empty() ? "" : boxes().front(); }
  // What a creditor's lookups read: country 1, department 10, locality 0,
  // the blank zone, line of business 3, profile 0, imputation 1 and its
  // account; with `creditor_58`, creditor 58 over them.
  void add_creditor_lookups(bool creditor_58 = false) {
    for (const char* sql : {
             "INSERT INTO PAISES (Cod_pais, Des_pais) VALUES (1, 'URUGUAY')",
             "INSERT INTO DEPART (Cod_dep, Des_dep) VALUES (10, 'MONTEVIDEO')",
             "INSERT INTO LOCALI (Cod_loc, Des_loc) VALUES (0, 'SIN LOCALIDAD')",
             "INSERT INTO ZONAS (ZonaCod, ZonaDesc) VALUES ('    ', 'SIN ZONA')",
             "INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (3, 'FERRETERIA')",
             "INSERT INTO PERFIL (PlazCod, PlazDesc) VALUES (0, 'CONTADO')",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211101, 'PROVEEDORES PLAZA')",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1, 211101)",
         })
      db_->exec(sql);
    if (creditor_58)
      db_->exec("INSERT INTO ACREED (Nro_acreed, Nom_acreed, AcreRzSoc, Ruc_acreed, Cod_ramo, Cod_pais, Cod_dep, "
                "Cod_loc, ZonaCod, PlazCod, Cod_imputa) VALUES (58, 'CINCUENTA Y OCHO', 'RAZON', '211234560019', "
                "3, 1, 10, 0, '    ', 0, 1)");
  }
  // What another workstation reads: the first column of the first row.
  std::string stored(const std::string& sql) {
    testing::RawConnection other(db_->connect_string(), db_->session_setup(), true);
    return other.query(sql);
  }
  std::unique_ptr<testing::TestDatabase> db_;
  std::shared_ptr<Operator> operator_;
  std::shared_ptr<Operator> previous_;
};

}  // namespace brevant
