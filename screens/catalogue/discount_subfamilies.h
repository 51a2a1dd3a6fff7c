// Discount subfamilies: an installation may keep the subfamilies whose code
// begins with "20" to the users holding a right. The family screens ask
// the right once when they open and refuse such a subfamily wherever it is
// loaded, written or deleted without it.
#pragma once

namespace brevant {

// 9 when the installation does not restrict discount subfamilies (its
// switch is not 1); otherwise 1 granted, 0 refused.
int discount_subfamily_right();

inline const char* k_discount_subfamily_text =
    "El usuario no tiene permiso para trabajar con SubFamilias de descuento";

// True, with the message shown, when `right` refuses the subfamily `code`:
// the right is 0 and the code's digits begin with "20".
bool discount_subfamily_refused(int right, long code);

}  // namespace brevant
