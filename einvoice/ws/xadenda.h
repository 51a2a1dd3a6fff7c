// The between-companies envelope: a signed CFE with an addendum of
// observations and notes, written beside the CFE's file, and the digest of
// the first signature of a text.
#pragma once

#include <string>

namespace brevant {

// The envelope's file for a CFE file: the input's extension replaced by
// "AD.xml" ("/x/v1.2/cfe.xml" gives "/x/v1.2/cfeAD.xml").
std::string adenda_file_name(const std::string& cfe_file);

// Writes the envelope of the CFE held in `file` (UTF-8) with the
// observations and notes (Latin-1); nothing when the file does not exist.
void xAdenda(const std::string& file, const std::string& observations, const std::string& notes);

// The content of the first DigestValue element; "" when there is none.
std::string xGetDigest(const std::string& xml);

}  // namespace brevant
