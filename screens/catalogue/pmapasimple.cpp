// pmapasimple: the correspondences of a map deleted, table by table.
#include "screens/catalogue/pmapasimple.h"

#include "runtime/forms/trn/qvtrnstatements.h"

namespace brevant {

void pmapasimple(long map) {
  // The same statements as the map screen's deletes of every row of a map.
  const std::vector<QVTrnAttr> by_map = {{.var = "A857MapaCo", .column = "MapaCod", .type = 'N', .width = 6}};
  for (auto [id, table] : {std::pair{"T031134", "MAPTAL"}, {"T031133", "MAPVAR"}, {"T031132", "MAPCOL"}}) {
    Statement s(qv_trn_delete(id, table, by_map, 1), "TMAPA", 0);
    s.set(1, Decimal(map));
    s.execute();
  }
}

}  // namespace brevant
