// The window rules that the customer balance asks: the card-calendar rules of
// pwindebe and pwincred unless others are installed.
#include "receivables/receivables.h"

namespace brevant {

namespace {
CreditWindowParts& installed() {
  static CreditWindowParts parts{pwindebe, pwincred};
  return parts;
}
}  // namespace

CreditWindowParts set_credit_window_parts(CreditWindowParts parts) {
  CreditWindowParts before = installed();
  installed() = std::move(parts);
  return before;
}

const CreditWindowParts& credit_window_parts() { return installed(); }

}  // namespace brevant
