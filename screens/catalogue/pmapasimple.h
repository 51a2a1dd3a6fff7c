// pmapasimple: a map made simple loses its breakdown.
#pragma once

namespace brevant {

// Deletes every size, variant and colour correspondence of a map and
// commits the connection (with whatever the caller wrote on it before).
void pmapasimple(long map);

}  // namespace brevant
