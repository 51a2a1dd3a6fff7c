// The product-master tools of the product screen: a master's description,
// whether an alternative code is held by another product, and the
// replication of a product's weight to the other products of its master.
#pragma once

#include <string>

#include "runtime/support/decimal.h"

namespace brevant {

// The description of master `master` into `description`; unchanged when
// MASTER lacks it.
void pgetmdes(const Decimal& master, std::string& description);

// `found` := 1 when a product other than `product` holds `alternative`
// as its alternative code, else 0.
void pfndalte(const Decimal& product, const std::string& alternative, int& found);

// The product whose weight is replicated, as it stands on the screen.
struct WeightSource {
  Decimal product;
  Decimal master;
  long subfamily = 0;
  long size = 0;
  long variant = 0;
  long colour = 0;
  long origin = 0;
  long batch = 0;  // the "Partida" number
  Decimal factor;
  Decimal weight;
  long weight_map = 0;
};

// Copies the source's weight and weight map to the other products of its
// master in the master's subfamilies, family and group that pass the
// aperture filter ("N" lets any value pass: subfamily, size, variant,
// colour, origin, Partida, factor), each weight scaled by the map's size,
// variant and colour percentages and rounded to four decimals. Every
// sibling is locked before any is written: one held elsewhere asks
// Retry/Cancel, and a replication given up writes nothing. One commit.
void preplpeso(const WeightSource& source, const std::string filter[7]);

}  // namespace brevant
