// The values a form's fields hold: text, number, date, datetime or logical.
// Value lists compare by type first, so the number 1 never matches the text
// "1", and texts match with their trailing blanks ignored.
#pragma once

#include <string>
#include <variant>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"
#include "runtime/support/text.h"

namespace brevant {

using QVValue = std::variant<std::string, Decimal, Date, DateTime, bool>;

// "C" text, "N" number, "D" date, "T" datetime, "L" logical.
char qv_type_code(const QVValue& v);
bool qv_same_type(const QVValue& a, const QVValue& b);
// Same type and equal; texts compared without their trailing blanks.
bool qv_equal_trimmed(const QVValue& a, const QVValue& b);
// Same type and exactly equal (texts with their blanks).
bool qv_equal_exact(const QVValue& a, const QVValue& b);
// The text value with trailing blanks removed; other values unchanged.
QVValue qv_trim_text(const QVValue& v);

// A value read as the type its user wants: a number (0 when the value is no
// number), a whole number, a text ("" when it is no text).
Decimal qv_number(const QVValue& v);
long qv_long(const QVValue& v);
std::string qv_text(const QVValue& v);

}  // namespace brevant
