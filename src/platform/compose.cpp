#include "platform/compose.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#define KORV_COMPOSE_AVX2 1
#endif

namespace korv::platform::compose {

namespace {

// round(a * b / 255) for bytes a, b, as the rasterizer rounds it.
inline std::uint32_t mul8(std::uint32_t a, std::uint32_t b) {
  std::uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

inline std::uint32_t add_one(std::uint32_t d, std::uint32_t l) {
  std::uint32_t out = d & 0xff000000u;
  for (int sh = 0; sh < 24; sh += 8) out |= std::min<std::uint32_t>(((d >> sh) & 0xff) + ((l >> sh) & 0xff), 255) << sh;
  return out;
}

inline std::uint32_t over_one(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24, na = 255 - sa;
  std::uint32_t out = (sa + mul8(d >> 24, na)) << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    std::uint32_t x = ((s >> sh) & 0xff) * sa + ((d >> sh) & 0xff) * na + 128;
    out |= ((x + (x >> 8)) >> 8) << sh;
  }
  return out;
}

inline std::uint32_t grey_of(std::uint8_t g) { return g * 0x010101u; }

#if defined(__SSE2__)
inline __m128i div255_epu16(__m128i x) { return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8); }

// The fill's own part of each 16-bit lane (colour times alpha plus the rounding half; its
// alpha lane 255 times alpha), and what the picture's part is multiplied by.
struct Over4 {
  __m128i part, na;
  explicit Over4(std::uint32_t s) {
    const short a = static_cast<short>(s >> 24);
    const __m128i c = _mm_or_si128(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(s)), _mm_setzero_si128()),
                                   _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    part = _mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(a)), _mm_set1_epi16(128));
    na = _mm_set1_epi16(static_cast<short>(255 - a));
  }
  __m128i operator()(__m128i d) const {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = div255_epu16(_mm_add_epi16(part, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), na)));
    __m128i hi = div255_epu16(_mm_add_epi16(part, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), na)));
    return _mm_packus_epi16(lo, hi);
  }
};

inline __m128i grey4(const std::uint8_t* g) {  // four bytes as four pixels of that grey, alpha 0
  int four;
  std::memcpy(&four, g, 4);
  __m128i x = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_cvtsi32_si128(four));
  x = _mm_unpacklo_epi16(x, x);
  return _mm_and_si128(x, _mm_set1_epi32(0x00ffffff));
}
#endif

#if KORV_COMPOSE_AVX2
// The same eight pixels at a time, on processors that have the wider lanes.
__attribute__((target("avx2"))) inline __m256i div255_epu16_8(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

template <bool Grey, bool Filled>
__attribute__((target("avx2"))) int run8(std::uint32_t* out, const std::uint32_t* in, const void* light, int n,
                                         std::uint32_t fill) {
  const __m256i zero = _mm256_setzero_si256();
  const short a = static_cast<short>(fill >> 24);
  const __m256i c = _mm256_or_si256(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(fill)), zero),
                                    _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0));
  const __m256i part = _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_set1_epi16(a)), _mm256_set1_epi16(128));
  const __m256i na = _mm256_set1_epi16(static_cast<short>(255 - a));
  // Each byte of light spread over its pixel's three colour bytes, the alpha byte 0.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, -128, 1, 1, 1, -128, 2, 2, 2, -128, 3, 3, 3, -128,  //
                                          4, 4, 4, -128, 5, 5, 5, -128, 6, 6, 6, -128, 7, 7, 7, -128);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    __m256i l;
    if constexpr (Grey) {
      std::int64_t eight;
      std::memcpy(&eight, static_cast<const std::uint8_t*>(light) + k, 8);
      l = _mm256_shuffle_epi8(_mm256_set1_epi64x(eight), spread);
    } else {
      l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(static_cast<const std::uint32_t*>(light) + k));
    }
    x = _mm256_adds_epu8(x, l);
    if constexpr (Filled) {
      __m256i lo = div255_epu16_8(_mm256_add_epi16(part, _mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), na)));
      __m256i hi = div255_epu16_8(_mm256_add_epi16(part, _mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), na)));
      x = _mm256_packus_epi16(lo, hi);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), x);
  }
  return k;
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

template <bool Grey>
void run(std::uint32_t* out, const std::uint32_t* in, const void* light, int n, const std::uint32_t* fill) {
  int k = 0;
#if KORV_COMPOSE_AVX2
  if (has_avx2()) {
    k = fill ? run8<Grey, true>(out, in, light, n, *fill) : run8<Grey, false>(out, in, light, n, 0);
  }
#endif
#if defined(__SSE2__)
  if (fill) {
    const Over4 over(*fill);
    for (; k + 4 <= n; k += 4) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
      __m128i l = Grey ? grey4(static_cast<const std::uint8_t*>(light) + k)
                       : _mm_loadu_si128(reinterpret_cast<const __m128i*>(static_cast<const std::uint32_t*>(light) + k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), over(_mm_adds_epu8(x, l)));
    }
  } else {
    for (; k + 4 <= n; k += 4) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
      __m128i l = Grey ? grey4(static_cast<const std::uint8_t*>(light) + k)
                       : _mm_loadu_si128(reinterpret_cast<const __m128i*>(static_cast<const std::uint32_t*>(light) + k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_adds_epu8(x, l));
    }
  }
#endif
  for (; k < n; ++k) {
    const std::uint32_t l = Grey ? grey_of(static_cast<const std::uint8_t*>(light)[k])
                                 : static_cast<const std::uint32_t*>(light)[k];
    const std::uint32_t x = add_one(in[k], l);
    out[k] = fill ? over_one(x, *fill) : x;
  }
}

}  // namespace

void grey(std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* g, int n, const std::uint32_t* fill) {
  run<true>(out, in, g, n, fill);
}

void light(std::uint32_t* out, const std::uint32_t* in, const std::uint32_t* l, int n, const std::uint32_t* fill) {
  run<false>(out, in, l, n, fill);
}

void add_bytes(std::uint8_t* a, const std::uint8_t* b, int n) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 16 <= n; k += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a + k), _mm_adds_epu8(x, y));
  }
#endif
  for (; k < n; ++k) a[k] = static_cast<std::uint8_t>(std::min(255, a[k] + b[k]));
}

void add_byte(std::uint8_t* a, std::uint8_t v, int n) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i y = _mm_set1_epi8(static_cast<char>(v));
  for (; k + 16 <= n; k += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a + k), _mm_adds_epu8(x, y));
  }
#endif
  for (; k < n; ++k) a[k] = static_cast<std::uint8_t>(std::min(255, a[k] + v));
}

}  // namespace korv::platform::compose
