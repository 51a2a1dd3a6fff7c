// Fiscal document numbers: drawing the next authorised number of a document
// type at a branch, reserved for this workstation, and recording the last
// confirmed one.
#pragma once

#include <string>

namespace brevant {

inline const char* k_cae_exhausted = "CAE Agotado, Imposible Generar Comprobantes";
inline const char* k_cae_missing = "No se encontró CAE, Imposible Generar Comprobantes";

// Draws and reserves the next free number of the base type (the first five
// characters of `type`) at `branch` (0: this workstation's branch; 100 is
// looked up as 99) from the range valid today. On success `type` becomes the
// full document type (base type and series) and `number` the number; on
// failure `number` is 0 after an error box. A blank base type changes
// nothing but the type's padding to 7 characters.
//
// Two workstations drawing at once are kept apart: the ranges valid today
// are locked from the search until the reservation is committed.
void pgetdnum(int& branch, std::string& type, long& number);

// Records `number` as the last confirmed one of the base type at `branch`,
// when it is above the recorded one by at most 10. Commits.
void pconfdnum(int branch, const std::string& type, long number);

}  // namespace brevant
