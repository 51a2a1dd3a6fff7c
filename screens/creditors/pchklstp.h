// pchklstp: whether a pair of list codes may be a creditor's own supplier
// price lists.
#pragma once

#include <string>

namespace brevant {

// `ok` becomes "S" when list 1 (0 or less: none) is a supplier list in
// currency 1 and list 2 (0 or less: none) a supplier list in currency 2,
// else "N". The codes are left as they came; nothing is written.
void pchklstp(long& list1, long& list2, std::string& ok);

}  // namespace brevant
