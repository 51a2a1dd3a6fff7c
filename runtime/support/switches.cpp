// Installation switches from the settings.
#include "runtime/support/switches.h"

#include "runtime/support/settings.h"

namespace brevant {
namespace {
// Only the value 1 turns a switch on: 2 or -1 answers 0 like 0 itself, so callers can rely on
// getting 0 or 1.
long answer_of(const char* name) { return setting_number(name, 0) == 1 ? 1 : 0; }
}  // namespace

long pesbrulo() { return answer_of("BREVANT_SWITCH_BRULO"); }
long pestinex() { return answer_of("BREVANT_SWITCH_TINEX"); }
long pesverdix() { return answer_of("BREVANT_SWITCH_VERDIX"); }
void pesbrulo(long& answer) { answer = pesbrulo(); }
void pestinex(long& answer) { answer = pestinex(); }
void pesverdix(long& answer) { answer = pesverdix(); }

}  // namespace brevant
