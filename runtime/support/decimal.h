// Decimal: the one exact number type for amounts, prices, quantities, rates
// and long codes. Fixed point with ten decimals on a 128-bit integer; rounding
// happens only where a caller asks for it, halves away from zero. A result
// it cannot hold (beyond about 1.7e28) throws DecimalOverflow, never wraps.
#pragma once

#include <compare>
#include <iosfwd>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brevant {

// A Decimal result out of its range: the operation and nothing else is lost.
class DecimalOverflow : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

class Decimal {
 public:
  static constexpr int k_scale = 10;

  constexpr Decimal() = default;
  constexpr Decimal(int v) : raw_(static_cast<__int128>(v) * unit()) {}              // NOLINT
  constexpr Decimal(long v) : raw_(static_cast<__int128>(v) * unit()) {}             // NOLINT
  constexpr Decimal(long long v) : raw_(static_cast<__int128>(v) * unit()) {}        // NOLINT

  // Parses "-123.45", "1e3" is not accepted; blanks around are. Empty or
  // malformed text gives nullopt.
  static std::optional<Decimal> parse(std::string_view text);
  // Parses like `parse`, giving 0 for text that is not a number.
  static Decimal from_text(std::string_view text);
  // The nearest decimal to a double, rounded to `decimals` places.
  static Decimal from_double(double v, int decimals = k_scale);

  double to_double() const;
  // Integer part, truncated towards zero; DecimalOverflow past 64 bits.
  long long to_integer() const;
  // Plain text with exactly `decimals` places ("12.50"), rounded as `round`
  // does; -1: as few as needed.
  std::string to_string(int decimals = -1) const;

  // Rounded to `decimals` places, halves away from zero.
  Decimal round(int decimals) const;
  // The steps amounts are kept at, by name: whole units (codes, counts and
  // integer columns), tenths (pending amounts compared to the tenth), cents,
  // and the four decimals of a price or unit cost. A currency's own step is
  // round_to_currency_step (currency/procedures/currency.h).
  Decimal round_whole() const { return round(0); }
  Decimal round_tenths() const { return round(1); }
  Decimal round_cents() const { return round(2); }
  Decimal round_price() const { return round(4); }
  // Cut to `decimals` places, towards zero.
  Decimal trunc(int decimals) const;
  // Rounded to a multiple of `step` (> 0), halves away from zero.
  Decimal round_to_step(const Decimal& step) const;
  Decimal abs() const { return raw_ < 0 ? -*this : *this; }
  int sign() const { return raw_ < 0 ? -1 : raw_ > 0 ? 1 : 0; }
  bool is_zero() const { return raw_ == 0; }

  Decimal operator-() const { return from_raw(-raw_); }
  Decimal& operator+=(const Decimal& o) {
    __int128 r;
    if (__builtin_add_overflow(raw_, o.raw_, &r) || r == k_raw_min) overflow("+");
    raw_ = r;
    return *this;
  }
  Decimal& operator-=(const Decimal& o) {
    __int128 r;
    if (__builtin_sub_overflow(raw_, o.raw_, &r) || r == k_raw_min) overflow("-");
    raw_ = r;
    return *this;
  }
  // Products and quotients keep ten decimals, rounded half away from zero;
  // they are worked out exactly (on 256 bits), so only a result past the
  // range overflows, never a step on the way.
  Decimal& operator*=(const Decimal& o);
  Decimal& operator/=(const Decimal& o);  // division by zero gives 0

  friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
  friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
  friend Decimal operator*(Decimal a, const Decimal& b) { return a *= b; }
  friend Decimal operator/(Decimal a, const Decimal& b) { return a /= b; }
  friend bool operator==(const Decimal& a, const Decimal& b) { return a.raw_ == b.raw_; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    return a.raw_ < b.raw_ ? std::strong_ordering::less
                           : a.raw_ > b.raw_ ? std::strong_ordering::greater
                                             : std::strong_ordering::equal;
  }

 private:
  static constexpr __int128 unit() { return 10000000000LL; }
  // The one raw value left out, so that every value has its negative.
  static constexpr __int128 k_raw_min = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);
  [[noreturn]] static void overflow(const char* op);
  static constexpr Decimal from_raw(__int128 r) { Decimal d; d.raw_ = r; return d; }
  __int128 raw_ = 0;
};

// Writes the plain text (tests print values this way).
std::ostream& operator<<(std::ostream& out, const Decimal& d);

}  // namespace brevant
