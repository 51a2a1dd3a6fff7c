// One window per program: while a screen or list is open, running its
// program again finds that window instead of making a second one. Forms of
// one class that serve several programs register under the program's
// object number; a class with one program uses the default key.
#pragma once

#include <map>

namespace brevant {

template <class Form>
class QVOpenForms {
 public:
  static void opened(Form* form, int object = 0) { forms()[object] = form; }
  // Only the registered form clears its key: a second form that was never
  // registered leaves the open one in place.
  static void closed(Form* form, int object = 0) {
    auto it = forms().find(object);
    if (it != forms().end() && it->second == form) forms().erase(it);
  }
  // The open form of `object` that is not yet released, else none.
  static Form* find(int object = 0) {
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
