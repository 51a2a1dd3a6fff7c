// The family and subfamily rows as both family screens hold them: the
// columns of FAMILI and SUBFAM in statement order with a new record's
// values, the kinds of goods a subfamily can be, and the value pairs of
// their yes/no columns.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/forms/trn/qvtrnstatements.h"

namespace brevant {

// FAMILI, the key first. A new family accepts no decimals ("N").
const std::vector<QVTrnAttr>& famili_columns();
// SUBFAM, the family's key and the subfamily's code first. A new
// subfamily's consumption imputation is the installation's default, set by
// the screen when it opens.
const std::vector<QVTrnAttr>& subfam_columns();

// The attribute that holds a SUBFAM column on screen.
const std::string& subfam_var(const std::string& column);

// SFamTipo: code and text, in the order the list shows them.
const std::vector<std::pair<QVValue, std::string>>& subfamily_kinds();
// The kind a subfamily takes when its field is left empty.
inline const char* k_subfamily_kind_default = "OT";

// What a yes/no column stores unticked and ticked.
struct FlagValues {
  std::string clear, ticked;
};
// The pair of a flag column of FAMILI or SUBFAM ("StkActua" "N"/"S");
// the column must be one of the flags.
const FlagValues& flag_values(const std::string& column);
// Whether a stored value counts as ticked (trailing blanks ignored).
bool flag_ticked(const std::string& column, const std::string& stored);

}  // namespace brevant
