// Tests state a mode by the code the status toolbar shows for it:
// EXPECT_EQ(screen.qv_mode, "UPD").
#pragma once

#include <string_view>

#include "runtime/forms/model/qvmode.h"

namespace brevant {

inline bool operator==(Mode mode, std::string_view code) { return mode_code(mode) == code; }

}  // namespace brevant
