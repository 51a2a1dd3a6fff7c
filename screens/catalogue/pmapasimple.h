// pmapasimple: a map made simple loses its breakdown.
#pragma once

namespace brevant {

// Deletes every size, variant and colour correspondence of a map.
void pmapasimple(long map);

}  // namespace brevant
