// A creditor's own supplier price lists: creating the pair, and offering to
// delete it when no other creditor uses it.
#pragma once

namespace brevant {

// Creates the creditor's lists in currency 1 and 2 and hands back their
// codes; commits. When no free codes are left it says so and leaves both
// codes as they came.
void pprovlst(long creditor, long& list1, long& list2);

// When no other creditor holds either code, asks whether to delete both
// lists; on Yes deletes them with their prices and sets both codes to 0.
// Does not commit.
void pprovlsn(long creditor, long& list1, long& list2);

// Deletes a price list with its prices.
void pdellist(long list, long unused_a, long unused_b);

}  // namespace brevant
