// The pixel sums the rasterizer and the one-pass frame maker share, so that both round
// alike: a product of two bytes over 255, and, with SSE2, its four-lane form and four grey
// bytes spread to pixels.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korv::platform::pixel {

// round(a * b / 255) for bytes a, b.
inline std::uint32_t mul8(std::uint32_t a, std::uint32_t b) {
  std::uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

#if defined(__SSE2__)
// round(x / 255) of x + 128 in each 16-bit lane: (x + (x >> 8)) >> 8 as the one-pixel sums
// take it, which for every x met here (at most 255 * 255 + 128) is the high half of x * 257.
inline __m128i div255_epu16(__m128i x) { return _mm_mulhi_epu16(x, _mm_set1_epi16(257)); }

// Four bytes as four pixels of that grey, alpha 0.
inline __m128i grey4(const std::uint8_t* g) {
  int four;
  std::memcpy(&four, g, 4);
  __m128i x = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_cvtsi32_si128(four));
  x = _mm_unpacklo_epi16(x, x);
  return _mm_and_si128(x, _mm_set1_epi32(0x00ffffff));
}
#endif

}  // namespace korv::platform::pixel
