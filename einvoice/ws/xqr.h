// QR images of fiscal documents and the digest of one CFE among several.
#pragma once

#include <string>

#include "runtime/support/decimal.h"

namespace brevant {

// Writes the QR code of `text` as a PNG image (3 pixels a module, the
// standard quiet zone) at `destination`, used as given; 1 when a file exists
// there afterwards, else 0. A failed image leaves the destination as it was.
int xQRBitMap(const std::string& text, const std::string& destination);

// The content of the first DigestValue inside the CFE (a start tag with
// attributes) whose TipoCFE, Serie and Nro lines match, each ended by a line
// feed alone; "" when there is none.
std::string xGetHash(const std::string& xml, const Decimal& type, const std::string& series, const Decimal& number);

}  // namespace brevant
