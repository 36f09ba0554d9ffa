#include "platform/raster.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/compose.h"
#include "platform/pixel_sums.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#define KORV_RASTER_AVX2 1
#endif

namespace korv::platform {

namespace {

using pixel::mul8;
#if defined(__SSE2__)
using pixel::div255_epu16;
using pixel::grey4;
#endif

// f held to [lo, hi] and cut to an int; NaN gives lo.
inline int held(double f, double lo, double hi) {
  return f >= lo ? (f <= hi ? static_cast<int>(f) : static_cast<int>(hi)) : static_cast<int>(lo);
}

inline std::uint32_t swap_rb(std::uint32_t p) { return (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu); }

// Each byte of p times the matching byte of c, over 255.
inline std::uint32_t modulate(std::uint32_t p, std::uint32_t c) {
  if (c == 0xffffffffu) return p;
  return mul8(p & 0xff, c & 0xff) | (mul8((p >> 8) & 0xff, (c >> 8) & 0xff) << 8) |
         (mul8((p >> 16) & 0xff, (c >> 16) & 0xff) << 16) | (mul8(p >> 24, c >> 24) << 24);
}

// Straight-alpha "over": two channels at a time in 16-bit lanes.
inline void blend_normal(std::uint32_t& d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24;
  if (sa == 0) return;
  if (sa == 255) {
    d = s;
    return;
  }
  const std::uint32_t na = 255 - sa;
  std::uint32_t rb = (s & 0x00ff00ffu) * sa + (d & 0x00ff00ffu) * na + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  std::uint32_t g = ((s >> 8) & 0xffu) * sa + ((d >> 8) & 0xffu) * na + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xffu;
  const std::uint32_t a = sa + mul8(d >> 24, na);
  d = rb | (g << 8) | (a << 24);
}

inline void blend_add(std::uint32_t& d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24;
  if (sa == 0) return;
  std::uint32_t out = d & 0xff000000u;
  for (int sh = 0; sh < 24; sh += 8) {
    std::uint32_t v = ((d >> sh) & 0xff) + mul8((s >> sh) & 0xff, sa);
    out |= std::min<std::uint32_t>(v, 255) << sh;
  }
  d = out;
}

inline void blend_brighten(std::uint32_t& d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24;
  std::uint32_t out = d & 0xff000000u;
  for (int sh = 0; sh < 24; sh += 8) {
    std::uint32_t sc = (s >> sh) & 0xff;
    std::uint32_t v = mul8(sc, sa) + mul8((d >> sh) & 0xff, 255 - sc);
    out |= std::min<std::uint32_t>(v, 255) << sh;
  }
  d = out;
}

inline void blend_multiply(std::uint32_t& d, std::uint32_t s) {
  d = (d & 0xff000000u) | mul8(d & 0xff, s & 0xff) | (mul8((d >> 8) & 0xff, (s >> 8) & 0xff) << 8) |
      (mul8((d >> 16) & 0xff, (s >> 16) & 0xff) << 16);
}

template <Blend B>
inline void put(std::uint32_t& d, std::uint32_t s) {
  if constexpr (B == Blend::Normal) blend_normal(d, s);
  if constexpr (B == Blend::Add) blend_add(d, s);
  if constexpr (B == Blend::Brighten) blend_brighten(d, s);
  if constexpr (B == Blend::Multiply) blend_multiply(d, s);
}

// A texel as the picture lays it out, times the colour.
template <bool Swap, bool Mod>
inline std::uint32_t texel_in(std::uint32_t p, std::uint32_t colour) {
  if constexpr (Swap) p = swap_rb(p);
  if constexpr (Mod) p = modulate(p, colour);
  return p;
}

#if defined(__SSE2__)
// Four pixels at a time, where the processor has the lanes for it: the same sums as the
// one-pixel versions above, so either way gives the same picture.
inline __m128i swap_rb4(__m128i p) {
  const __m128i ga = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
  const __m128i lo = _mm_set1_epi32(0xff);
  return _mm_or_si128(_mm_and_si128(p, ga),
                      _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, lo), 16), _mm_and_si128(_mm_srli_epi32(p, 16), lo)));
}
// Each byte of four pixels times the bytes of one colour, over 255.
inline __m128i modulate4(__m128i p, __m128i colour16) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  __m128i lo = div255_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), colour16), half));
  __m128i hi = div255_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), colour16), half));
  return _mm_packus_epi16(lo, hi);
}
// Two pixels' channels in 16-bit lanes: s over d with straight alpha.
inline __m128i over2(__m128i s, __m128i d) {
  const __m128i alpha_lane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0), full = _mm_set1_epi16(255);
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
  s = _mm_or_si128(s, alpha_lane);  // the alpha works out as a + dstA (1 - a)
  __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))),
                            _mm_set1_epi16(128));
  return div255_epu16(x);
}
inline void over4(std::uint32_t* d, __m128i s) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha));
  if (opaque == 0xffff) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s);
    return;
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), _mm_setzero_si128())) == 0xffff) return;
  const __m128i zero = _mm_setzero_si128();
  __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  __m128i lo = over2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(dst, zero));
  __m128i hi = over2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(dst, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
}
// d + s * a in each colour channel, held at 255; d's alpha stays.
inline void add4(std::uint32_t* d, __m128i s) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const __m128i colours = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  auto part = [&](__m128i p) {  // two pixels' channels times their alphas, the alpha lane cleared
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xff), 0xff);
    return _mm_and_si128(div255_epu16(_mm_add_epi16(_mm_mullo_epi16(p, a), half)), colours);
  };
  const __m128i lit = _mm_packus_epi16(part(_mm_unpacklo_epi8(s, zero)), part(_mm_unpackhi_epi8(s, zero)));
  __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_adds_epu8(dst, lit));
}
// d's colour channels times s's, over 255; d's alpha stays.
inline void multiply4(std::uint32_t* d, __m128i s) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
  __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  __m128i lo = div255_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi8(s, zero)), half));
  __m128i hi = div255_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi8(s, zero)), half));
  __m128i out = _mm_or_si128(_mm_andnot_si128(alpha, _mm_packus_epi16(lo, hi)), _mm_and_si128(dst, alpha));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}
inline __m128i colour16_of(std::uint32_t c) {
  return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), _mm_setzero_si128());
}
#endif

#if KORV_RASTER_AVX2
// Eight pixels at a time on processors with the wider lanes, for the runs most of a frame
// of text is (an untinted glyph's texels in order, blended over what is there): over4's
// sums in each half, so the pixels come out the same.
bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
// Four pixels' channels in 16-bit lanes, s over d, as over2 sums them.
__attribute__((target("avx2"))) inline __m256i over2x2(__m256i s, __m256i d) {
  const __m256i alpha_lane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xff), 0xff);
  s = _mm256_or_si256(s, alpha_lane);
  const __m256i x = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a))),
      _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
}
// Pixels [0, 8k) of the run, tinted by `colour` when Mod (modulate4's sums in each half);
// returns how many it did.
template <bool Swap, bool Mod>
__attribute__((target("avx2"))) int over8_run(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t colour) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u)), zero = _mm256_setzero_si256();
  // Red and blue trade places in each pixel: the bytes 2, 1, 0, 3 of each.
  const __m256i to_bgra = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
  const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
  const __m256i half = _mm256_set1_epi16(128), by257 = _mm256_set1_epi16(257);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k));
    if constexpr (Mod) {
      // Eight texels that show nothing leave the picture as it is, tinted or not.
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(p, alpha), zero)) == -1) continue;
    }
    if constexpr (Swap) p = _mm256_shuffle_epi8(p, to_bgra);
    if constexpr (Mod) {
      const __m256i lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), c16), half), by257);
      const __m256i hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), c16), half), by257);
      p = _mm256_packus_epi16(lo, hi);
    }
    const __m256i pa = _mm256_and_si256(p, alpha);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(pa, alpha)) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), p);
      continue;
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(pa, zero)) == -1) continue;
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
    const __m256i lo = over2x2(_mm256_unpacklo_epi8(p, zero), _mm256_unpacklo_epi8(dst, zero));
    const __m256i hi = over2x2(_mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(dst, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), _mm256_packus_epi16(lo, hi));
  }
  return k;
}

// The texels of n pixels along a row of a turned image, as stepping (u, v) by (du, dv) one
// pixel after the other finds them (each held to the sheet), four at a time: the position
// of the k-th pixel is worked out at once as u + k du, which differs from the one stepped
// to by at most a few units in the last place of the largest position on the row. Where
// that margin leaves every pixel's texel certain (all but once in billions of pixels), the
// texels are the stepped ones; false when it does not, and the caller steps. `out` has
// room for n rounded up to four.
__attribute__((target("avx2"))) bool turned_texels8(const std::uint32_t* px, int tw, int th, double u, double du,
                                                   double v, double dv, int n, std::uint32_t* out) {
  // Stepping k times errs by at most k half units of the largest |position| passed, the
  // product and sum here by two more: the margin takes twice that, and more.
  const double margin_u = (n + 8) * 0x1p-52 * (std::fabs(u) + n * std::fabs(du) + 1);
  const double margin_v = (n + 8) * 0x1p-52 * (std::fabs(v) + n * std::fabs(dv) + 1);
  if (!(margin_u < 1e-3 && margin_v < 1e-3)) return false;
  const __m256d U = _mm256_set1_pd(u), DU = _mm256_set1_pd(du), V = _mm256_set1_pd(v), DV = _mm256_set1_pd(dv);
  const __m256d MU = _mm256_set1_pd(margin_u), MV = _mm256_set1_pd(margin_v);
  const __m256d zero = _mm256_setzero_pd(), last_u = _mm256_set1_pd(tw - 1), last_v = _mm256_set1_pd(th - 1);
  const __m256d four = _mm256_set1_pd(4);
  const __m128i width = _mm_set1_epi32(tw);
  __m256d k = _mm256_setr_pd(0, 1, 2, 3), unsure = zero;
  for (int i = 0; i < n; i += 4) {
    const __m256d fu = _mm256_add_pd(U, _mm256_mul_pd(k, DU)), fv = _mm256_add_pd(V, _mm256_mul_pd(k, DV));
    const __m256d lu = _mm256_floor_pd(_mm256_sub_pd(fu, MU)), hu = _mm256_floor_pd(_mm256_add_pd(fu, MU));
    const __m256d lv = _mm256_floor_pd(_mm256_sub_pd(fv, MV)), hv = _mm256_floor_pd(_mm256_add_pd(fv, MV));
    // Unsure where the margin spans a texel's edge (or the position is not a number).
    unsure = _mm256_or_pd(unsure, _mm256_or_pd(_mm256_cmp_pd(lu, hu, _CMP_NEQ_UQ), _mm256_cmp_pd(lv, hv, _CMP_NEQ_UQ)));
    const __m128i tx = _mm256_cvttpd_epi32(_mm256_max_pd(_mm256_min_pd(lu, last_u), zero));
    const __m128i ty = _mm256_cvttpd_epi32(_mm256_max_pd(_mm256_min_pd(lv, last_v), zero));
    const __m128i at = _mm_add_epi32(_mm_mullo_epi32(ty, width), tx);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_i32gather_epi32(reinterpret_cast<const int*>(px), at, 4));
    k = _mm256_add_pd(k, four);
  }
  return _mm256_movemask_pd(unsure) == 0;
}
#endif

// The same texels found by stepping one pixel after the other.
void turned_texels(const std::uint32_t* px, int tw, int th, double u, double du, double v, double dv, int n,
                   std::uint32_t* out) {
#if KORV_RASTER_AVX2
  if (n >= 4 && static_cast<long>(tw) * th < (1L << 30) && has_avx2() &&
      turned_texels8(px, tw, th, u, du, v, dv, n, out))
    return;
#endif
  const double hu = tw - 1, hv = th - 1;
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    // u and v step by adding the same each pixel, so they move one way only: when the
    // first and the fourth lie on the sheet, so do the two between, and no texel needs
    // holding to it.
    double us[4], vs[4];
    for (int q = 0; q < 4; ++q) {
      us[q] = u;
      vs[q] = v;
      u += du;
      v += dv;
    }
    if (us[0] >= 0 && us[0] <= hu && us[3] >= 0 && us[3] <= hu && vs[0] >= 0 && vs[0] <= hv && vs[3] >= 0 &&
        vs[3] <= hv) {
      for (int q = 0; q < 4; ++q) out[k + q] = px[static_cast<long>(static_cast<int>(vs[q])) * tw + static_cast<int>(us[q])];
    } else {
      for (int q = 0; q < 4; ++q) out[k + q] = px[static_cast<long>(held(vs[q], 0, hv)) * tw + held(us[q], 0, hu)];
    }
  }
  for (; k < n; ++k) {
    out[k] = px[static_cast<long>(held(v, 0, hv)) * tw + held(u, 0, hu)];
    u += du;
    v += dv;
  }
}

// Kept light added onto a run: grey bytes, or pixels whose alpha is 0.
void add_grey(std::uint32_t* d, const std::uint8_t* g, int n) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 4 <= n; k += 4) {
    __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_adds_epu8(dst, grey4(g + k)));
  }
#endif
  for (; k < n; ++k) {
    std::uint32_t out = d[k] & 0xff000000u;
    for (int sh = 0; sh < 24; sh += 8) out |= std::min<std::uint32_t>(((d[k] >> sh) & 0xff) + g[k], 255) << sh;
    d[k] = out;
  }
}
void add_light(std::uint32_t* d, const std::uint32_t* l, int n) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 4 <= n; k += 4) {
    __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
    __m128i add = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_adds_epu8(dst, add));
  }
#endif
  for (; k < n; ++k) {
    std::uint32_t out = d[k] & 0xff000000u;
    for (int sh = 0; sh < 24; sh += 8) out |= std::min<std::uint32_t>(((d[k] >> sh) & 0xff) + ((l[k] >> sh) & 0xff), 255) << sh;
    d[k] = out;
  }
}

// The same light v (alpha 0) added onto a run.
void add_light_value(std::uint32_t* d, std::uint32_t v, int n) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i add = _mm_set1_epi32(static_cast<int>(v));
  for (; k + 4 <= n; k += 4) {
    __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_adds_epu8(dst, add));
  }
#endif
  for (; k < n; ++k) add_light(d + k, &v, 1);
}

// Where a run's texels come from: in order (a texel a pixel), or one by one (scaled,
// flipped, or sampled between texels).
struct InOrder {
  const std::uint32_t* s;
  std::uint32_t at(int k) const { return s[k]; }
#if defined(__SSE2__)
  __m128i four(int k) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k)); }
#endif
};
template <class At>
struct OneByOne {
  At at;
#if defined(__SSE2__)
  __m128i four(int k) const {
    return _mm_set_epi32(static_cast<int>(at(k + 3)), static_cast<int>(at(k + 2)), static_cast<int>(at(k + 1)),
                         static_cast<int>(at(k)));
  }
#endif
};
template <class At>
OneByOne<At> one_by_one(At at) {
  return OneByOne<At>{at};
}

// The pixel loops, specialised on the blend, the picture's byte order and whether the
// texels are tinted, so none of them tests those pixel by pixel.
template <Blend B, bool Swap, bool Mod, class Texels>
void span_texels(std::uint32_t* d, const Texels& texels, int n, std::uint32_t colour) {
  int k = 0;
#if KORV_RASTER_AVX2
  if constexpr (B == Blend::Normal && std::is_same_v<Texels, InOrder>)
    if (n >= 8 && has_avx2()) k = over8_run<Swap, Mod>(d, texels.s, n, colour);
#endif
#if defined(__SSE2__)
  if constexpr (B == Blend::Normal || B == Blend::Add || B == Blend::Multiply) {
    const __m128i c16 = colour16_of(colour);
    for (; k + 4 <= n; k += 4) {
      __m128i p = texels.four(k);
      // Four texels that show nothing leave the picture as it is, tinted or not (the
      // see-through corners of a turned letter).
      if constexpr (B == Blend::Normal && Mod)
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), _mm_setzero_si128())) == 0xffff) continue;
      if constexpr (Swap) p = swap_rb4(p);
      if constexpr (Mod) p = modulate4(p, c16);
      if constexpr (B == Blend::Normal)
        over4(d + k, p);
      else if constexpr (B == Blend::Add)
        add4(d + k, p);
      else
        multiply4(d + k, p);
    }
  }
  if constexpr (B == Blend::Normal && std::is_same_v<Texels, InOrder>) {
    // The last one to three pixels blended four at a time too, through a copy of them: the
    // same sums (a see-through texel in the lanes past the run).
    if (k < n) {
      const int rest = n - k;
      std::uint32_t four[4] = {0, 0, 0, 0}, pixels[4] = {0, 0, 0, 0};
      for (int q = 0; q < rest; ++q) {
        four[q] = texels.at(k + q);
        pixels[q] = d[k + q];
      }
      span_texels<B, Swap, Mod>(pixels, InOrder{four}, 4, colour);
      for (int q = 0; q < rest; ++q) d[k + q] = pixels[q];
      return;
    }
  }
#endif
  for (; k < n; ++k) put<B>(d[k], texel_in<Swap, Mod>(texels.at(k), colour));
}
template <Blend B>
void span_fill(std::uint32_t* d, int n, std::uint32_t colour) {
  if (B == Blend::Normal && (colour >> 24) == 255) {
    std::fill(d, d + n, colour);
    return;
  }
  if (B == Blend::Normal && (colour >> 24) == 0) return;
  int k = 0;
#if defined(__SSE2__)
  if constexpr (B == Blend::Normal) {
    // over2's sums with the source's part worked out once: s a + 128 in each lane (its
    // alpha lane 255 a + 128), then d (255 - a) added.
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi16(static_cast<short>(colour >> 24));
    const __m128i na = _mm_set1_epi16(static_cast<short>(255 - (colour >> 24)));
    const __m128i s = _mm_or_si128(colour16_of(colour), _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    const __m128i part = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_set1_epi16(128));
    for (; k + 4 <= n; k += 4) {
      __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
      __m128i lo = div255_epu16(_mm_add_epi16(part, _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), na)));
      __m128i hi = div255_epu16(_mm_add_epi16(part, _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), na)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_packus_epi16(lo, hi));
    }
  }
  if constexpr (B == Blend::Add) {
    if ((colour >> 24) == 0) return;
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    for (; k + 4 <= n; k += 4) add4(d + k, c);
  }
#endif
  for (; k < n; ++k) put<B>(d[k], colour);
}
template <Blend B>
void span_colours(std::uint32_t* d, const std::uint32_t* colours, int n) {
  for (int k = 0; k < n; ++k) put<B>(d[k], colours[k]);
}

template <typename F, Blend B, bool Swap, bool Mod>
void specialisation(F& f) {
  f(std::integral_constant<Blend, B>{}, std::bool_constant<Swap>{}, std::bool_constant<Mod>{});
}

// Calls f with the blend, the byte order and the tint as compile-time constants. Each of
// the sixteen is a function of its own, reached through a table, not one switch that
// holds them all: a browser compiles a function the first time it runs, and so compiles
// only the few a frame uses, not every loop of every blend at once.
template <typename F>
inline void specialised(Blend b, bool swap, bool mod, F&& f) {
  using G = std::remove_reference_t<F>;
  static constexpr void (*kTable[4][2][2])(G&) = {
      {{specialisation<G, Blend::Normal, false, false>, specialisation<G, Blend::Normal, false, true>},
       {specialisation<G, Blend::Normal, true, false>, specialisation<G, Blend::Normal, true, true>}},
      {{specialisation<G, Blend::Add, false, false>, specialisation<G, Blend::Add, false, true>},
       {specialisation<G, Blend::Add, true, false>, specialisation<G, Blend::Add, true, true>}},
      {{specialisation<G, Blend::Brighten, false, false>, specialisation<G, Blend::Brighten, false, true>},
       {specialisation<G, Blend::Brighten, true, false>, specialisation<G, Blend::Brighten, true, true>}},
      {{specialisation<G, Blend::Multiply, false, false>, specialisation<G, Blend::Multiply, false, true>},
       {specialisation<G, Blend::Multiply, true, false>, specialisation<G, Blend::Multiply, true, true>}},
  };
  int k = 0;
  switch (b) {
    case Blend::Normal: k = 0; break;
    case Blend::Add: k = 1; break;
    case Blend::Brighten: k = 2; break;
    case Blend::Multiply: k = 3; break;
  }
  kTable[k][swap ? 1 : 0][mod ? 1 : 0](f);
}

inline std::uint32_t vertex_rgba(const Vertex& v) { return rgba(v.r, v.g, v.b, v.a); }

// A byte from a channel value.
inline std::uint32_t byte_of(double f) {
  return f <= 0 ? 0u : f >= 255 ? 255u : static_cast<std::uint32_t>(f + 0.5);
}

// The colour t of the way from p to q, as the triangles interpolate it.
inline std::uint32_t lerp_colour(const Vertex& p, const Vertex& q, double t) {
  auto ch = [t](std::uint8_t a, std::uint8_t b) { return byte_of(a + (static_cast<double>(b) - a) * t); };
  return ch(p.r, q.r) | (ch(p.g, q.g) << 8) | (ch(p.b, q.b) << 16) | (ch(p.a, q.a) << 24);
}

// The first pixel whose centre lies at or past x: pixels [first(x0), first(x1)) have their
// centres in [x0, x1). Far-off coordinates are held to a range an int keeps.
inline int first_centre(double x) { return held(std::ceil(x - 0.5), -1e6, 1e6); }

// An image magnified is sampled between its texels, weighing the four nearest, so it looks
// smooth rather than blocky (as on the GPU). Colours are weighed by their alpha, so a
// see-through edge does not darken. (u, v) in texels; the texels read stay within
// [u_lo, u_hi] x [v_lo, v_hi], the part of the sheet the quad shows.
inline std::uint32_t bilinear(const std::uint32_t* px, int w, double u, double v, int u_lo, int u_hi, int v_lo,
                              int v_hi) {
  u -= 0.5;
  v -= 0.5;
  const double fu = std::floor(u), fv = std::floor(v);
  const auto wx = static_cast<std::uint32_t>(held((u - fu) * 128.0 + 0.5, 0, 128));
  const auto wy = static_cast<std::uint32_t>(held((v - fv) * 128.0 + 0.5, 0, 128));
  const int iu = held(fu, -1e6, 1e6), iv = held(fv, -1e6, 1e6);
  const int i0 = std::clamp(iu, u_lo, u_hi), i1 = std::clamp(iu + 1, u_lo, u_hi);
  const int j0 = std::clamp(iv, v_lo, v_hi), j1 = std::clamp(iv + 1, v_lo, v_hi);
  const std::uint32_t p[4] = {px[static_cast<long>(j0) * w + i0], px[static_cast<long>(j0) * w + i1],
                              px[static_cast<long>(j1) * w + i0], px[static_cast<long>(j1) * w + i1]};
  const std::uint32_t k[4] = {(128 - wx) * (128 - wy), wx * (128 - wy), (128 - wx) * wy, wx * wy};  // sum 16384
  std::uint32_t alpha = 0, ch[3] = {0, 0, 0};
  for (int q = 0; q < 4; ++q) {
    const std::uint32_t wa = k[q] * (p[q] >> 24);
    alpha += wa;
    for (int c = 0; c < 3; ++c) ch[c] += wa * ((p[q] >> (8 * c)) & 0xff) / 64;  // stays within 32 bits
  }
  if (alpha == 0) return 0;
  std::uint32_t out = ((alpha + 8192) / 16384) << 24;
  const std::uint32_t a64 = alpha / 64;
  for (int c = 0; c < 3; ++c)
    out |= std::min<std::uint32_t>(255, a64 ? (ch[c] + a64 / 2) / a64 : 0) << (8 * c);
  return out;
}

// The light of a quad of Add is kept for a quad of at least this many pixels, at most this
// many bytes of it all, and for this many frames unused (turned sheets too).
constexpr long kKeptLightFrom = 128 * 128;
constexpr std::size_t kKeptLightAtMost = 6'000'000;
constexpr long kKeptSamplesFor = 120;
// Sheets of at most this many pixels are turned for drawing a quarter turned; bigger ones
// take the triangles.
constexpr long kTurnedSheetsUpTo = 1 << 20;

// The texel at coordinate f (in texels) of a row or column of n.
inline int texel(double f, int n) { return held(std::floor(f), 0, n - 1); }

}  // namespace

bool Raster::LightKey::operator==(const LightKey& o) const {
  return uid == o.uid && version == o.version && colour == o.colour && x == o.x && y == o.y && w == o.w && h == o.h &&
         std::memcmp(corners, o.corners, sizeof(corners)) == 0;
}

const Raster::Light* Raster::light(const LightKey& key, const Vertex* quad, const Tex& t, int ox, int oy) {
  for (Light& l : lights_)
    if (l.key == key) {
      l.last_used = frame_;
      return &l;
    }
  auto seen = std::find_if(seen_.begin(), seen_.end(), [&](const auto& e) { return e.first == key; });
  if (seen == seen_.end()) {
    if (seen_.size() < 64) seen_.emplace_back(key, frame_);
    return nullptr;
  }
  if (seen->second == frame_) return nullptr;  // twice in one frame is no sign it stays
  seen_.erase(seen);
  std::vector<std::uint32_t> lit(static_cast<std::size_t>(key.w) * static_cast<std::size_t>(key.h), 0);
  Raster scratch(lit.data(), key.w, key.h, key.w, bgra_);
  if (!light_rows(scratch, key, quad, t, ox, oy, 0, key.h)) return nullptr;
  return keep_light(key, lit);
}

bool Raster::light_rows(Raster& scratch, const LightKey& key, const Vertex* quad, const Tex& t, int ox, int oy, int y0,
                        int y1) {
  // Lit onto nothing, moved by whole pixels so it samples exactly as it does where it is;
  // a part of its rows takes the very texels it takes lit whole.
  scratch.keeps_light_ = false;
  scratch.clip(0, y0, key.w, y1 - y0);
  Vertex moved[6];
  for (int k = 0; k < 6; ++k) {
    moved[k] = quad[k];
    moved[k].x = static_cast<float>(static_cast<double>(quad[k].x) - ox - key.x);
    moved[k].y = static_cast<float>(static_cast<double>(quad[k].y) - oy - key.y);
  }
  return scratch.upright_quad(moved, &t, Blend::Add);
}

Raster::Light* Raster::keep_light(const LightKey& key, const std::vector<std::uint32_t>& lit) {
  Light l;
  l.key = key;
  l.last_used = frame_;
  l.grey = std::all_of(lit.begin(), lit.end(), [](std::uint32_t p) {
    return (p & 0xff) == ((p >> 8) & 0xff) && (p & 0xff) == ((p >> 16) & 0xff);
  });
  if (l.grey) {
    l.bytes.resize(lit.size());
    for (std::size_t i = 0; i < lit.size(); ++i) l.bytes[i] = static_cast<std::uint8_t>(lit[i]);
  } else {
    l.bytes.resize(lit.size() * 4);
    std::memcpy(l.bytes.data(), lit.data(), l.bytes.size());
  }
  // Room for it: the longest unused go first, those named ahead last.
  auto held = [this] {
    std::size_t n = 0;
    for (const Light& o : lights_) n += o.bytes.size();
    return n;
  };
  // Never one this frame uses: the frame's plan may point at it.
  while (held() + l.bytes.size() > kKeptLightAtMost) {
    auto oldest = std::min_element(lights_.begin(), lights_.end(), [](const Light& a, const Light& b) {
      return a.held != b.held ? !a.held : a.last_used < b.last_used;
    });
    if (oldest == lights_.end() || oldest->last_used == frame_) return nullptr;
    lights_.erase(oldest);
  }
  l.id = ++lights_made_;
  lights_.push_back(std::move(l));
  return &lights_.back();
}

void Raster::begin_ahead() {
  ahead_.clear();
  // Those named for the last screen go as any light unused from now would: the screen
  // they were made for (the menu) is likely to be the one just come.
  for (Light& l : lights_)
    if (l.held) {
      l.held = false;
      l.last_used = frame_;
    }
}

void Raster::ahead(const Vertex* v, int count, const Image* texture, Blend blend) {
  if (planning_ || blend != Blend::Add || !texture || texture->w <= 0 || texture->h <= 0 ||
      texture->px.size() != static_cast<std::size_t>(texture->w) * static_cast<std::size_t>(texture->h))
    return;
  const Tex tex{texture->px.data(), texture->w, texture->h, texture->uid, texture->version};
  // Taken as drawing takes them, into no pixels: only lit_quad hears of them.
  const int was[4] = {cx0_, cy0_, cx1_, cy1_};
  cx0_ = cy0_ = cx1_ = cy1_ = 0;
  noting_ahead_ = true;
  ahead_image_ = texture;
  auto quad = [](const Vertex* a) {
    return std::memcmp(&a[0], &a[3], sizeof(Vertex)) == 0 && std::memcmp(&a[2], &a[4], sizeof(Vertex)) == 0;
  };
  for (int i = 0; i + 6 <= count; i += 6)
    if (quad(v + i)) upright_quad(v + i, &tex, blend);
  noting_ahead_ = false;
  ahead_image_ = nullptr;
  cx0_ = was[0], cy0_ = was[1], cx1_ = was[2], cy1_ = was[3];
}

bool Raster::work_ahead(double ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
  // Rows at a time: a part of the biggest light (the whole picture, sampled between
  // texels) takes a fraction of a millisecond.
  constexpr int kRows = 16;
  while (!ahead_.empty()) {
    Ahead& a = ahead_.front();
    const Image* img = a.image;
    if (img->uid != a.uid || img->version != a.version ||
        img->px.size() != static_cast<std::size_t>(img->w) * static_cast<std::size_t>(img->h)) {
      ahead_.pop_front();  // its art was let go, or changed
      continue;
    }
    const Tex tex{img->px.data(), img->w, img->h, img->uid, img->version};
    if (a.lit.empty()) {
      a.lit.assign(static_cast<std::size_t>(a.key.w) * static_cast<std::size_t>(a.key.h), 0);
      a.scratch = std::make_unique<Raster>(a.lit.data(), a.key.w, a.key.h, a.key.w, bgra_);
    }
    const int y1 = std::min(a.key.h, a.rows + kRows);
    const bool ok = light_rows(*a.scratch, a.key, a.quad, tex, a.ox, a.oy, a.rows, y1);
    a.rows = y1;
    if (!ok || a.rows >= a.key.h) {
      if (ok && std::none_of(lights_.begin(), lights_.end(), [&](const Light& o) { return o.key == a.key; }))
        if (Light* l = keep_light(a.key, a.lit)) l->held = true;
      ahead_.pop_front();
    }
    if (Clock::now() >= until) break;
  }
  return !ahead_.empty();
}

bool Raster::lit_quad(const Vertex& tl, const Vertex& tr, const Vertex& bl, const Vertex* quad, const Tex& t) {
  LightKey key;
  const int bx0 = std::max(0, first_centre(tl.x)), bx1 = std::min(w_, first_centre(tr.x));
  const int by0 = std::max(0, first_centre(tl.y)), by1 = std::min(h_, first_centre(bl.y));
  // A big image is worth its kept light even where only a strip of it shows (the grain's
  // tiles at the screen's edge).
  const long whole = static_cast<long>(first_centre(tr.x) - first_centre(tl.x)) * (first_centre(bl.y) - first_centre(tl.y));
  if (whole < kKeptLightFrom || bx1 <= bx0 || by1 <= by0) return false;
  const int ox = static_cast<int>(std::floor(tl.x)), oy = static_cast<int>(std::floor(tl.y));
  key.uid = t.uid;
  key.version = t.version;
  key.colour = vertex_rgba(tl);
  key.x = bx0 - ox;
  key.y = by0 - oy;
  key.w = bx1 - bx0;
  key.h = by1 - by0;
  const Vertex* c3[3] = {&tl, &tr, &bl};
  for (int k = 0; k < 3; ++k) {
    key.corners[4 * k] = static_cast<float>(static_cast<double>(c3[k]->x) - ox);
    key.corners[4 * k + 1] = static_cast<float>(static_cast<double>(c3[k]->y) - oy);
    key.corners[4 * k + 2] = c3[k]->u;
    key.corners[4 * k + 3] = c3[k]->v;
  }
  if (noting_ahead_) {
    // Kept already: it stays; otherwise it is made between frames (once).
    auto kept = std::find_if(lights_.begin(), lights_.end(), [&](const Light& o) { return o.key == key; });
    if (kept != lights_.end()) {
      kept->held = true;
    } else if (std::none_of(ahead_.begin(), ahead_.end(), [&](const Ahead& o) { return o.key == key; })) {
      Ahead& a = ahead_.emplace_back();
      a.key = key;
      std::memcpy(a.quad, quad, sizeof(a.quad));
      a.ox = ox, a.oy = oy;
      a.image = ahead_image_;
      a.uid = t.uid;
      a.version = t.version;
    }
    return true;
  }
  const int x0 = std::max(cx0_, bx0), x1 = std::min(cx1_, bx1), y0 = std::max(cy0_, by0), y1 = std::min(cy1_, by1);
  if (planning_) {
    // Only a light kept already: noting one must not count as drawing it (light() keeps a
    // light the second frame it is drawn).
    auto kept = std::find_if(lights_.begin(), lights_.end(), [&](const Light& o) { return o.key == key; });
    if (kept == lights_.end()) return spoil();
    kept->last_used = frame_;
    Step st;
    st.kind = Step::KeptLight;
    st.x0 = x0, st.y0 = y0, st.x1 = x1, st.y1 = y1;
    st.light = &*kept;
    st.lx = bx0, st.ly = by0;
    return x0 < x1 && y0 < y1 ? note(true, st) : true;
  }
  const Light* l = light(key, quad, t, ox, oy);
  if (!l) return false;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* d = px_ + static_cast<long>(y) * pitch_ + x0;
    const std::size_t at = static_cast<std::size_t>(y - by0) * key.w + (x0 - bx0);
    if (l->grey)
      add_grey(d, l->bytes.data() + at, x1 - x0);
    else
      add_light(d, reinterpret_cast<const std::uint32_t*>(l->bytes.data()) + at, x1 - x0);
  }
  return true;
}

const Raster::Tex* Raster::transposed(const Tex& t) {
  for (Turned& k : turned_)
    if (k.uid == t.uid && k.version == t.version && k.w == t.w && k.h == t.h) {
      k.last_used = frame_;
      return &k.tex;
    }
  Turned& k = turned_.emplace_back();
  k.uid = t.uid;
  k.version = t.version;
  k.w = t.w;
  k.h = t.h;
  k.last_used = frame_;
  k.px.resize(static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h));
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x) k.px[static_cast<std::size_t>(x) * t.h + y] = t.px[static_cast<std::size_t>(y) * t.w + x];
  k.tex = Tex{k.px.data(), t.h, t.w, t.uid, t.version};
  // A sheet turned again is a new copy: the old one goes (its pointer is no longer handed out).
  std::erase_if(turned_, [&](const Turned& o) { return &o != &k && o.uid == t.uid; });
  return &turned_.back().tex;
}

namespace {

// Kept runs of glyphs: how many, and the most pixels of one (a few lines of text).
constexpr std::size_t kKeptGlyphRuns = 8;
constexpr long kKeptGlyphPixels = 800 * 480;
// And at most this many pixels of them all kept.
constexpr std::size_t kKeptGlyphPixelsInAll = 2 * 800 * 480;
// Pixels where a run's quads meet that are blended apart, at most.
constexpr std::size_t kMostMet = 2048;

bool whole(float f) { return f == std::floor(f) && std::fabs(f) < 1e6f; }

}  // namespace

Raster::Kept Raster::kept_glyphs(const Vertex* v, int count, const Image* texture) {
  if (planning_ || !texture || count < 6 * 4 || count % 6 != 0 || texture->w <= 0 || texture->h <= 0 ||
      texture->px.size() != static_cast<std::size_t>(texture->w) * static_cast<std::size_t>(texture->h) ||
      static_cast<long>(texture->w) * texture->h >= (1l << 24))
    return Kept::Never;
  const float ox = v[0].x, oy = v[0].y;
  LastKept& lk = last_kept_;
  if (lk.v == v && lk.count == count && lk.frame == frame_ && lk.uid == texture->uid && lk.version == texture->version &&
      std::memcmp(&lk.first, &v[0], sizeof(Vertex)) == 0 && std::memcmp(&lk.last, &v[count - 1], sizeof(Vertex)) == 0)
    return blend_kept(glyphs_[lk.index], ox, oy);
  lk.v = nullptr;
  // Every quad as Canvas::quad makes it, upright, left to right and top to bottom, on whole
  // pixels, its texels one to a pixel, of one colour or shading down.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  auto same_colour = [](const Vertex& a, const Vertex& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  for (int i = 0; i < count; i += 6) {
    const Vertex* q = v + i;
    const Vertex &tl = q[0], &tr = q[1], &br = q[2], &bl = q[5];
    if (std::memcmp(&q[0], &q[3], sizeof(Vertex)) != 0 || std::memcmp(&q[2], &q[4], sizeof(Vertex)) != 0) return Kept::Never;
    if (!(tl.y == tr.y && bl.y == br.y && tl.x == bl.x && tr.x == br.x && tl.x < tr.x && tl.y < bl.y)) return Kept::Never;
    if (!(whole(tl.x) && whole(tl.y) && whole(br.x) && whole(br.y))) return Kept::Never;
    if (!(tl.u == bl.u && tr.u == br.u && tl.v == tr.v && bl.v == br.v)) return Kept::Never;
    const double du = (static_cast<double>(tr.u) - tl.u) * texture->w, dv = (static_cast<double>(bl.v) - tl.v) * texture->h;
    if (std::fabs(du - (tr.x - tl.x)) > 1e-3 || std::fabs(dv - (bl.y - tl.y)) > 1e-3) return Kept::Never;
    if (!same_colour(tl, tr) || !same_colour(bl, br)) return Kept::Never;
    x0 = std::min(x0, tl.x), y0 = std::min(y0, tl.y), x1 = std::max(x1, br.x), y1 = std::max(y1, br.y);
  }
  if (static_cast<double>(x1 - x0) * (y1 - y0) > kKeptGlyphPixels) return Kept::Never;
  shape_.assign(v, v + count);
  for (Vertex& q : shape_) q.x -= ox, q.y -= oy;
  Glyphs* g = nullptr;
  for (Glyphs& k : glyphs_)
    if (k.uid == texture->uid && k.version == texture->version && k.shape.size() == shape_.size() &&
        std::memcmp(k.shape.data(), shape_.data(), shape_.size() * sizeof(Vertex)) == 0) {
      g = &k;
      break;
    }
  if (!g) {
    // Seen for the first time: noted, drawn as triangles.
    if (glyphs_.size() >= kKeptGlyphRuns)
      glyphs_.erase(std::min_element(glyphs_.begin(), glyphs_.end(),
                                     [](const Glyphs& a, const Glyphs& b) { return a.last_used < b.last_used; }));
    Glyphs& k = glyphs_.emplace_back();
    k.uid = texture->uid;
    k.version = texture->version;
    k.shape = shape_;
    k.bx = static_cast<int>(x0 - ox), k.by = static_cast<int>(y0 - oy);
    k.w = static_cast<int>(x1 - x0), k.h = static_cast<int>(y1 - y0);
    k.seen = k.last_used = frame_;
    return Kept::Later;
  }
  g->last_used = frame_;
  if (g->unfit) return Kept::Never;
  if (g->px.empty()) {
    if (g->seen == frame_) return Kept::Later;  // twice in one frame is no sign it stays
    const Tex t{texture->px.data(), texture->w, texture->h, texture->uid, texture->version};
    if (!make_glyphs(*g, v, count, t)) {
      g->unfit = true;
      return Kept::Never;
    }
    // Room for it: the longest unused go first.
    for (;;) {
      std::size_t held = 0;
      for (const Glyphs& k : glyphs_) held += k.px.size() + k.brought.size();
      if (held <= kKeptGlyphPixelsInAll) break;
      auto oldest = glyphs_.end();
      for (auto k = glyphs_.begin(); k != glyphs_.end(); ++k)
        if (&*k != g && !k->px.empty() && (oldest == glyphs_.end() || k->last_used < oldest->last_used)) oldest = k;
      if (oldest == glyphs_.end()) break;
      std::vector<std::uint32_t>().swap(oldest->px);
      std::vector<std::uint32_t>().swap(oldest->brought);
      oldest->met.clear();
      oldest->seen = frame_;  // made again only if it stays
    }
  }
  lk = LastKept{v, count, texture->uid, texture->version, frame_, v[0], v[count - 1],
                static_cast<std::size_t>(g - glyphs_.data())};
  return blend_kept(*g, ox, oy);
}

Raster::Kept Raster::blend_kept(const Glyphs& g, float ox, float oy) {
  // The kept picture a texel a pixel, untinted (it holds the colours already), as an
  // upright quad of it would blend it, each row over only the pixels that show something.
  const int mx = static_cast<int>(ox) + g.bx, my = static_cast<int>(oy) + g.by;
  for (int y = std::max(cy0_, my); y < std::min(cy1_, my + g.h); ++y) {
    const auto [first, last] = g.rows[static_cast<std::size_t>(y - my)];
    const int from = std::max(cx0_, mx + first), to = std::min(cx1_, mx + last);
    if (from >= to) continue;
    std::uint32_t* d = px_ + static_cast<long>(y) * pitch_ + from;
    const InOrder s{&g.px[static_cast<std::size_t>(y - my) * g.w + (from - mx)]};
    if (bgra_)
      span_texels<Blend::Normal, true, false>(d, s, to - from, 0xffffffffu);
    else
      span_texels<Blend::Normal, false, false>(d, s, to - from, 0xffffffffu);
  }
  for (const Glyphs::Met& m : g.met) {
    const int x = mx + m.x, y = my + m.y;
    if (x < cx0_ || x >= cx1_ || y < cy0_ || y >= cy1_) continue;
    std::uint32_t& d = px_[static_cast<long>(y) * pitch_ + x];
    for (int k = 0; k < m.n; ++k) blend_normal(d, g.brought[static_cast<std::size_t>(m.first + k)]);
  }
  return Kept::Drawn;
}

bool Raster::make_glyphs(Glyphs& g, const Vertex* v, int count, const Tex& t) {
  // Which texel each pixel takes, as this rasterizer picks it: each quad drawn white,
  // opaque, from a sheet whose texels hold their own place, onto a picture of the run's box.
  if (places_w_ != t.w || places_h_ != t.h) {
    places_.resize(static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h));
    for (std::size_t i = 0; i < places_.size(); ++i) places_[i] = 0xff000000u | static_cast<std::uint32_t>(i);
    places_w_ = t.w, places_h_ = t.h;
  }
  places_used_ = frame_;
  const Tex places{places_.data(), t.w, t.h, 0, 0};
  const std::size_t box = static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h);
  std::vector<std::uint32_t>& taken = glyph_taken_;
  taken.assign(box, 0);
  std::vector<std::uint32_t> out(box, 0);
  // Pixels where quads meet, by their place in the box, and what each quad brought there in turn.
  std::vector<std::uint8_t>& meets = glyph_meets_;
  meets.assign(box, 0);
  std::vector<std::pair<std::size_t, std::uint32_t>>& met = glyph_met_;
  met.clear();
  Raster scratch(taken.data(), g.w, g.h, g.w, false);
  scratch.keeps_light_ = false;
  const float ox = v[0].x + static_cast<float>(g.bx), oy = v[0].y + static_cast<float>(g.by);
  for (int i = 0; i < count; i += 6) {
    Vertex q[6];
    for (int k = 0; k < 6; ++k) {
      q[k] = v[i + k];
      q[k].x -= ox;
      q[k].y -= oy;
      q[k].r = q[k].g = q[k].b = q[k].a = 255;
    }
    const int qx0 = static_cast<int>(q[0].x), qy0 = static_cast<int>(q[0].y);
    const int qx1 = static_cast<int>(q[2].x), qy1 = static_cast<int>(q[2].y);
    for (int y = qy0; y < qy1; ++y) std::fill_n(&taken[static_cast<std::size_t>(y) * g.w + qx0], qx1 - qx0, 0u);
    if (!scratch.upright_quad(q, &places, Blend::Normal)) return false;
    // The colour of each row as the quad's own drawing takes it.
    const Vertex &tl = v[i], &bl = v[i + 5];
    const bool down = !(tl.r == bl.r && tl.g == bl.g && tl.b == bl.b && tl.a == bl.a);
    const bool tinted = down || vertex_rgba(tl) != 0xffffffffu;
    const double height = static_cast<double>(bl.y) - tl.y;
    for (int y = qy0; y < qy1; ++y) {
      const std::uint32_t colour =
          pack(down ? lerp_colour(tl, bl, (static_cast<double>(y) + oy + 0.5 - tl.y) / height) : vertex_rgba(tl));
      for (int x = qx0; x < qx1; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * g.w + x;
        if (taken[at] >> 24 != 255) continue;
        const std::uint32_t texel = t.px[taken[at] & 0xffffffu];
        std::uint32_t p = bgra_ ? (tinted ? texel_in<true, true>(texel, colour) : texel_in<true, false>(texel, colour))
                                : (tinted ? texel_in<false, true>(texel, colour) : texel_in<false, false>(texel, colour));
        if (p >> 24 == 0) continue;  // shows nothing: leaves the pixel as it is
        if (meets[at]) {
          met.emplace_back(at, p);
        } else if (out[at] >> 24 != 0) {
          // Two glyphs' pixels meet here: both are blended in turn, apart from the picture.
          meets[at] = 1;
          met.emplace_back(at, bgra_ ? swap_rb(out[at]) : out[at]);
          met.emplace_back(at, p);
          out[at] = 0;
        } else {
          out[at] = bgra_ ? swap_rb(p) : p;  // drawn again through the same swap
        }
      }
    }
  }
  // Quads meeting in many pixels (a text drawn over itself, outlined) gain nothing kept.
  if (met.size() > kMostMet) return false;
  // Gathered by pixel, each pixel's in the order the quads brought them.
  std::stable_sort(met.begin(), met.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  g.met.clear();
  g.brought.clear();
  for (std::size_t k = 0; k < met.size();) {
    std::size_t e = k;
    while (e < met.size() && met[e].first == met[k].first) g.brought.push_back(met[e++].second);
    g.met.push_back(Glyphs::Met{static_cast<int>(met[k].first % g.w), static_cast<int>(met[k].first / g.w),
                                static_cast<int>(g.brought.size() - (e - k)), static_cast<int>(e - k)});
    k = e;
  }
  g.rows.assign(static_cast<std::size_t>(g.h), {0, 0});
  for (int y = 0; y < g.h; ++y) {
    const std::uint32_t* row = &out[static_cast<std::size_t>(y) * g.w];
    int first = 0, last = g.w;
    while (first < last && row[first] >> 24 == 0) ++first;
    while (last > first && row[last - 1] >> 24 == 0) --last;
    g.rows[static_cast<std::size_t>(y)] = {first, last};
  }
  g.px = std::move(out);
  return true;
}

void Raster::end_frame() {
  ++frame_;
  last_kept_.v = nullptr;
  std::erase_if(glyphs_, [this](const Glyphs& g) { return frame_ - g.last_used > kKeptSamplesFor; });
  if (!places_.empty() && frame_ - places_used_ > kKeptSamplesFor) {
    std::vector<std::uint32_t>().swap(places_);
    places_w_ = places_h_ = 0;
    std::vector<std::uint32_t>().swap(glyph_taken_);
    std::vector<std::uint8_t>().swap(glyph_meets_);
    std::vector<std::pair<std::size_t, std::uint32_t>>().swap(glyph_met_);
  }
  std::erase_if(turned_, [this](const Turned& k) { return frame_ - k.last_used > kKeptSamplesFor; });
  std::erase_if(lights_, [this](const Light& l) { return !l.held && frame_ - l.last_used > kKeptSamplesFor; });
  std::erase_if(seen_, [this](const auto& e) { return frame_ - e.second > kKeptSamplesFor; });
}

bool Raster::note(bool ok, const Step& s) {
  if (!ok) {
    plan_ok_ = false;
    return true;
  }
  if (plan_ok_) plan_.push_back(s);
  return true;
}

void Raster::begin_plan() {
  planning_ = true;
  plan_ok_ = true;
  plan_.clear();
}

bool Raster::end_plan() {
  planning_ = false;
  return plan_ok_;
}

void Raster::compose(const std::uint32_t* kept) {
  const int x0 = cx0_, x1 = cx1_;
  if (x0 >= x1 || cy0_ >= cy1_) return;
  // A part of a row over which the same steps lie.
  struct Part {
    int a, b;
    const std::uint32_t* over;  // the fill's colour, or null
    bool few;                   // grey light of at most kGreys images (and flat grey): one pass
    std::uint8_t flat;
    int count;
    const Step* lights[compose::kGreys];
  };
  // The plan in groups: the light added since the last fill (in any order: saturating adds
  // of light sum to the same), then that fill. Each group in bands of rows over which the
  // same steps lie, each band's rows cut in parts alike.
  struct Band {
    int y1;  // from the band before (or the clip's top) to here
    std::size_t first, last;  // its parts
    std::vector<const Step*> active;  // for light summed a row at a time
  };
  struct Group {
    std::vector<Band> bands;
    std::size_t at = 0;  // the band of the row being made
  };
  std::vector<Group> groups;
  std::vector<Part> parts;
  std::vector<int> cuts, ys;
  for (std::size_t i = 0;;) {
    std::size_t end = i;
    while (end < plan_.size() && plan_[end].kind != Step::Fill) ++end;
    const Step* fill = end < plan_.size() ? &plan_[end] : nullptr;
    Group& g = groups.emplace_back();
    ys.assign({cy0_, cy1_});
    for (std::size_t k = i; k <= end && k < plan_.size(); ++k)
      ys.insert(ys.end(), {std::clamp(plan_[k].y0, cy0_, cy1_), std::clamp(plan_[k].y1, cy0_, cy1_)});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (std::size_t yi = 0; yi + 1 < ys.size(); ++yi) {
      const int y = ys[yi];
      Band& band = g.bands.emplace_back();
      band.y1 = ys[yi + 1];
      const Step* f = fill && y >= fill->y0 && y < fill->y1 && fill->x0 < x1 && fill->x1 > x0 ? fill : nullptr;
      bool grey = true;
      for (std::size_t k = i; k < end; ++k) {
        const Step& st = plan_[k];
        if (y < st.y0 || y >= st.y1 || st.x1 <= x0 || st.x0 >= x1) continue;
        band.active.push_back(&st);
        grey = grey && (st.kind == Step::KeptLight ? st.light->grey
                                                   : (st.colour & 0xff) == ((st.colour >> 8) & 0xff) &&
                                                         (st.colour & 0xff) == ((st.colour >> 16) & 0xff));
      }
      cuts.assign({x0, x1});
      for (const Step* st : band.active) cuts.insert(cuts.end(), {std::clamp(st->x0, x0, x1), std::clamp(st->x1, x0, x1)});
      if (f) cuts.insert(cuts.end(), {std::clamp(f->x0, x0, x1), std::clamp(f->x1, x0, x1)});
      std::sort(cuts.begin(), cuts.end());
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      band.first = parts.size();
      for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        Part& part = parts.emplace_back();
        part.a = cuts[c], part.b = cuts[c + 1];
        part.over = f && f->x0 <= part.a && part.b <= f->x1 ? &f->colour : nullptr;
        part.few = grey;
        part.count = 0;
        std::uint32_t flat = 0;
        for (const Step* st : band.active) {
          if (st->x0 > part.a || st->x1 < part.b) continue;  // the cuts leave a step over all of a part or none
          if (st->kind == Step::Flat)
            flat = std::min<std::uint32_t>(255, flat + (st->colour & 0xff));
          else if (part.count < compose::kGreys)
            part.lights[part.count++] = st;
          else
            part.few = false;
        }
        part.flat = static_cast<std::uint8_t>(flat);
      }
      band.last = parts.size();
    }
    if (end + 1 >= plan_.size()) break;
    i = end + 1;
  }
  light_row_.resize(static_cast<std::size_t>(w_));
  for (int y = cy0_; y < cy1_; ++y) {
    const std::uint32_t* from = kept + static_cast<long>(y) * w_;
    std::uint32_t* row = px_ + static_cast<long>(y) * pitch_;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
      Group& g = groups[gi];
      while (g.bands[g.at].y1 <= y) ++g.at;
      const Band& band = g.bands[g.at];
      const std::uint32_t* in = gi == 0 ? from : row;
      bool summed = false;  // light_row_ holds this row's light
      for (std::size_t c = band.first; c < band.last; ++c) {
        const Part& part = parts[c];
        const int a = part.a, b = part.b;
        if (part.over && (*part.over >> 24) == 255) {
          std::fill(row + a, row + b, *part.over);
          continue;
        }
        if (part.few) {
          // Grey light of a few images over the part: added in the same pass as the fill.
          const std::uint8_t* greys[compose::kGreys];
          for (int k = 0; k < part.count; ++k) {
            const Step* st = part.lights[k];
            greys[k] = st->light->bytes.data() + static_cast<std::size_t>(y - st->ly) * st->light->key.w + (a - st->lx);
          }
          compose::greys(row + a, in + a, greys, part.count, part.flat, b - a, part.over);
          continue;
        }
        if (!summed) {
          // Light in colour, or a great deal of it: summed over the row first.
          summed = true;
          std::fill(light_row_.begin() + x0, light_row_.begin() + x1, 0u);
          for (const Step* st : band.active) {
            const int sa = std::max(x0, st->x0), sb = std::min(x1, st->x1);
            if (st->kind == Step::Flat) {
              add_light_value(light_row_.data() + sa, st->colour, sb - sa);
              continue;
            }
            const std::size_t at = static_cast<std::size_t>(y - st->ly) * st->light->key.w + (sa - st->lx);
            if (st->light->grey)
              add_grey(light_row_.data() + sa, st->light->bytes.data() + at, sb - sa);
            else
              add_light(light_row_.data() + sa, reinterpret_cast<const std::uint32_t*>(st->light->bytes.data()) + at, sb - sa);
          }
        }
        compose::light(row + a, in + a, light_row_.data() + a, b - a, part.over);
      }
    }
  }
}

Raster::Raster(std::uint32_t* pixels, int w, int h, int pitch, bool bgra)
    : px_(pixels), w_(w), h_(h), pitch_(pitch), bgra_(bgra) {
  unclip();
}

void Raster::clip(int x, int y, int w, int h) {
  cx0_ = std::clamp(x, 0, w_);
  cy0_ = std::clamp(y, 0, h_);
  cx1_ = std::clamp(x + w, cx0_, w_);
  cy1_ = std::clamp(y + h, cy0_, h_);
}

std::uint32_t Raster::pack(std::uint32_t p) const { return bgra_ ? swap_rb(p) : p; }

void Raster::fill(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (planning_) {
    plan_ok_ = false;
    return;
  }
  const std::uint32_t c = pack(rgba(r, g, b, 255));
  for (int y = cy0_; y < cy1_; ++y) std::fill(px_ + static_cast<long>(y) * pitch_ + cx0_, px_ + static_cast<long>(y) * pitch_ + cx1_, c);
}

void Raster::triangles(const Vertex* v, int count, const Image* texture, Blend blend) {
  if (cx0_ >= cx1_ || cy0_ >= cy1_) return;
  Tex tex;
  const Tex* t = nullptr;
  if (texture) {
    if (texture->w <= 0 || texture->h <= 0 ||
        texture->px.size() != static_cast<std::size_t>(texture->w) * static_cast<std::size_t>(texture->h))
      return;
    tex = Tex{texture->px.data(), texture->w, texture->h, texture->uid, texture->version};
    t = &tex;
  }
  // Canvas::quad makes (p0, p1, p2) and (p0, p2, p3): six vertices whose fourth and fifth
  // repeat the first and third.
  auto quad = [](const Vertex* a) {
    return std::memcmp(&a[0], &a[3], sizeof(Vertex)) == 0 && std::memcmp(&a[2], &a[4], sizeof(Vertex)) == 0;
  };
  int i = 0;
  for (; i + 6 <= count; i += 3) {
    if (quad(v + i) && upright_quad(v + i, t, blend)) {
      i += 3;
      continue;
    }
    triangle(v[i], v[i + 1], v[i + 2], t, blend);
  }
  for (; i + 3 <= count; i += 3) triangle(v[i], v[i + 1], v[i + 2], t, blend);
}

bool Raster::upright_quad(const Vertex* a, const Tex* t, Blend blend) {
  const Vertex &p0 = a[0], &p1 = a[1], &p2 = a[2], &p3 = a[5];
  const bool along_x = p0.y == p1.y && p2.y == p3.y && p1.x == p2.x && p3.x == p0.x;
  const bool along_y = p0.x == p1.x && p2.x == p3.x && p1.y == p2.y && p3.y == p0.y;
  if (!along_x && !along_y) return false;
  const Vertex* corner[2][2];  // [right][bottom]
  const Vertex* all[4] = {&p0, &p1, &p2, &p3};
  const float minx = std::min({p0.x, p1.x, p2.x}), miny = std::min({p0.y, p1.y, p2.y});
  for (auto* q : all) corner[q->x == minx ? 0 : 1][q->y == miny ? 0 : 1] = q;
  for (auto* q : all)
    if (corner[q->x == minx ? 0 : 1][q->y == miny ? 0 : 1] != q) return false;
  const Tex* original = t;
  Vertex swapped[4];
  const Vertex* cs[4] = {corner[0][0], corner[1][0], corner[0][1], corner[1][1]};
  // The texture runs along the quad (flipped or not), or a quarter turn across it: then it
  // is drawn from a copy of its sheet turned the same way, whose rows are the sheet's
  // columns, with the nearest texels as the triangles take them.
  const bool turned = t && !(cs[0]->u == cs[2]->u && cs[1]->u == cs[3]->u && cs[0]->v == cs[1]->v && cs[2]->v == cs[3]->v);
  if (turned) {
    if (!(cs[0]->u == cs[1]->u && cs[2]->u == cs[3]->u && cs[0]->v == cs[2]->v && cs[1]->v == cs[3]->v)) return false;
    if (static_cast<long>(t->w) * t->h > kTurnedSheetsUpTo) return false;
    t = transposed(*t);
    for (int k = 0; k < 4; ++k) {
      swapped[k] = *cs[k];
      std::swap(swapped[k].u, swapped[k].v);
      cs[k] = &swapped[k];
    }
  }
  const Vertex &tl = *cs[0], &tr = *cs[1], &bl = *cs[2], &br = *cs[3];
  auto same_colour = [](const Vertex& x, const Vertex& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
  // One colour, or a gradient down (top and bottom edges each of one colour) or across.
  const bool uniform = same_colour(tl, tr) && same_colour(tl, bl) && same_colour(tl, br);
  const bool down = !uniform && same_colour(tl, tr) && same_colour(bl, br);
  const bool across = !uniform && !down && same_colour(tl, bl) && same_colour(tr, br);
  if (!uniform && !down && !(across && !t)) return false;
  if (t && blend == Blend::Add && uniform && keeps_light_ && lit_quad(tl, tr, bl, a, *original)) return true;
  const int x0 = std::max(cx0_, first_centre(tl.x)), x1 = std::min(cx1_, first_centre(tr.x));
  const int y0 = std::max(cy0_, first_centre(tl.y)), y1 = std::min(cy1_, first_centre(bl.y));
  if (x0 >= x1 || y0 >= y1) return true;
  const int n = x1 - x0;
  const double height = static_cast<double>(bl.y) - tl.y, width = static_cast<double>(tr.x) - tl.x;
  auto row_colour = [&](int y) {
    return pack(down ? lerp_colour(tl, bl, (y + 0.5 - tl.y) / height) : vertex_rgba(tl));
  };
  auto row_of = [&](int y) { return px_ + static_cast<long>(y) * pitch_ + x0; };

  if (planning_) {
    // Light of one colour added, or a see-through fill of one; nothing else is noted.
    const std::uint32_t c = row_colour(y0), ca = c >> 24;
    if (t || !uniform || (blend != Blend::Add && blend != Blend::Normal)) return spoil();
    if (ca == 0) return true;  // adds nothing, covers nothing
    Step st;
    st.x0 = x0, st.y0 = y0, st.x1 = x1, st.y1 = y1;
    if (blend == Blend::Add) {
      st.kind = Step::Flat;
      st.colour = mul8(c & 0xff, ca) | (mul8((c >> 8) & 0xff, ca) << 8) | (mul8((c >> 16) & 0xff, ca) << 16);
    } else {
      st.kind = Step::Fill;
      st.colour = c;
    }
    return note(true, st);
  }
  if (!t) {
    if (across) {
      row_colours_.resize(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k) row_colours_[static_cast<std::size_t>(k)] = pack(lerp_colour(tl, tr, (x0 + k + 0.5 - tl.x) / width));
    }
    specialised(blend, false, false, [&](auto b, auto, auto) {
      for (int y = y0; y < y1; ++y) {
        if (across)
          span_colours<b()>(row_of(y), row_colours_.data(), n);
        else
          span_fill<b()>(row_of(y), n, row_colour(y));
      }
    });
    return true;
  }
  // The texel of each pixel centre, nearest: u runs from tl.u to tr.u over tl.x..tr.x.
  const double sx = (static_cast<double>(tr.u) - tl.u) * t->w / width;
  const double sy = (static_cast<double>(bl.v) - tl.v) * t->h / height;
  // Measured from the quad's first pixel on the picture, whatever the clip, so a quad drawn
  // a band or a region at a time takes the very texels it takes drawn whole.
  const int bx = std::max(0, first_centre(tl.x)), by = std::max(0, first_centre(tl.y));
  const double ux_base = tl.u * static_cast<double>(t->w) + (bx + 0.5 - tl.x) * sx;
  const double vy_base = tl.v * static_cast<double>(t->h) + (by + 0.5 - tl.y) * sy;
  auto u_at = [&](int k) { return ux_base + (x0 - bx + k) * sx; };  // of the run's k-th pixel
  auto v_at = [&](int y) { return vy_base + (y - by) * sy; };
  const double ux = u_at(0);
  const bool tinted = down || vertex_rgba(tl) != 0xffffffffu;
  if (!turned && std::fabs(sx) < 0.95 && std::fabs(sy) < 0.95) {
    // Magnified: sampled between texels, within the part of the sheet the quad shows.
    const int u_lo = texel(std::min(tl.u, tr.u) * static_cast<double>(t->w) + 1e-3, t->w);
    const int u_hi = texel(std::max(tl.u, tr.u) * static_cast<double>(t->w) - 1e-3, t->w);
    const int v_lo = texel(std::min(tl.v, bl.v) * static_cast<double>(t->h) + 1e-3, t->h);
    const int v_hi = texel(std::max(tl.v, bl.v) * static_cast<double>(t->h) - 1e-3, t->h);
    specialised(blend, bgra_, tinted, [&](auto b, auto swap, auto mod) {
      for (int y = y0; y < y1; ++y) {
        const double v = v_at(y);
        auto between = [&](int k) { return bilinear(t->px, t->w, u_at(k), v, u_lo, u_hi, v_lo, v_hi); };
        span_texels<b(), swap(), mod()>(row_of(y), one_by_one(between), n, row_colour(y));
      }
    });
    return true;
  }
  const int tx0 = held(std::floor(ux), -1e6, 1e6);
  const bool straight = std::fabs(sx - 1) < 1e-6 && tx0 >= 0 && tx0 + n <= t->w;  // a texel a pixel, in order
  if (!straight) {
    cols_.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) cols_[static_cast<std::size_t>(k)] = texel(u_at(k), t->w);
  }
  specialised(blend, bgra_, tinted, [&](auto b, auto swap, auto mod) {
    for (int y = y0; y < y1; ++y) {
      const std::uint32_t* row = t->px + static_cast<long>(texel(v_at(y), t->h)) * t->w;
      const std::uint32_t colour = row_colour(y);
      if (straight) {
        span_texels<b(), swap(), mod()>(row_of(y), InOrder{row + tx0}, n, colour);
      } else {
        const int* cols = cols_.data();
        span_texels<b(), swap(), mod()>(row_of(y), one_by_one([row, cols](int k) { return row[cols[k]]; }), n, colour);
      }
    }
  });
  return true;
}

void Raster::triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Tex* t, Blend blend) {
  const double area = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                      (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
  if (!(std::fabs(area) > 1e-9) || !(std::fabs(area) < 1e13)) return;
  const double s = area > 0 ? 1 : -1;
  // Each edge p -> q as E(x, y) = A x + B y + C, positive inside whichever way the triangle
  // winds. The same edge of the neighbouring triangle runs the other way and gives exactly
  // the negated numbers, so a pixel centre on it falls to one side only.
  struct Edge {
    double A, B, C;
  };
  auto edge = [s](const Vertex& p, const Vertex& q) {
    const double px = p.x, py = p.y, qx = q.x, qy = q.y;
    return Edge{s * (py - qy), s * (qx - px), s * (px * qy - py * qx)};
  };
  const Edge e[3] = {edge(a, b), edge(b, c), edge(c, a)};
  const double ymin = std::min({a.y, b.y, c.y}), ymax = std::max({a.y, b.y, c.y});
  const int y0 = std::max(cy0_, first_centre(ymin)), y1 = std::min(cy1_, first_centre(ymax));
  if (y0 >= y1) return;
  if (planning_) {
    plan_ok_ = false;
    return;
  }

  // Attribute planes f(x, y) = f(a) + dx (x - a.x) + dy (y - a.y).
  struct Plane {
    double at_a = 0, dx = 0, dy = 0;
    double at(double xd, double yd) const { return at_a + dx * xd + dy * yd; }
  };
  const double e1x = static_cast<double>(b.x) - a.x, e1y = static_cast<double>(b.y) - a.y;
  const double e2x = static_cast<double>(c.x) - a.x, e2y = static_cast<double>(c.y) - a.y;
  auto plane = [&](double fa, double fb, double fc) {
    const double d1 = fb - fa, d2 = fc - fa;
    return Plane{fa, (d1 * e2y - d2 * e1y) / area, (d2 * e1x - d1 * e2x) / area};
  };
  auto same_colour = [](const Vertex& x, const Vertex& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
  const bool flat = same_colour(a, b) && same_colour(a, c);
  Plane ch[4], pu, pv;
  if (!flat) {
    ch[0] = plane(a.r, b.r, c.r);
    ch[1] = plane(a.g, b.g, c.g);
    ch[2] = plane(a.b, b.b, c.b);
    ch[3] = plane(a.a, b.a, c.a);
    if (bgra_) std::swap(ch[0], ch[2]);
  }
  if (t) {
    pu = plane(a.u * static_cast<double>(t->w), b.u * static_cast<double>(t->w), c.u * static_cast<double>(t->w));
    pv = plane(a.v * static_cast<double>(t->h), b.v * static_cast<double>(t->h), c.v * static_cast<double>(t->h));
  }
  const std::uint32_t flat_colour = pack(vertex_rgba(a));
  const bool tinted = !flat || flat_colour != 0xffffffffu;
  if (flat && t && row_texels_.size() < static_cast<std::size_t>(cx1_ - cx0_) + 4)
    row_texels_.resize(static_cast<std::size_t>(cx1_ - cx0_) + 4);

  specialised(blend, bgra_, tinted, [&](auto bm, auto swap, auto mod) {
    for (int y = y0; y < y1; ++y) {
      const double yc = y + 0.5;
      double lo = cx0_, hi = cx1_;  // the centres inside lie in [lo, hi)
      double left = 0;              // and where the row begins on the picture, whatever the clip
      bool empty = false;
      for (const Edge& g : e) {
        const double k = g.B * yc + g.C;
        if (g.A > 0) {
          lo = std::max(lo, -k / g.A);
          left = std::max(left, -k / g.A);
        } else if (g.A < 0)
          hi = std::min(hi, -k / g.A);
        else if (k < 0 || (k == 0 && g.B < 0))
          empty = true;  // beyond a level edge; a centre on one belongs to the triangle below it
      }
      if (empty) continue;
      const int x0 = std::max(cx0_, first_centre(lo)), x1 = std::min(cx1_, first_centre(hi));
      if (x0 >= x1) continue;
      std::uint32_t* d = px_ + static_cast<long>(y) * pitch_;
      if (flat && !t) {
        span_fill<bm()>(d + x0, x1 - x0, flat_colour);
        continue;
      }
      // Colours and texels step along the row from its first pixel on the picture, so a row
      // drawn a region at a time comes out as drawn whole: clipped, the steps up to the
      // clip are taken all the same.
      const int xs = std::min(x0, std::max(0, first_centre(left)));
      const double xd = xs + 0.5 - a.x, yd = yc - a.y;
      // Colours step in 16.16 fixed point along the row.
      std::int64_t fixed[4] = {0, 0, 0, 0}, step[4] = {0, 0, 0, 0};
      if (!flat)
        for (int k = 0; k < 4; ++k) {
          fixed[k] = held(ch[k].at(xd, yd) * 65536.0, -65536.0, 256.0 * 65536.0) + 32768;
          step[k] = held(ch[k].dx * 65536.0, -512.0 * 65536.0, 512.0 * 65536.0);
          fixed[k] += step[k] * (x0 - xs);
        }
      double u = pu.at(xd, yd), v = pv.at(xd, yd);
      if (t)
        for (int k = xs; k < x0; ++k) {
          u += pu.dx;
          v += pv.dx;
        }
      int x = x0;
      if (flat && t) {
        // A turned image of one tint (sprites, the particles of smoke and fire, the title's
        // letters): the row's texels found first, then blended as a run.
        const int n = x1 - x0;
        std::uint32_t* texels = row_texels_.data();
        turned_texels(t->px, t->w, t->h, u, pu.dx, v, pv.dx, n, texels);
        span_texels<bm(), swap(), mod()>(d + x0, InOrder{texels}, n, flat_colour);
        continue;
      }
      for (; x < x1; ++x) {
        std::uint32_t colour = flat_colour;
        if (!flat) {
          colour = 0;
          for (int k = 0; k < 4; ++k) {
            colour |= static_cast<std::uint32_t>(std::clamp<std::int64_t>(fixed[k] >> 16, 0, 255)) << (8 * k);
            fixed[k] += step[k];
          }
        }
        if (t) {
          const int tx = held(u, 0, t->w - 1), ty = held(v, 0, t->h - 1);
          colour = texel_in<swap(), mod()>(t->px[static_cast<long>(ty) * t->w + tx], colour);
          u += pu.dx;
          v += pv.dx;
        }
        put<bm()>(d[x], colour);
      }
    }
  });
}

}  // namespace korv::platform
