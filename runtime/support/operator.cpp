// The current operator and the fallback used before a program installs one.
#include "runtime/support/operator.h"

#include <cstdio>

#include "runtime/support/replaceable.h"

namespace brevant {
namespace {

// Stands in where nobody can answer, so no call here blocks.
class FallbackOperator : public Operator {
 public:
  void status(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  Answer message_box(const std::string& text, const std::string& title, Icon, Buttons,
                     Answer default_answer) override {
    // An empty title drops its colon too, so the line holds only the text.
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
    return default_answer;
  }
  // Returns k_key_none at once instead of waiting out the seconds, so it gives a caller no pause.
  int poll_key(double) override { return -1; }
};

using CurrentOperator = Replaceable<Operator, FallbackOperator>;

}  // namespace

Operator& op() { return CurrentOperator::current(); }

// Keep the returned pointer to put the earlier operator back afterwards.
std::shared_ptr<Operator> set_operator(std::shared_ptr<Operator> next) {
  return CurrentOperator::replace(std::move(next));
}

}  // namespace brevant
