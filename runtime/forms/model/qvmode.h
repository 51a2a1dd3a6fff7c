// The mode a screen, or one of its levels, is in, and the short code of each
// that the status toolbar shows and a caller hands a screen as text.
#pragma once

#include <iosfwd>
#include <string_view>

namespace brevant {

enum class Mode {
  insert,   // "INS": the key is new, the record is written as a new row
  update,   // "UPD": the stored record is changed
  remove,   // "DLT": the stored record is being deleted
  display,  // "DSP": looking only, for the form's whole life
  none,     // any other code: the screen writes nothing
};

// "INS", "UPD", "DLT", "DSP"; empty for `Mode::none`.
std::string_view mode_code(Mode mode);
// The mode a code names; `Mode::none` for any other text.
Mode mode_from_code(std::string_view code);
// The modes that write a row: insert, update and remove.
constexpr bool mode_writes(Mode mode) { return mode == Mode::insert || mode == Mode::update || mode == Mode::remove; }

std::ostream& operator<<(std::ostream& out, Mode mode);

// How the mode is set again (`SetMode`, `SaveMode`): as the form stands,
// for a new record ("FOR": the mode becomes insert), or with the work area
// moved to its new row when the mode is insert ("EOF").
enum class ModeFrom { current, new_record, end };

// The moves of a level's key over its navigation read: the first record,
// the next and the previous one from the current key, the last one, and the
// first at or after the current key.
enum class Move { first, next, previous, last, from_key };

}  // namespace brevant
