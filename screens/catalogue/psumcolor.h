// psumcolor: the numbering of new colours.
#pragma once

namespace brevant {

// The lowest colour code not yet in COLOR above the highest one stored (1
// for an empty table); when 9999 is taken, the lowest free code from 1.
// 0 when every code is taken.
void psumcolor(long& code);

}  // namespace brevant
