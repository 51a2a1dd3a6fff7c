// The window rules that the customer balance asks, installed by the
// card-calendar rules. While none are installed the whole document counts.
#include "receivables/receivables.h"

namespace brevant {

namespace {
CreditWindowParts& installed() {
  static CreditWindowParts parts;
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
