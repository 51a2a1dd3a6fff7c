// Work of one kind folded inside a unit of work (commits held): the rows it
// would write one at a time are kept and written once, with their final
// values, when the scope that opened the fold closes. Nobody else sees the
// in-between values inside the one transaction, so the rows written are the
// same. A scope closed by an exception drops what is kept, as the unit is
// then abandoned. Outside a unit, or while a fold of the kind is open,
// nothing is opened.
//
// A kind keeps a pointer to its open fold; its scope class holds what
// open_fold gives and hands it to close_fold with its writer.
#pragma once

#include <exception>
#include <memory>

#include "runtime/data/statement.h"

namespace brevant {

template <class Fold>
std::unique_ptr<Fold> open_fold(Fold*& open, bool folding) {
  if (open || !folding || !qv_commits_held()) return nullptr;
  auto fold = std::make_unique<Fold>();
  open = fold.get();
  return fold;
}

// `unwinding` is std::uncaught_exceptions() as the scope opened.
template <class Fold, class Write>
void close_fold(std::unique_ptr<Fold>& fold, Fold*& open, int unwinding, Write write) {
  if (!fold) return;
  std::unique_ptr<Fold> closing = std::move(fold);
  open = nullptr;
  if (std::uncaught_exceptions() == unwinding) write(*closing);
}

}  // namespace brevant
