/*
 * Adds light to a row of pixels, each colour byte stopping at 255, and can then lay one
 * translucent colour over the result. The light is either several rows of grey bytes plus a flat
 * level, or one row of coloured pixels. A row is worked through eight pixels at a time where the
 * processor has AVX2, then four with SSE2, then one by one, each loop going on from the index k
 * where the last one stopped. The three must round alike, or a seam would show where one hands
 * over to the next.
 */
#include "platform/compose.h"

#include <algorithm>
#include <cstring>

#include "platform/pixel_sums.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
// Only says that the wide code can be built. Its functions carry their own target attribute, so
// the rest of the file needs no AVX2, and Avx2::here() must be asked before any of them is called.
#define KORV_COMPOSE_AVX2 1
#endif

namespace korv::platform::compose {

namespace {

using pixel::mul8;
#if defined(__SSE2__)
using pixel::div255_epu16;
using pixel::grey4;
#endif

inline std::uint32_t add_one(std::uint32_t d, std::uint32_t l) {
  // The picture's alpha is kept and the light's is ignored. Each colour byte stops at 255 instead
  // of carrying into its neighbour: 200 + 100 gives 255.
  std::uint32_t out = d & 0xff000000u;
  for (int sh = 0; sh < 24; sh += 8) out |= std::min<std::uint32_t>(((d >> sh) & 0xff) + ((l >> sh) & 0xff), 255) << sh;
  return out;
}

inline std::uint32_t over_one(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24, na = 255 - sa;
  std::uint32_t out = (sa + mul8(d >> 24, na)) << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    // The 128 and the two shifts divide by 255 with rounding. For a fill byte of 200 at alpha 64
    // over 100: 200 * 64 + 100 * 191 + 128 = 32028, plus 32028 >> 8 = 125 makes 32153, and >> 8
    // gives 125.
    std::uint32_t x = ((s >> sh) & 0xff) * sa + ((d >> sh) & 0xff) * na + 128;
    out |= ((x + (x >> 8)) >> 8) << sh;
  }
  return out;
}

// The multiplication copies the level into the three colour bytes and leaves alpha 0: 40 becomes
// 0x282828, and 300 is first cut to 255.
inline std::uint32_t grey_of(std::uint32_t g) { return std::min<std::uint32_t>(g, 255) * 0x010101u; }

// The lights of one pixel summed, saturating (as adding them one by one saturates).
template <int Count>
inline std::uint32_t grey_at(const std::uint8_t* const* g, int count, std::uint32_t flat, int k) {
  std::uint32_t sum = flat;
  // A Count of 0 or more fixes the number of lights at compile time; a negative one means that
  // count is read at run time.
  for (int j = 0; j < (Count >= 0 ? Count : count); ++j) sum += g[j][k];
  return grey_of(sum);
}

#if defined(__SSE2__)

// The fill's own part of each 16-bit lane (colour times alpha plus the rounding half; its
// alpha lane 255 times alpha), and what the picture's part is multiplied by.
struct Over4 {
  __m128i part, na;
  explicit Over4(std::uint32_t s) {
    const short a = static_cast<short>(s >> 24);
    // The OR turns the fill's alpha lane into 255, so the common formula gives 255 * alpha there:
    // the fill's alpha counts in full, as in over_one().
    const __m128i c = _mm_or_si128(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(s)), _mm_setzero_si128()),
                                   _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    part = _mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(a)), _mm_set1_epi16(128));
    na = _mm_set1_epi16(static_cast<short>(255 - a));
  }
  __m128i operator()(__m128i d) const {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = div255_epu16(_mm_add_epi16(part, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), na)));
    // No lane overflows its 16 unsigned bits: the two weights add up to 255, so the largest sum is
    // 255 * 255 + 128 = 65153.
    __m128i hi = div255_epu16(_mm_add_epi16(part, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), na)));
    return _mm_packus_epi16(lo, hi);
  }
};

#endif

#if KORV_COMPOSE_AVX2
// Eight pixels at a time, on processors that have the wider lanes: the same sums.
struct Avx2 {
  static bool here() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
  }
};

__attribute__((target("avx2"))) inline __m256i div255_epu16_8(__m256i x) {
  // The high half of x * 257 equals (x + (x >> 8)) >> 8, the division over_one() makes. The
  // rounding 128 must already be in x: 32768 gives 128.
  return _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
}

// Stores the result where nothing reads it back soon: straight to memory (the window's
// picture is read by the display next, not by this processor), when aligned for it.
__attribute__((target("avx2"))) inline void put8(std::uint32_t* out, __m256i x) {
  // The streaming store faults on an address that is not a multiple of 32, hence the test.
  if ((reinterpret_cast<std::uintptr_t>(out) & 31) == 0)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), x);
  else
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), x);
}

struct Over8 {
  __m256i part, na;
  __attribute__((target("avx2"))) explicit Over8(std::uint32_t s) {
    const short a = static_cast<short>(s >> 24);
    const __m256i c =
        _mm256_or_si256(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(s)), _mm256_setzero_si256()),
                        _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0));
    part = _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_set1_epi16(a)), _mm256_set1_epi16(128));
    na = _mm256_set1_epi16(static_cast<short>(255 - a));
  }
  __attribute__((target("avx2"))) __m256i operator()(__m256i d) const {
    const __m256i zero = _mm256_setzero_si256();
    // Unpacking and packing both work within each 128-bit half, so the pixels come back in their
    // own order with no permute.
    __m256i lo = div255_epu16_8(_mm256_add_epi16(part, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), na)));
    __m256i hi = div255_epu16_8(_mm256_add_epi16(part, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), na)));
    return _mm256_packus_epi16(lo, hi);
  }
};

// Eight bytes of light spread over their pixels' three colour bytes, the alpha byte 0.
__attribute__((target("avx2"))) inline __m256i grey8(const std::uint8_t* g) {
  // An index with its top bit set writes 0, which keeps alpha out of the sum. The shuffle cannot
  // cross 128-bit halves, so all eight bytes are first copied into both: the upper half finds
  // bytes 4 to 7 in its own copy.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, -128, 1, 1, 1, -128, 2, 2, 2, -128, 3, 3, 3, -128,  //
                                          4, 4, 4, -128, 5, 5, 5, -128, 6, 6, 6, -128, 7, 7, 7, -128);
  long long eight;
  std::memcpy(&eight, g, 8);
  return _mm256_shuffle_epi8(_mm256_set1_epi64x(eight), spread);
}

template <int Count, bool Filled, bool Stream>
__attribute__((target("avx2"))) int greys8_to(std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* const* g,
                                              int count, std::uint8_t flat, int n, std::uint32_t fill) {
  const Over8 over(Filled ? fill : 0);
  const __m256i f = _mm256_set1_epi32(static_cast<int>(flat * 0x010101u));
  // The lights' rows held here: the stores cannot change them, so they are not read again
  // at every step.
  const int lights = Count >= 0 ? Count : count;
  // When the number is read at run time, greys() has capped it at kGreys, which keeps rows[j] in
  // bounds.
  const std::uint8_t* rows[kGreys > 0 ? kGreys : 1] = {};
  for (int j = 0; j < lights; ++j) rows[j] = g[j];
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i x = _mm256_adds_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k)), f);
    for (int j = 0; j < lights; ++j) x = _mm256_adds_epu8(x, grey8(rows[j] + k));
    if constexpr (Filled) x = over(x);
    if constexpr (Stream)
      _mm256_stream_si256(reinterpret_cast<__m256i*>(out + k), x);
    else
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), x);
  }
  // Streamed stores are weakly ordered: the fence puts them ahead of any store that follows, such
  // as one telling another thread that the row is ready.
  if constexpr (Stream) _mm_sfence();
  return k;
}

// Stores the result where nothing reads it back soon: straight to memory (the window's
// picture is read by the display next, not by this processor), when aligned for it.
template <int Count, bool Filled>
__attribute__((target("avx2"))) int greys8(std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* const* g,
                                           int count, std::uint8_t flat, int n, std::uint32_t fill) {
  // One test serves the whole row: each step moves on by 32 bytes, so a row that starts aligned
  // stays aligned.
  if ((reinterpret_cast<std::uintptr_t>(out) & 31) == 0)
    return greys8_to<Count, Filled, true>(out, in, g, count, flat, n, fill);
  return greys8_to<Count, Filled, false>(out, in, g, count, flat, n, fill);
}

template <bool Filled>
__attribute__((target("avx2"))) int light8(std::uint32_t* out, const std::uint32_t* in, const std::uint32_t* l, int n,
                                           std::uint32_t fill) {
  const Over8 over(Filled ? fill : 0);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i x = _mm256_adds_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l + k)));
    if constexpr (Filled) x = over(x);
    put8(out + k, x);
  }
  _mm_sfence();
  return k;
}
#endif

template <int Count>
void greys_of(std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* const* g, int count, std::uint8_t flat,
              int n, const std::uint32_t* fill) {
  int k = 0;
#if KORV_COMPOSE_AVX2
  // The wide loop returns how many pixels it did. With n = 30 it does 24, the SSE2 loop goes on to
  // 28, and the last loop does the remaining 2.
  if (Avx2::here())
    k = fill ? greys8<Count, true>(out, in, g, count, flat, n, *fill) : greys8<Count, false>(out, in, g, count, flat, n, 0);
#endif
#if defined(__SSE2__)
  {
    const Over4 over(fill ? *fill : 0);
    const __m128i f = _mm_set1_epi32(static_cast<int>(flat * 0x010101u));
    for (; k + 4 <= n; k += 4) {
      // Each step loads its pixels before it stores any, so out may be the very same row as in.
      __m128i x = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)), f);
      for (int j = 0; j < (Count >= 0 ? Count : count); ++j) x = _mm_adds_epu8(x, grey4(g[j] + k));
      if (fill) x = over(x);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), x);
    }
  }
#endif
  for (; k < n; ++k) {
    const std::uint32_t x = add_one(in[k], grey_at<Count>(g, count, flat, k));
    out[k] = fill ? over_one(x, *fill) : x;
  }
}

}  // namespace

void greys(std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* const* g, int count, std::uint8_t flat,
           int n, const std::uint32_t* fill) {
  switch (count) {
    case 0: greys_of<0>(out, in, g, count, flat, n, fill); break;
    case 1: greys_of<1>(out, in, g, count, flat, n, fill); break;
    case 2: greys_of<2>(out, in, g, count, flat, n, fill); break;
    // Lights past kGreys are left out, not added.
    default: greys_of<-1>(out, in, g, std::min(count, kGreys), flat, n, fill); break;
  }
}

void light(std::uint32_t* out, const std::uint32_t* in, const std::uint32_t* l, int n, const std::uint32_t* fill) {
  int k = 0;
#if KORV_COMPOSE_AVX2
  if (Avx2::here()) k = fill ? light8<true>(out, in, l, n, *fill) : light8<false>(out, in, l, n, 0);
#endif
#if defined(__SSE2__)
  {
    const Over4 over(fill ? *fill : 0);
    for (; k + 4 <= n; k += 4) {
      // All four bytes are added here, but add_one() keeps the picture's alpha. The loops agree as
      // long as the light's alpha byte is 0 or the picture's is already 255.
      __m128i x = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + k)));
      if (fill) x = over(x);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), x);
    }
  }
#endif
  for (; k < n; ++k) {
    const std::uint32_t x = add_one(in[k], l[k]);
    out[k] = fill ? over_one(x, *fill) : x;
  }
}

}  // namespace korv::platform::compose
