// The export of the active form's grid.
#include "library/gridexport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "library/files.h"
#include "library/resultdef.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvform.h"
#include "testing/common/unique_name.h"

namespace brevant::xkernel {
namespace {

// A grid whose rows the test writes into its work table.
class FixedGrid : public CQvSubFile {
 public:
  FixedGrid() : CQvSubFile("lineas") {}
  void LoadRec(int, int& err) override { err = 100; }
};

TEST(GridExport, TheActiveFormsFirstGridGoesOutWithColumnsNamedByItsHeadings) {
  QVForm form("tprueba", "Prueba");
  auto& grid = form.Add<FixedGrid>();
  // "oculto" gets no column below, so it must be missing from the headings and from the exported
  // lines.
  grid.table = std::make_shared<QVWorkTable>(std::vector<QVWorkTable::Field>{
      {"codigo", 'N', 4, 0}, {"nombre", 'C', 10, 0}, {"oculto", 'C', 3, 0}, {"precio", 'N', 8, 2}});
  grid.AddColumn("Código", "codigo", 40);
  grid.AddColumn("Nombre del artículo", "nombre", 80);
  grid.AddColumn("Precio", "precio", 60);
  struct Row {
    int code;
    const char* name;
    const char* price;
  } rows[] = {{1, "Agua", "10.5"}, {2, "Café", "3"}, {3, "Borrado", "1"}};
  // append makes the new row the current one, and the set calls fill that row. After the loop the
  // current row is "Borrado", the one delete_current removes.
  for (const Row& r : rows) {
    grid.table->append();
    grid.table->set("codigo", QVValue(Decimal(r.code)));
    grid.table->set("nombre", QVValue(std::string(r.name)));
    grid.table->set("precio", QVValue(*Decimal::parse(r.price)));
  }
  grid.table->delete_current();  // a deleted row is not exported

  GridExport g = grid_export(grid);
  EXPECT_EQ(g.headings, (std::vector<std::string>{"Código", "Nombre del artículo", "Precio"}));
  ASSERT_EQ(g.rows.size(), 2u);

  std::string file = (std::filesystem::temp_directory_path() / ("brevant-grid-" + brevant::testing::unique_suffix() + ".txt")).string();
  // Stands in for the user's answers: xSubfile is called without a format, so file and format come
  // from here.
  auto dialog = set_export_dialog([&](std::string& f, std::string& fmt) {
    f = file;
    fmt = "TXT";
  });
  QVApplication::get().active = nullptr;
  EXPECT_FALSE(xSubfile());  // no active form
  QVApplication::get().active = &form;
  EXPECT_TRUE(xSubfile());
  // Cleared because the form is a local of this test and the application outlives it.
  QVApplication::get().active = nullptr;
  set_export_dialog(dialog);
  // Numbers take the field's two decimals (10.5 becomes 10.50), texts are quoted, and the é, two
  // bytes in the source text, is written as the single byte E9.
  EXPECT_EQ(ReadStringfromFile(file), "1\t\"Agua\"\t10.50\r\n2\t\"Caf\xe9\"\t3.00\r\n");
  EXPECT_EQ(micursor(), nullptr);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace brevant::xkernel
