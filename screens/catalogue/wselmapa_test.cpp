// The map list over a real database: which maps the filters let through and
// in what order, the spelled-out type, what the caller gets back, the row
// cap, and "Agregar" reloading the list in place.
#include <functional>
#include <memory>

#include "testing/screens/list_test.h"
#include "screens/catalogue/wselmapa.h"

namespace brevant {
namespace {

using lists_testing::k_no_rows;
using lists_testing::column;
using lists_testing::ListTest;
using lists_testing::run_steps;


std::string joined(const std::vector<std::string>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + values[i];
  return out;
}

class MapList : public ListTest {
 protected:
  void TearDown() override {
    qv_register_screen("tmapa", nullptr);
    ListTest::TearDown();
  }
  void maps(std::initializer_list<const char*> values) {
    for (const char* v : values) db_->exec(std::string("INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (") + v + ")");
  }
};

TEST_P(MapList, FiltersOrderAndResult) {
  maps({"700, 'TALLES ADULTO', 'E'", "20, 'TALLES NINO', 'S'", "500, 'COLORES', 'P'", "30, 'VIEJO', 'I'",
        "900, 'TALLAR', 'S'"});
  struct Case {
    const char* what;
    const char* script;
    long returned;
    const char* rows;
  };
  const Case cases[] = {
      {"lowest code first, other types left out", "enter; enter; enter", 20, "20,500,700,900"},
      {"a lowest code", "click ccw1376v18; type 500; tab; tab; enter; enter; enter", 500, "500,700,900"},
      {"a name prefix typed in small letters", "click ccw1376v17; type tall; tab; down; enter; enter; enter", 700,
       "20,700,900"},
      {"a prefix filling all 30 positions",
       "click ccw1376v17; type tallar                        ; tab; enter; enter; enter", 900, "900"},
      {"nothing matches hands back 0", "click ccw1376v17; type zz; tab; enter; enter; enter", 0, ""},
      {"esc keeps the incoming code", "down; down; esc", 42, "20,500,700,900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    qvtb_release();
    CW1376 list(42);
    FormDriver d(list);
    d.open();
    run_steps(d, list, c.script);
    std::string rows = joined(column(*list.grid, "sA857MapaC"));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(list.code(), c.returned);
    bool shown = qvtb() && qvtb()->GetMessageValue() == k_no_rows;
    EXPECT_EQ(shown, rows.empty());
    EXPECT_TRUE(d.boxes().empty());
  }
}

// Enter moves from the code to the name and on to the type, and confirms
// only there; a double click confirms from any column.
TEST_P(MapList, EnterConfirmsOnlyInTheTypeColumn) {
  maps({"20, 'TALLES NINO', 'S'", "500, 'COLORES', 'P'"});
  struct Case {
    const char* script;
    int column;  // where the focus stands afterwards; 0 the list closed
    long returned;
  };
  const Case cases[] = {{"enter", 2, 42},
                        {"enter; enter", 3, 42},
                        {"enter; enter; enter", 0, 20},
                        {"down; enter; enter; enter", 0, 500},
                        {"dblclick 2", 0, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    CW1376 list(42);
    FormDriver d(list);
    d.open();
    ASSERT_EQ(list.grid->ActiveColumn, 1);
    run_steps(d, list, c.script);
    EXPECT_EQ(list.released, c.column == 0);
    if (c.column) {
      EXPECT_EQ(list.grid->ActiveColumn, c.column);
    }
    if (!list.released) d.esc();
    EXPECT_EQ(list.code(), c.returned);
  }
}

TEST_P(MapList, TypeIsSpelledOut) {
  maps({"1, 'A', 'S'", "2, 'B', 'E'", "3, 'C', 'P'"});
  CW1376 list(0);
  FormDriver d(list);
  d.open();
  EXPECT_EQ(joined(column(*list.grid, "VAV20Tipo")), "Simple,Escala,Personalizado");
  EXPECT_EQ(qv_rtrim(map_type_text("I")), "");
}

TEST_P(MapList, RowCap) {
  for (int n : {10000, 10001}) {
    SCOPED_TRACE(n);
    db_->exec("DELETE FROM MAPA");
    generate("MAPA", "MapaCod, MapaDes, MapaTipo", "i, 'M', 'S'", n);
    QVApplication::get().reset();
    qvtb_release();
    CW1376 list(0);
    FormDriver d(list);
    d.open();
    run_steps(d, list, "ctrlend");
    EXPECT_EQ(list.grid->live_rows(), 10000);
    EXPECT_EQ(d.boxes().size(), n > 10000 ? 1u : 0u);
  }
}

// "Agregar" opens the map screen with no map and reloads the list with the
// cursor on the same row number, showing what the screen added.
TEST_P(MapList, AgregarReloadsInPlace) {
  maps({"10, 'A', 'S'", "20, 'B', 'S'", "30, 'C', 'S'"});
  std::vector<long> opened;
  qv_register_screen("tmapa", [&](const QVValue& key) {
    opened.push_back(static_cast<long>(std::get<Decimal>(key).to_integer()));
    db_->exec("INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (5, 'NUEVO', 'S')");
  });
  CW1376 list(0);
  FormDriver d(list);
  d.open();
  run_steps(d, list, "down");
  ASSERT_EQ(list.grid->table->recno(), 2);
  run_steps(d, list, "key F6");
  EXPECT_EQ(list.grid->table->recno(), 2);
  run_steps(d, list, "enter; enter; enter");
  EXPECT_EQ(opened, std::vector<long>{0});
  EXPECT_EQ(joined(column(*list.grid, "sA857MapaC")), "5,10,20,30");
  EXPECT_EQ(list.code(), 10);
}

INSTANTIATE_TEST_SUITE_P(Backends, MapList, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
