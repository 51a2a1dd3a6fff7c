// The runtime's helper procedures that the form classes and some programs
// call: the end of a report run, the mode in words, empty values by type, the
// focus entry of a field, number bases, files, a wait and text replacement.
#pragma once

#include <string>

#include "runtime/forms/model/qvmode.h"
#include "runtime/forms/model/qvvalue.h"

namespace brevant {

class QVControl;
class QVForm;

// Clears the status message; when no form (or only a toolbar) is left open,
// asks the program to quit and releases the status toolbar.
void ReleaseReport();
// The mode in the runtime's language; any other code unchanged.
std::string IdiomMode(std::string_view code);
std::string IdiomMode(Mode mode);

// Empty values: by model type name ("DTIME", "DATE", "INT", "CHAR" with
// `width` blanks; any other 0) and by type code ("C", "D", "T"; any other 0).
QVValue NullFromQvType(const std::string& type_name, int width);
QVValue NullFromTypeCode(const std::string& type_code);
// The empty value of the type of `like`: 0, the empty date, or the empty text.
QVValue IEmptyValue(const QVValue& like);
// A date or datetime as its text, a number rounded to a whole number, both
// trimmed; a text unchanged.
std::string IAnyToString(const QVValue& value);
// A list's shown text of a code and its description: "code-description"
// when the list shows codes, else the description; and the description
// taken back out of such a text.
std::string IValAndDesc(bool val_desc, const QVValue& code, const std::string& description);
std::string IValAndDescToText(bool val_desc, const QVValue& code, const std::string& text);

// The forward validation when `control` is taking the focus; true when the
// toolkit's own focus change must be cancelled.
bool GotFocusControl(QVControl& control, QVForm& form);
// A programmed focus move: taken when the form allows it; in any case the
// form's pending validation position becomes the control's index - 1.
void IQVSetFocus(QVControl& control, QVForm& form);
// False when the control is disabled, invisible, read-only or 0 wide.
bool QVIsActive(const QVControl& control);

std::string Hex(long long number);
// The digits of a positive whole number in `base` (2 to 16), most
// significant first; 0 gives the empty text.
std::string GetBaseFromNumber(long long number, int base);
// 0..9 the digit, 10..15 "A".."F"; any other "0".
std::string GetSymbolFromDigit(int digit);

int QVFileExist(const std::string& file_name);
int QVDeleteFile(const std::string& file_name);
// Waits until the clock, to the second, has passed the start plus
// `seconds`, handling pending events meanwhile.
void Sleep(int seconds);
std::string StrReplace(const std::string& text, const std::string& search,
                       const std::string& replacement);

}  // namespace brevant
