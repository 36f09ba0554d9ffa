// The game's icon: painted at any size as a rounded tile with the red tank on it, and
// written by the command line for the web page.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include "app/options.h"
#include "art/icon.h"
#include "support/cli.h"

namespace korv::testing {
namespace {

TEST(Icon, ARoundedTileWithTheRedTankAtEverySize) {
  for (int size : {48, 192, 512}) {
    const Image icon = art::paint_icon(size);
    ASSERT_EQ(icon.w, size);
    ASSERT_EQ(icon.h, size);
    EXPECT_EQ(px_a(icon.at(0, 0)), 0) << size << ": the corners are rounded off";
    EXPECT_EQ(px_a(icon.at(size - 1, size - 1)), 0) << size;
    EXPECT_EQ(px_a(icon.at(size / 2, size / 2)), 255) << size;
    // The tank's hull, left of the middle and low: red.
    int red = 0;
    for (int y = size * 5 / 8; y < size * 6 / 8; ++y)
      for (int x = size / 8; x < size / 2; ++x) {
        const std::uint32_t p = icon.at(x, y);
        if (px_r(p) > 150 && px_g(p) < 90 && px_b(p) < 90) ++red;
      }
    EXPECT_GT(red, size * size / 200) << size;
  }
}

TEST(Icon, TheCommandLineWritesItAndRefusesWhatItCannot) {
  const std::string path = fresh_path("icon.png");
  ASSERT_EQ(run_cli({"--icon", "48", "--screenshot", path}), 0);
  SDL_Surface* png = IMG_Load(path.c_str());
  ASSERT_TRUE(png) << IMG_GetError();
  EXPECT_EQ(png->w, 48);
  EXPECT_EQ(png->h, 48);
  SDL_FreeSurface(png);
  EXPECT_EQ(run_cli({"--icon", "48", "--screenshot", "/no/such/dir/icon.png"}), 1);

  for (std::vector<const char*> bad : {std::vector<const char*>{"korvinelda", "--icon", "48"},
                                       {"korvinelda", "--icon", "8", "--screenshot", "x.png"},
                                       {"korvinelda", "--icon", "4096", "--screenshot", "x.png"}}) {
    app::Options o;
    std::string error;
    EXPECT_FALSE(app::parse_options(static_cast<int>(bad.size()), bad.data(), o, error)) << bad[2];
    EXPECT_NE(error.find("--icon"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace korv::testing
