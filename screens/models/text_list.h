// A selection list of text keys as a screen's Select or F4 takes it: the
// value on screen goes in, the chosen key (or the value unchanged) comes back.
#pragma once

#include <functional>
#include <string>

#include "runtime/forms/model/qvvalue.h"

namespace brevant {

inline std::function<void(QVValue&)> text_list(void (*list)(std::string&)) {
  return [list](QVValue& key) {
    std::string code = qv_text(key);
    list(code);
    key = code;
  };
}

}  // namespace brevant
