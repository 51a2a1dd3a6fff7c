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
  if (r * 2 >= ub) ++q;
  return negative ? -q : q;
}

}  // namespace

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
  return from_raw(div_round(raw_, step) * step);
}

Decimal Decimal::trunc(int decimals) const {
  if (decimals >= k_scale) return *this;
  __int128 step = decimals >= 0 ? pow10(k_scale - decimals) : unit() * pow10(-decimals);
  return from_raw(raw_ / step * step);
}

Decimal Decimal::round_to_step(const Decimal& step) const {
  if (step.raw_ <= 0) return *this;
  return from_raw(div_round(raw_, step.raw_) * step.raw_);
}

Decimal& Decimal::operator*=(const Decimal& o) {
  raw_ = div_round(raw_ * o.raw_, unit());
  return *this;
}

Decimal& Decimal::operator/=(const Decimal& o) {
  raw_ = o.raw_ == 0 ? 0 : div_round(raw_ * unit(), o.raw_);
  return *this;
}

std::ostream& operator<<(std::ostream& out, const Decimal& d) { return out << d.to_string(); }

}  // namespace brevant
