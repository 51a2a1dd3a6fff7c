// The installation switches: each answers 0 or 1 and selects a client's
// variant of a rule. They are installation settings (BREVANT_SWITCH_BRULO,
// BREVANT_SWITCH_TINEX, BREVANT_SWITCH_VERDIX), 0 unless set to 1.
#pragma once

namespace brevant {

void pesbrulo(long& answer);
void pestinex(long& answer);
void pesverdix(long& answer);

// The same as values, for callers that only test them.
long pesbrulo();
long pestinex();
long pesverdix();

}  // namespace brevant
