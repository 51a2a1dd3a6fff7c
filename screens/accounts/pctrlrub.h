// pctrlrub: whether the parent of a new account code is in the chart.
//
// An account code has nine digits in five levels: Capitulo (d1), SubCapitulo
// (d2), Rubro (d3 d4), SubRubro (d5 d6) and Cuenta (d7 d8 d9). A code's level
// is its lowest group that is not zero; its parent is the code with that
// group set to zero. Only the direct parent is examined.
#pragma once

namespace brevant {

// Results: 0 the parent exists (or the code is a Capitulo code); 1 no
// SubRubro for a Cuenta; 2 no Rubro for a SubRubro; 3 no SubCapitulo for a
// Rubro; 4 no Capitulo for a SubCapitulo. A missing middle group (a Cuenta
// whose SubRubro digits are 00, ...) answers without reading.
void pctrlrub(const long& code, long& result);

// The message the chart-of-accounts screen shows for a result; "" for 0.
const char* account_parent_message(long result);

// An account whose last three digits are 000 gathers the accounts below it.
inline bool is_group_account(long code) { return code == code / 1000 * 1000; }

}  // namespace brevant
