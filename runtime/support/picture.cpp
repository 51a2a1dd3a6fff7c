// Numbers through a display picture.
#include "runtime/support/picture.h"

#include <algorithm>

namespace brevant {

namespace {
bool digit_place(char c) { return c == '9' || c == '#'; }
}  // namespace

int qv_picture_digits(const std::string& picture) {
  // Without a point find gives npos, which min cuts to the picture's length, so the whole picture
  // is counted.
  size_t end = std::min(picture.find('.'), picture.size());
  int n = 0;
  for (size_t i = 0; i < end; ++i) n += digit_place(picture[i]) ? 1 : 0;
  return n;
}

int qv_picture_decimals(const std::string& picture) {
  size_t point = picture.find('.');
  if (point == std::string::npos) return 0;
  int n = 0;
  for (size_t i = point + 1; i < picture.size(); ++i) n += digit_place(picture[i]) ? 1 : 0;
  return n;
}

std::string qv_picture(const Decimal& n, const std::string& picture) {
  auto digit_slot = digit_place;
  size_t point = picture.find('.');
  int decimals = qv_picture_decimals(picture);
  // Taken without its sign, so the text holds only digits and a point; the minus is placed by the
  // loop below.
  std::string number = n.abs().to_string(decimals);
  // The sign is read after rounding: -0.004 at two decimals shows as 0.00, with no minus.
  bool negative = n.round(decimals).sign() < 0;
  size_t dot = number.find('.');
  std::string whole = number.substr(0, dot);
  std::string frac = dot == std::string::npos ? "" : number.substr(dot + 1);
  std::string out = picture;
  size_t int_end = point == std::string::npos ? picture.size() : point;
  // Integer slots are filled from the right; a "," shows only between digits.
  const std::string& digits = whole;
  // Digits still to place, also the index just past the next one, since they are taken from the
  // last backwards.
  int pending = static_cast<int>(digits.size());
  bool sign_pending = negative;
  bool overflow = false;
  for (size_t k = int_end; k-- > 0;) {
    char c = picture[k];
    if (digit_slot(c)) {
      if (pending > 0) {
        out[k] = digits[--pending];
      } else if (sign_pending) {
        out[k] = '-';
        sign_pending = false;
      } else {
        out[k] = ' ';
      }
    } else if (c == ',') {
      // Going leftwards, digits still pending mean one will stand before this comma; otherwise it
      // is blanked.
      out[k] = pending > 0 ? ',' : ' ';
    }
  }
  // A digit or the minus found no place: -1234 in "9,999" uses all four places and leaves its sign
  // over.
  if (pending > 0 || sign_pending) overflow = true;
  size_t f = 0;
  for (size_t k = int_end; k < picture.size(); ++k) {
    if (digit_slot(picture[k])) out[k] = f < frac.size() ? frac[f++] : '0';
  }
  if (overflow) {
    // Other characters of the picture stay, and the result keeps the picture's length.
    for (size_t k = 0; k < picture.size(); ++k) {
      if (digit_slot(picture[k]) || picture[k] == ',' || picture[k] == '.') out[k] = '*';
    }
    return out;
  }
  return out;
}

}  // namespace brevant
