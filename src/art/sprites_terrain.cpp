// The base strip along the bottom of the battle: painted in pale greys with a lit lip and
// a rim of shadow, so the dark-green tint it is drawn with reads as a solid ledge.
#include "art/art.h"
#include "art/painter.h"

namespace korv::art {

void paint_terrain_sprites(Assets& a) {
  SpriteBuilder("spr_haritasinir", 16, 74, 1)
      .origin(0, 0)
      .bbox_full()
      .paint([](Painter& p, int) {
        p.rect(0, 0, 16, 74, Fill::vertical(0, 74, ink(236, 240, 232), ink(150, 160, 150)));
        p.rect(0, 0, 16, 2, Fill(ink(255, 255, 255)));
        p.rect(0, 2, 16, 1.5, Fill(ink(110, 118, 110)));
        for (int y = 10; y < 74; y += 12) p.rect(0, y, 16, 1, Fill(ink(190, 198, 188)));
        p.speckle(0.06, 19);
      })
      .add_to(a);
}

}  // namespace korv::art
