// One form per program: while a screen or list is open, running its
// program again shows that form instead of making a second one.
#pragma once

#include <map>

namespace brevant {

template <class Form>
class OpenForms {
 public:
  static void opened(int object, Form* form) { forms()[object] = form; }
  static void closed(int object, Form* form) {
    auto it = forms().find(object);
    if (it != forms().end() && it->second == form) forms().erase(it);
  }
  // The open form of `object` that is not yet released, else none.
  static Form* find(int object) {
    auto it = forms().find(object);
    return it == forms().end() || it->second->released ? nullptr : it->second;
  }

 private:
  static std::map<int, Form*>& forms() {
    static std::map<int, Form*> open;
    return open;
  }
};

}  // namespace brevant
