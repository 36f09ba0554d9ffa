// Colours as the game writes them: RGB triples, plus hue/saturation/value on 0..255.
#pragma once
#include <cstdint>

namespace korv {

// A default-made Color is white, and channels left out of a braced list stay 255: Color{10} is
// {10, 255, 255}.
struct Color {
  std::uint8_t r = 255, g = 255, b = 255;
  constexpr bool operator==(const Color&) const = default;
};

inline constexpr Color c_white{255, 255, 255};
inline constexpr Color c_black{0, 0, 0};
inline constexpr Color c_red{255, 0, 0};
// Half-strength green; the full 255 channel is c_lime.
inline constexpr Color c_green{0, 128, 0};
inline constexpr Color c_lime{0, 255, 0};
inline constexpr Color c_blue{0, 0, 255};
inline constexpr Color c_yellow{255, 255, 0};
inline constexpr Color c_orange{255, 160, 64};
inline constexpr Color c_gray{128, 128, 128};
inline constexpr Color c_silver{192, 192, 192};
inline constexpr Color c_dkgray{64, 64, 64};
// Same value as c_silver, so the two compare equal.
inline constexpr Color c_ltgray{192, 192, 192};
inline constexpr Color c_aqua{0, 255, 255};
inline constexpr Color c_fuchsia{255, 0, 255};
inline constexpr Color c_maroon{128, 0, 0};
inline constexpr Color c_navy{0, 0, 128};
inline constexpr Color c_olive{128, 128, 0};
inline constexpr Color c_purple{128, 0, 128};
inline constexpr Color c_teal{0, 128, 128};

// Clamps each channel before narrowing it, so 300 becomes 255 and -5 becomes 0; a bare cast would
// wrap them to 44 and 251. merge_color() relies on this when t lies outside 0 to 1.
constexpr Color make_color_rgb(int r, int g, int b) {
  auto c8 = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return Color{c8(r), c8(g), c8(b)};
}
// Hue, saturation and value each on 0..255.
Color make_color_hsv(double h, double s, double v);
// Mixes a towards b by t in [0, 1].
Color merge_color(Color a, Color b, double t);

}  // namespace korv
