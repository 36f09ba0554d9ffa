// The shortest decimal of a double, by Steele and White's free-format method as Burger and
// Dybvig put it: the value and the gaps to its neighbours become exact big integers, and
// digits are taken one at a time until the number written lies within the half-gaps, so
// that reading it back rounds to the same double. Integer arithmetic only.
#include "runtime/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace korv {

namespace {

// An unsigned big integer, 32 bits a word, least significant first.
class Big {
 public:
  explicit Big(std::uint64_t v = 0) {
    while (v) {
      w_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }

  void mul(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (std::uint32_t& x : w_) {
      const std::uint64_t p = static_cast<std::uint64_t>(x) * m + carry;
      x = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry) w_.push_back(static_cast<std::uint32_t>(carry));
  }
  void mul_pow10(int k) {
    for (; k >= 9; k -= 9) mul(1000000000u);
    static constexpr std::uint32_t kPow[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (k > 0) mul(kPow[k]);
  }
  void shl(int bits) {
    if (w_.empty()) return;
    const int words = bits / 32, rest = bits % 32;
    if (rest) {
      std::uint32_t carry = 0;
      for (std::uint32_t& x : w_) {
        const std::uint32_t next = x >> (32 - rest);
        x = x << rest | carry;
        carry = next;
      }
      if (carry) w_.push_back(carry);
    }
    w_.insert(w_.begin(), static_cast<std::size_t>(words), 0u);
  }
  void add(const Big& b) {
    if (w_.size() < b.w_.size()) w_.resize(b.w_.size(), 0u);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < w_.size(); ++i) {
      const std::uint64_t s = static_cast<std::uint64_t>(w_[i]) + (i < b.w_.size() ? b.w_[i] : 0u) + carry;
      w_[i] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
    if (carry) w_.push_back(static_cast<std::uint32_t>(carry));
  }
  // *this -= b, for *this >= b.
  void sub(const Big& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < w_.size(); ++i) {
      std::int64_t d = static_cast<std::int64_t>(w_[i]) - (i < b.w_.size() ? b.w_[i] : 0u) - borrow;
      borrow = d < 0;
      if (d < 0) d += std::int64_t{1} << 32;
      w_[i] = static_cast<std::uint32_t>(d);
    }
    trim();
  }
  friend int compare(const Big& a, const Big& b) {
    if (a.w_.size() != b.w_.size()) return a.w_.size() < b.w_.size() ? -1 : 1;
    for (std::size_t i = a.w_.size(); i-- > 0;)
      if (a.w_[i] != b.w_[i]) return a.w_[i] < b.w_[i] ? -1 : 1;
    return 0;
  }

 private:
  void trim() {
    while (!w_.empty() && w_.back() == 0) w_.pop_back();
  }
  std::vector<std::uint32_t> w_;
};

Big sum(Big a, const Big& b) {
  a.add(b);
  return a;
}

// The digits of v > 0 (finite) and where the decimal point goes: v ~ 0.digits * 10^point.
void shortest_digits(double v, std::string& digits, int& point) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  const int field = static_cast<int>((u >> 52) & 0x7ff);
  std::uint64_t f = u & 0xfffffffffffffull;
  int e = -1074;
  if (field) {
    f |= 1ull << 52;
    e = field - 1075;
  }
  // An even significand reads back from either end of its rounding interval.
  const bool even = (f & 1) == 0;
  // The gap below a power of two is half the gap above it (except at the smallest normal).
  const bool narrow_below = f == (1ull << 52) && field > 1;
  // v = r / s; the neighbours are (r - m_minus) / s and (r + m_plus) / s, all doubled.
  Big r(f), s(1), m_plus(1), m_minus(1);
  if (e >= 0) {
    r.shl(e + (narrow_below ? 2 : 1));
    s = Big(narrow_below ? 4 : 2);
    m_plus.shl(e + (narrow_below ? 1 : 0));
    m_minus.shl(e);
  } else {
    r.shl(narrow_below ? 2 : 1);
    s.shl(-e + (narrow_below ? 2 : 1));
    if (narrow_below) m_plus = Big(2);
  }
  // The first digit's place, estimated from the binary exponent (never too high), then
  // raised until the upper neighbour's half-way point stays below 10^point.
  const int top_bit = e + (63 - __builtin_clzll(f));
  point = static_cast<int>(std::ceil(top_bit * 0.30102999566398114 - 1e-9));
  if (point >= 0) {
    s.mul_pow10(point);
  } else {
    r.mul_pow10(-point);
    m_plus.mul_pow10(-point);
    m_minus.mul_pow10(-point);
  }
  auto reaches_up = [&](const Big& rest) {
    const int c = compare(sum(rest, m_plus), s);
    return even ? c >= 0 : c > 0;
  };
  while (reaches_up(r)) {
    s.mul(10);
    ++point;
  }
  digits.clear();
  for (;;) {
    r.mul(10);
    m_plus.mul(10);
    m_minus.mul(10);
    int d = 0;
    while (compare(r, s) >= 0) {
      r.sub(s);
      ++d;
    }
    const int c_low = compare(r, m_minus);
    const bool low = even ? c_low <= 0 : c_low < 0;
    const bool high = reaches_up(r);
    if (!low && !high) {
      digits += static_cast<char>('0' + d);
      continue;
    }
    if (low && high) {  // both ends are near enough: the nearer, the even one on a tie
      Big twice = r;
      twice.mul(2);
      const int c = compare(twice, s);
      if (c > 0 || (c == 0 && d % 2 == 1)) ++d;
    } else if (high) {
      ++d;
    }
    digits += static_cast<char>('0' + d);
    return;
  }
}

}  // namespace

std::string shortest_decimal(double v) {
  if (std::isnan(v)) return "nan";
  std::string out = std::signbit(v) ? "-" : "";
  if (std::isinf(v)) return out + "inf";
  if (v == 0) return out + "0";
  std::string d;
  int k = 0;
  shortest_digits(std::fabs(v), d, k);
  const int n = static_cast<int>(d.size());
  if (k > 0 && k <= 21) {
    if (n <= k) return out + d + std::string(static_cast<std::size_t>(k - n), '0');
    return out + d.substr(0, static_cast<std::size_t>(k)) + "." + d.substr(static_cast<std::size_t>(k));
  }
  if (k <= 0 && k > -6) return out + "0." + std::string(static_cast<std::size_t>(-k), '0') + d;
  out += d.substr(0, 1);
  if (n > 1) out += "." + d.substr(1);
  const int exp10 = k - 1;
  return out + (exp10 < 0 ? "e-" : "e+") + std::to_string(std::abs(exp10));
}

}  // namespace korv
