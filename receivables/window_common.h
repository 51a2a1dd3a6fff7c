// What the two credit-window procedures share: the statement a document's
// date enters, the instalment-type match and the shift of a date by a rule's
// number of days.
#pragma once

#include <string>

#include "runtime/data/procedure.h"
#include "runtime/support/datetime.h"

namespace brevant::window_detail {

// True when `text` begins with `prefix`.
inline bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The last day of the statement that a document of `doc_date` enters: the
// month's closing day (from `calendar`, a CIEFCH read by code and month end;
// 0 or 28 and more mean the month's last day) decides whether the document
// falls in this month's statement, and the statement offset moves it on.
Date statement_reference(const Procedure& p, const StatementDef& calendar, long closing_code, long offset,
                         const Date& doc_date);

// A rule's pattern against an instalment type, position by position; "?"
// matches any character and a blank only a blank.
bool pattern_matches(const std::string& pattern, const std::string& type);

}  // namespace brevant::window_detail
