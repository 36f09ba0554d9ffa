#include "platform/scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korv::platform {

namespace {

// p and q mixed, q weighing w of 256; two channels at a time.
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((p & 0x00ff00ffu) * v + (q & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
  const std::uint32_t ag = (((p >> 8) & 0x00ff00ffu) * v + ((q >> 8) & 0x00ff00ffu) * w) & 0xff00ff00u;
  return rb | ag;
}

// Where the centre of pixel i of n lands among m pixels, in 256ths, less half a pixel: the
// pixel left of (or above) it and the weight of the next one.
inline void sample_at(int i, int n, int m, int& at, int& weight) {
  const long long t = ((2LL * i + 1) * m * 256) / (2LL * n) - 128;
  if (t < 0) {
    at = 0;
    weight = 0;
    return;
  }
  at = static_cast<int>(t >> 8);
  weight = static_cast<int>(t & 255);
  if (at >= m - 1) {
    at = m - 1;
    weight = 0;
  }
}

#if defined(__SSE2__)
// Stores where nothing reads the result back soon (the display reads the window next):
// straight to memory when aligned for it, sparing the reads of what it overwrites.
inline bool streams(const std::uint32_t* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }
template <bool Stream>
inline void put4(std::uint32_t* p, __m128i x) {
  if constexpr (Stream)
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), x);
  else
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}
#endif

// Rows p and q mixed into out, q weighing w of 256: the same sums as mix(), four pixels at
// a time where the processor has the lanes for it.
void mix_rows(const std::uint32_t* p, const std::uint32_t* q, std::uint32_t w, std::uint32_t* out, int n) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wq = _mm_set1_epi16(static_cast<short>(w)), wp = _mm_set1_epi16(static_cast<short>(256 - w));
  auto half = [&](__m128i a, __m128i b) {  // 16-bit lanes: (a (256 - w) + b w) >> 8
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wp), _mm_mullo_epi16(b, wq)), 8);
  };
  auto run = [&](auto stream) {
    for (; x + 4 <= n; x += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + x));
      const __m128i lo = half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
      const __m128i hi = half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
      put4<stream()>(out + x, _mm_packus_epi16(lo, hi));
    }
  };
  if (streams(out)) {
    run(std::true_type{});
    _mm_sfence();
  } else {
    run(std::false_type{});
  }
#endif
  for (; x < n; ++x) out[x] = mix(p[x], q[x], w);
}


// Each pixel of src twice, side by side, in the rows out and out2.
void double_rows(const std::uint32_t* src, int n, std::uint32_t* out, std::uint32_t* out2) {
  int x = 0;
#if defined(__SSE2__)
  auto run = [&](auto stream) {
    for (; x + 4 <= n; x += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      const __m128i lo = _mm_unpacklo_epi32(a, a), hi = _mm_unpackhi_epi32(a, a);
      put4<stream()>(out + 2 * x, lo);
      put4<stream()>(out + 2 * x + 4, hi);
      put4<stream()>(out2 + 2 * x, lo);
      put4<stream()>(out2 + 2 * x + 4, hi);
    }
  };
  if (streams(out) && streams(out2)) {
    run(std::true_type{});
    _mm_sfence();
  } else {
    run(std::false_type{});
  }
#endif
  for (; x < n; ++x) out[2 * x] = out[2 * x + 1] = out2[2 * x] = out2[2 * x + 1] = src[x];
}

}  // namespace

void Scaler::columns(const Picture& from, const Box& into) {
  if (for_w_ == from.w && for_into_w_ == into.w) return;
  col_.resize(static_cast<std::size_t>(into.w));
  weight_.resize(static_cast<std::size_t>(into.w));
  for (int x = 0; x < into.w; ++x) sample_at(x, into.w, from.w, col_[static_cast<std::size_t>(x)], weight_[static_cast<std::size_t>(x)]);
  for_w_ = from.w;
  for_into_w_ = into.w;
}

void Scaler::sample_row(const std::uint32_t* row, int x0, int x1, std::uint32_t* out) const {
  int x = x0;
#if defined(__SSE2__)
  // Four columns at a time, each with its own weight: the same sums as mix().
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  const int last = for_w_ - 1;
  for (; x + 4 <= x1; x += 4) {
    const int* c = &col_[static_cast<std::size_t>(x)];
    const int* w = &weight_[static_cast<std::size_t>(x)];
    const __m128i a = _mm_set_epi32(static_cast<int>(row[c[3]]), static_cast<int>(row[c[2]]),
                                    static_cast<int>(row[c[1]]), static_cast<int>(row[c[0]]));
    const __m128i b = _mm_set_epi32(static_cast<int>(row[std::min(c[3] + 1, last)]), static_cast<int>(row[std::min(c[2] + 1, last)]),
                                    static_cast<int>(row[std::min(c[1] + 1, last)]), static_cast<int>(row[std::min(c[0] + 1, last)]));
    auto lanes = [](int p, int q) {  // the weights of two pixels, one per channel
      return _mm_set_epi16(static_cast<short>(q), static_cast<short>(q), static_cast<short>(q), static_cast<short>(q),
                           static_cast<short>(p), static_cast<short>(p), static_cast<short>(p), static_cast<short>(p));
    };
    auto half = [&](__m128i pa, __m128i pb, __m128i wb) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(pa, _mm_sub_epi16(full, wb)), _mm_mullo_epi16(pb, wb)), 8);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), lanes(w[0], w[1]));
    const __m128i hi = half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), lanes(w[2], w[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (x - x0)), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < x1; ++x) {
    const int c = col_[static_cast<std::size_t>(x)];
    const int w = weight_[static_cast<std::size_t>(x)];
    out[x - x0] = w ? mix(row[c], row[c + 1], static_cast<std::uint32_t>(w)) : row[c];
  }
}

Box Scaler::scale(const Picture& from, const Target& to, const Box& into, const Box& part) {
  if (from.w <= 0 || from.h <= 0 || into.w <= 0 || into.h <= 0) return {};
  if (into.x < 0 || into.y < 0 || into.x + into.w > to.w || into.y + into.h > to.h) return {};
  const int px0 = std::clamp(part.x, 0, from.w), px1 = std::clamp(part.x + part.w, px0, from.w);
  const int py0 = std::clamp(part.y, 0, from.h), py1 = std::clamp(part.y + part.h, py0, from.h);
  if (px0 >= px1 || py0 >= py1) return {};

  if (into.w % from.w == 0 && into.h % from.h == 0 && into.w / from.w == into.h / from.h) {
    // A whole factor: each pixel a k x k square.
    const int k = into.w / from.w;
    const int n = (px1 - px0) * k;
    for (int y = py0; y < py1; ++y) {
      const std::uint32_t* src = from.px + static_cast<long>(y) * from.pitch + px0;
      std::uint32_t* first = to.px + static_cast<long>(into.y + y * k) * to.pitch + into.x + px0 * k;
      if (k == 2) {
        double_rows(src, px1 - px0, first, first + to.pitch);
        continue;
      } else {
        for (int x = 0; x < px1 - px0; ++x)
          for (int r = 0; r < k; ++r) first[x * k + r] = src[x];
      }
      for (int r = 1; r < k; ++r) std::memcpy(first + static_cast<long>(r) * to.pitch, first, static_cast<std::size_t>(n) * 4);
    }
    return Box{into.x + px0 * k, into.y + py0 * k, n, (py1 - py0) * k};
  }

  // Any other factor: every window pixel whose sample reaches into the part.
  columns(from, into);
  // Columns [x0, x1) of the letterbox read the picture's columns [px0, px1) (a column c
  // reads c and c + 1).
  const int x0 = static_cast<int>(std::lower_bound(col_.begin(), col_.end(), px0 - 1) - col_.begin());
  const int x1 = static_cast<int>(std::upper_bound(col_.begin(), col_.end(), px1 - 1) - col_.begin());
  int y0 = -1, y1 = -1;
  for (int y = 0; y < into.h; ++y) {
    int r = 0, w = 0;
    sample_at(y, into.h, from.h, r, w);
    if (r >= py0 - 1 && r <= py1 - 1) {
      if (y0 < 0) y0 = y;
      y1 = y + 1;
    } else if (r > py1 - 1) {
      break;
    }
  }
  if (x0 >= x1 || y0 < 0) return {};
  const int n = x1 - x0;
  above_.resize(static_cast<std::size_t>(n));
  below_.resize(static_cast<std::size_t>(n));
  int above_row = -1, below_row = -1;
  for (int y = y0; y < y1; ++y) {
    int r = 0, w = 0;
    sample_at(y, into.h, from.h, r, w);
    const int r1 = std::min(r + 1, from.h - 1);
    if (above_row != r) {
      if (below_row == r) {
        std::swap(above_, below_);
        std::swap(above_row, below_row);
      } else {
        sample_row(from.px + static_cast<long>(r) * from.pitch, x0, x1, above_.data());
        above_row = r;
      }
    }
    std::uint32_t* out = to.px + static_cast<long>(into.y + y) * to.pitch + into.x + x0;
    if (w == 0) {
      std::memcpy(out, above_.data(), static_cast<std::size_t>(n) * 4);
      continue;
    }
    if (below_row != r1) {
      sample_row(from.px + static_cast<long>(r1) * from.pitch, x0, x1, below_.data());
      below_row = r1;
    }
    mix_rows(above_.data(), below_.data(), static_cast<std::uint32_t>(w), out, n);
  }
  return Box{into.x + x0, into.y + y0, n, y1 - y0};
}

}  // namespace korv::platform
