// Decimal arithmetic, parsing and formatting.
#include "runtime/support/decimal.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace brevant {
namespace {

__int128 pow10(int n) {
  __int128 r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// a / b rounded half away from zero (b > 0 or b < 0).
__int128 div_round(__int128 a, __int128 b) {
  bool negative = (a < 0) != (b < 0);
  __int128 ua = a < 0 ? -a : a, ub = b < 0 ? -b : b;
  __int128 q = ua / ub, r = ua % ub;
  if (r >= ub - r) ++q;
  return negative ? -q : q;
}

using u128 = unsigned __int128;
constexpr u128 k_low64 = ~0ULL;
constexpr u128 k_raw_max = (static_cast<u128>(1) << 127) - 1;

// A product of two 128-bit magnitudes, whole, on 256 bits.
struct Wide {
  u128 hi, lo;
};
Wide wide_product(u128 a, u128 b) {
  const u128 a0 = a & k_low64, a1 = a >> 64, b0 = b & k_low64, b1 = b >> 64;
  const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u128 mid = (p00 >> 64) + (p01 & k_low64) + (p10 & k_low64);
  return {p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64), (p00 & k_low64) | (mid << 64)};
}

// n / d (d > 0) rounded half away from zero, as a raw magnitude; false when
// it is past the raw range.
bool wide_quotient(const Wide& n, u128 d, u128& q) {
  u128 r;
  if (n.hi == 0) {
    q = n.lo / d;
    r = n.lo % d;
  } else {
    if (n.hi >= d) return false;  // the quotient needs more than 128 bits
    // Long division, one bit at a time: the remainder stays below d, and a
    // bit carried out of it means it is past d.
    q = 0;
    r = n.hi;
    for (int i = 127; i >= 0; --i) {
      const bool carry = (r >> 127) != 0;
      r = (r << 1) | ((n.lo >> i) & 1);
      if (carry || r >= d) {
        r -= d;
        q |= static_cast<u128>(1) << i;
      }
    }
  }
  if (r >= d - r) {
    if (q == k_raw_max) return false;
    ++q;
  }
  return q <= k_raw_max;
}

u128 magnitude(__int128 v) { return v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v); }

// a × b / d rounded, signed as a × b (d > 0).
bool scaled(__int128 a, __int128 b, u128 d, __int128& out) {
  u128 q;
  if (!wide_quotient(wide_product(magnitude(a), magnitude(b)), d, q)) return false;
  const __int128 v = static_cast<__int128>(q);
  out = (a < 0) != (b < 0) ? -v : v;
  return true;
}

}  // namespace

void Decimal::overflow(const char* op) {
  throw DecimalOverflow(std::string("Decimal fuera de rango en ") + op);
}

long long Decimal::to_integer() const {
  const __int128 whole = raw_ / unit();
  if (whole > INT64_MAX || whole < INT64_MIN) overflow("to_integer");
  return static_cast<long long>(whole);
}

std::optional<Decimal> Decimal::parse(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\0')) t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  bool negative = false;
  if (t.front() == '-' || t.front() == '+') {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  static const __int128 k_whole_limit = pow10(27);
  __int128 whole = 0, frac = 0;
  int frac_digits = 0, digits = 0;
  bool point = false, round_up = false;
  for (char c : t) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    if (!point) {
      if (whole > k_whole_limit) return std::nullopt;  // out of range
      whole = whole * 10 + (c - '0');
    } else if (frac_digits < k_scale) {
      frac = frac * 10 + (c - '0');
      ++frac_digits;
    } else if (frac_digits == k_scale) {
      round_up = c >= '5';
      ++frac_digits;
    }
  }
  if (digits == 0) return std::nullopt;
  __int128 raw = whole * unit() + frac * pow10(k_scale - std::min(frac_digits, k_scale)) + (round_up ? 1 : 0);
  return from_raw(negative ? -raw : raw);
}

Decimal Decimal::from_text(std::string_view text) { return parse(text).value_or(Decimal()); }

Decimal Decimal::from_double(double v, int decimals) {
  if (!std::isfinite(v)) return Decimal();
  // The shortest text that reads back as the same double, so that 0.1 becomes
  // exactly 0.1 rather than its binary neighbour.
  char buf[512];
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  if (std::string_view(buf).find_first_of("eE") != std::string_view::npos)
    std::snprintf(buf, sizeof buf, "%.*f", k_scale, v);
  return from_text(buf).round(decimals);
}

double Decimal::to_double() const { return std::strtod(to_string().c_str(), nullptr); }

std::string Decimal::to_string(int decimals) const {
  Decimal v = decimals >= 0 && decimals < k_scale ? round(decimals) : *this;
  __int128 r = v.raw_ < 0 ? -v.raw_ : v.raw_;
  __int128 whole = r / unit();
  unsigned long long frac = static_cast<unsigned long long>(r % unit());
  // Whole digits last to first; in 64 bits when they fit (nearly always).
  char w[48];
  int wn = 0;
  if (whole <= static_cast<__int128>(~0ULL)) {
    unsigned long long n = static_cast<unsigned long long>(whole);
    do {
      w[wn++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
  } else {
    do {
      w[wn++] = static_cast<char>('0' + static_cast<int>(whole % 10));
      whole /= 10;
    } while (whole > 0);
  }
  char f[k_scale];
  for (int i = k_scale - 1; i >= 0; --i) {
    f[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  int fn = k_scale, zeros = 0;  // fraction digits shown, zeros after them
  if (decimals < 0) {
    while (fn > 0 && f[fn - 1] == '0') --fn;
  } else if (decimals <= k_scale) {
    fn = decimals;
  } else {
    zeros = decimals - k_scale;
  }
  std::string out;
  out.reserve(wn + fn + zeros + 2);
  if (v.raw_ < 0) out += '-';
  while (wn > 0) out += w[--wn];
  if (fn + zeros > 0) {
    out += '.';
    out.append(f, fn);
    out.append(zeros, '0');
  }
  return out;
}

Decimal Decimal::round(int decimals) const {
  if (decimals >= k_scale) return *this;
  __int128 step = decimals >= 0 ? pow10(k_scale - decimals) : unit() * pow10(-decimals);
  __int128 r;
  if (__builtin_mul_overflow(div_round(raw_, step), step, &r) || r == k_raw_min) overflow("round");
  return from_raw(r);
}

Decimal Decimal::trunc(int decimals) const {
  if (decimals >= k_scale) return *this;
  __int128 step = decimals >= 0 ? pow10(k_scale - decimals) : unit() * pow10(-decimals);
  return from_raw(raw_ / step * step);
}

Decimal Decimal::round_to_step(const Decimal& step) const {
  if (step.raw_ <= 0) return *this;
  __int128 r;
  if (__builtin_mul_overflow(div_round(raw_, step.raw_), step.raw_, &r) || r == k_raw_min) overflow("round_to_step");
  return from_raw(r);
}

Decimal& Decimal::operator*=(const Decimal& o) {
  if (!scaled(raw_, o.raw_, static_cast<u128>(unit()), raw_)) overflow("*");
  return *this;
}

Decimal& Decimal::operator/=(const Decimal& o) {
  if (o.raw_ == 0) {
    raw_ = 0;
    return *this;
  }
  // a × unit / b, signed by a and b.
  __int128 r;
  if (!scaled(raw_, unit(), magnitude(o.raw_), r)) overflow("/");
  raw_ = o.raw_ < 0 ? -r : r;
  return *this;
}

std::ostream& operator<<(std::ostream& out, const Decimal& d) { return out << d.to_string(); }

}  // namespace brevant
