// The art between battles: the round results screen (backdrop, panel, badge, tank
// picture, buttons, exit dialog; its ribbon `spr_header` is the front end's, shared with
// the setup and settings panels) and the store (the page board and the four pages' tab
// strips, buy buttons, side panels, the battle button and the store-page panel). Sizes come from
// between_rounds/layout.h, so the objects that press them and the pictures agree.
// Paint only: the C library's sin, cos and pow below shape these pictures, and no rule
// reads their pixels, so they may differ in a last bit between platforms.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/painter.h"
#include "between_rounds/layout.h"

namespace korv::art {

namespace {

namespace L = korv::layout;

// The palette: a warm workshop of wood, brass and parchment.
constexpr Ink kParchTop = ink(246, 234, 206), kParchBottom = ink(222, 200, 158);
constexpr Ink kWoodLight = ink(132, 92, 58), kWoodDark = ink(78, 52, 34);
constexpr Ink kBrass = ink(232, 186, 84), kBrassDark = ink(168, 116, 38);
constexpr Ink kInkText = ink(80, 72, 62);
constexpr Ink kGreen = ink(92, 178, 74), kBlue = ink(84, 136, 196), kRed = ink(206, 72, 56);
constexpr Ink kSteel = ink(62, 70, 84), kSteelDark = ink(34, 38, 48);
constexpr Ink kStoreText = ink(215, 180, 134);

// --- text painted into a sprite frame from one of the game's fonts ---

double text_width(const Font* f, const std::string& s) {
  if (!f) return 0;
  double w = 0;
  for (std::size_t i = 0; i < s.size();) {
    const Glyph* g = f->find(next_utf8(s, i));
    if (g) w += g->advance;
  }
  return w;
}

void blend_px(Image& img, int x, int y, Ink c, double a) {
  if (x < 0 || y < 0 || x >= img.w || y >= img.h || a <= 0) return;
  std::uint32_t& d = img.at(x, y);
  double da = px_a(d) / 255.0, sa = a * c.a / 255.0;
  double oa = sa + da * (1 - sa);
  if (oa <= 0) return;
  auto ch = [&](double s, double dd) { return static_cast<std::uint8_t>(std::lround((s * sa + dd * da * (1 - sa)) / oa)); };
  d = rgba(ch(c.r, px_r(d)), ch(c.g, px_g(d)), ch(c.b, px_b(d)), static_cast<std::uint8_t>(std::lround(oa * 255)));
}

// Writes `s` with its top-left at (x, y) of frame `frame`; centred on x when `centre`.
// A dark rim one pixel wide makes it read on any background, like the game's own text.
void paint_text(Sprite& spr, int frame, const Font* f, double x, double y, const std::string& s, Ink c,
                bool centre = false, Ink rim = kInkClear) {
  if (!f) return;
  if (centre) x -= text_width(f, s) / 2;
  int ox = frame * spr.w;
  auto pass = [&](int dx, int dy, Ink col) {
    double pen = std::round(x);
    for (std::size_t i = 0; i < s.size();) {
      const Glyph* g = f->find(next_utf8(s, i));
      if (!g) continue;
      for (int gy = 0; gy < g->h; ++gy)
        for (int gx = 0; gx < g->w; ++gx) {
          int px = static_cast<int>(pen) + g->xoff + gx + dx, py = static_cast<int>(std::round(y)) + g->yoff + gy + dy;
          if (px < 0 || px >= spr.w || py < 0 || py >= spr.h) continue;
          blend_px(spr.sheet, ox + px, py, col, px_a(f->atlas_of(*g).at(g->x + gx, g->y + gy)) / 255.0);
        }
      pen += g->advance;
    }
  };
  if (rim.a) {
    pass(-1, 0, rim);
    pass(1, 0, rim);
    pass(0, -1, rim);
    pass(0, 1, rim);
  }
  pass(0, 0, c);
}

const Font* font_or_null(const Assets& a, const char* name) { return a.font(name); }

// --- shared pieces ---

// A rounded button face with a soft top light, a dark rim and a shadow beneath.
void button_face(Painter& p, double x, double y, double w, double h, Ink base, bool pressed = false) {
  p.push_layer();
  p.round_rect(x, y, w, h, h * 0.28, Fill::shaded(y, y + h, pressed ? darken(base, 0.15) : base, 0.3));
  p.set_mode(Mode::Atop);
  p.round_rect(x + 3, y + 2, w - 6, h * 0.42, h * 0.2, with_alpha(kInkWhite, 0.22));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 2).shadowed(0, 2, 2));
}

void parchment(Painter& p, double x, double y, double w, double h, double radius, std::uint32_t seed) {
  p.push_layer();
  p.round_rect(x, y, w, h, radius, Fill::vertical(y, y + h, kParchTop, kParchBottom));
  // A faint watermark of lighter fibres instead of per-pixel grain, which is slow at this size.
  for (int i = 0; i < 6; ++i)
    p.line(x + 20, y + h * (0.15 + 0.14 * i), x + w - 20, y + h * (0.18 + 0.14 * i) + (seed % 5), 1.2,
           with_alpha(kInkWhite, 0.18));
  p.set_mode(Mode::Atop);
  p.round_rect_outline(x + 7, y + 7, w - 14, h - 14, radius * 0.6, 2, with_alpha(kBrassDark, 0.45));
  p.set_mode(Mode::Over);
  p.pop_layer(Fx{}.outlined(kInkOutline, 2.5).shadowed(0, 4, 6));
}

// --- results screen ---

void paint_score_backdrop(Assets& a) {
  make_sprite(a, "spr_score_backdrop", 800, 480, 1, 0, 0, [](Painter& p, int) {
    p.rect(0, 0, 800, 480, Fill::linear(0, 0, 0, 480, {{0, ink(58, 86, 122)}, {0.6, ink(142, 150, 160)}, {1, ink(196, 168, 124)}}));
    // A low sun behind two rows of rolling hills, the nearer one darker.
    p.soft_disc(620, 330, 170, ink(255, 214, 150, 150), 0.1);
    struct Ridge { double base, a1, f1, a2, f2; Ink top, bottom; };
    for (const Ridge& r : {Ridge{350, 22, 0.011, 9, 0.031, ink(104, 124, 110), ink(76, 92, 80)},
                           Ridge{400, 18, 0.008, 7, 0.023, ink(70, 88, 68), ink(44, 56, 44)}}) {
      Path hills;
      hills.move_to(0, 480);
      for (int x = 0; x <= 800; x += 8)
        hills.line_to(x, r.base - r.a1 * std::sin(x * r.f1 + r.base) - r.a2 * std::sin(x * r.f2 + 1.7));
      hills.line_to(800, 480).close();
      p.fill(hills, Fill::vertical(r.base - 40, 480, r.top, r.bottom));
    }
  });
}

void paint_score_panel(Assets& a) {
  make_sprite(a, "spr_score_panel", L::kScorePanelW, L::kScorePanelH, 1, 0, 0, [](Painter& p, int) {
    double w = L::kScorePanelW, h = L::kScorePanelH;
    parchment(p, 4, 4, w - 8, h - 14, 18, 5);
    // The two score rows, beside each tank's landing place.
    for (double cy : {198.0, 264.0}) {
      double top = cy - L::kScorePanelY - 28;
      p.round_rect(36, top, w - 72, 56, 12, with_alpha(kWoodDark, 0.12));
      p.round_rect_outline(36, top, w - 72, 56, 12, 1.5, with_alpha(kWoodDark, 0.25));
    }
    // A rule under the round line.
    p.line(60, 124, w - 60, 124, 2, with_alpha(kBrassDark, 0.5));
  });
}

void paint_winner(Assets& a) {
  int s = L::kWinnerSize;
  make_sprite(a, "spr_winner", s, s, 1, s / 2.0, s / 2.0, [s](Painter& p, int) {
    double c = s / 2.0;
    p.push_layer();
    // Two ribbon tails, then a rosette with a star.
    p.polygon({{c - 14, c}, {c - 4, c}, {c - 8, c + 30}, {c - 14, c + 24}, {c - 20, c + 30}}, Fill::shaded(c, c + 30, kBlue));
    p.polygon({{c + 4, c}, {c + 14, c}, {c + 20, c + 30}, {c + 14, c + 24}, {c + 8, c + 30}}, Fill::shaded(c, c + 30, kBlue));
    p.fill(Path::star(c, c - 4, 22, 18, 16, 90), Fill::shaded(c - 26, c + 18, kBrass, 0.3));
    p.circle(c, c - 4, 16, Fill::radial(c - 5, c - 10, 22, lighten(kBrass, 0.55), kBrass));
    p.circle_outline(c, c - 4, 13, 1.5, with_alpha(kBrassDark, 0.7));
    p.fill(Path::star(c, c - 4, 11, 4.6, 5, 90), Fill::shaded(c - 14, c + 6, ink(255, 246, 214), 0.15));
    p.pop_layer(Fx{}.outlined(kInkOutline, 1.5));
  });
  // A billow of the dust the badge throws up as it lands: round lobes, pale on top and
  // grey beneath, with a soft dark rim, so a few of them read as a puff.
  make_sprite(a, "spr_winner_puff", 36, 30, 1, 18, 16, [](Painter& p, int) {
    p.push_layer();
    const Fill grey = Fill::vertical(4, 28, ink(214, 214, 212), ink(128, 128, 128));
    p.circle(18, 18, 9.5, grey);
    p.circle(10.5, 19, 7, grey);
    p.circle(25.5, 18.5, 7.5, grey);
    p.circle(15, 11, 7, grey);
    p.circle(22.5, 11.5, 6, grey);
    p.pop_layer(Fx{}.outlined(ink(96, 96, 96), 1.2));
    p.circle(14, 9.5, 2.4, Fill(ink(240, 240, 236, 180)));
  });
}

// A side view of a tank in light greys, so the game's tint paints its hull.
void paint_score_tank(Assets& a) {
  make_sprite(a, "spr_score_tank", L::kScoreTankW, L::kScoreTankH, 1, L::kScoreTankW / 2.0, L::kScoreTankH / 2.0,
              [](Painter& p, int) {
                p.push_layer();
                p.line(48, 22, 88, 12, 6, Fill::shaded(10, 26, ink(214, 214, 214)));
                p.ellipse(46, 24, 18, 13, Fill::shaded(11, 37, ink(236, 236, 236), 0.3));
                p.polygon({{8, 30}, {88, 30}, {80, 42}, {16, 42}}, Fill::shaded(30, 42, ink(246, 246, 246), 0.3));
                p.pop_layer(Fx{}.outlined(kInkOutline, 2));
                p.push_layer();
                p.round_rect(10, 40, 76, 13, 6.5, Fill::shaded(40, 53, ink(70, 70, 74), 0.3));
                for (int i = 0; i < 6; ++i) p.circle(18 + i * 12, 46.5, 4, Fill::radial(17 + i * 12, 45, 5, ink(150, 150, 150), ink(40, 40, 44)));
                p.pop_layer(Fx{}.outlined(kInkOutline, 1.5));
              });
}

void paint_score_buttons(Assets& a) {
  const Font* f = font_or_null(a, "fntSmall");
  Sprite& s = make_sprite(a, "spr_score_accept", L::kScoreButtonW, L::kScoreButtonH, 3, 0, 0, [](Painter& p, int frame) {
    Ink base = frame == 0 ? kBlue : frame == 1 ? kGreen : kBrassDark;
    button_face(p, 3, 3, L::kScoreButtonW - 6, L::kScoreButtonH - 8, base);
    // A small picture at the left: a house, a cart, a flag.
    p.push_layer();
    double cx = 30, cy = 27;
    if (frame == 0) {
      p.polygon({{cx - 12, cy}, {cx, cy - 12}, {cx + 12, cy}}, kInkWhite);
      p.rect(cx - 8, cy, 16, 11, kInkWhite);
    } else if (frame == 1) {
      p.polyline({{cx - 14, cy - 10}, {cx - 9, cy - 10}, {cx - 5, cy + 6}, {cx + 11, cy + 6}, {cx + 14, cy - 5}, {cx - 7, cy - 5}}, 3, kInkWhite);
      p.circle(cx - 3, cy + 11, 3, kInkWhite);
      p.circle(cx + 9, cy + 11, 3, kInkWhite);
    } else {
      p.line(cx - 9, cy - 13, cx - 9, cy + 13, 3, kInkWhite);
      p.polygon({{cx - 8, cy - 13}, {cx + 12, cy - 7}, {cx - 8, cy - 1}}, kInkWhite);
    }
    p.pop_layer(Fx{}.outlined(with_alpha(kInkOutline, 0.7), 1.5));
  });
  const char* labels[3] = {"Main Menu", "Store", "Finish"};
  for (int i = 0; i < 3; ++i)
    paint_text(s, i, f, 106, 27 - (f ? f->line_height / 2.0 : 0), labels[i], kInkWhite, true, kInkOutline);
}

void paint_message_exit(Assets& a) {
  Sprite& panel =
      make_sprite(a, "spr_message_exit", 460, 250, 1, 230, 125, [](Painter& p, int) { parchment(p, 6, 6, 448, 234, 16, 9); });
  const Font* f = font_or_null(a, "fntSmall");
  // What confirming does, under the heading the dialog writes at its top.
  const Font* body = font_or_null(a, "fnt_store");
  paint_text(panel, 0, body, 230, 82, "Leave this match and", kInkText, true);
  paint_text(panel, 0, body, 230, 106, "go back to the main menu?", kInkText, true);
  Sprite& b = make_sprite(a, "spr_message_button", 174, 49, 2, 0, 0, [](Painter& p, int frame) {
    button_face(p, 2, 2, 170, 43, frame == 0 ? kBlue : kRed);
  });
  paint_text(b, 0, f, 87, 24 - (f ? f->line_height / 2.0 : 0), "Cancel", kInkWhite, true, kInkOutline);
  paint_text(b, 1, f, 87, 24 - (f ? f->line_height / 2.0 : 0), "Leave", kInkWhite, true, kInkOutline);
}

// --- store ---

// The registry's weapons in its order, by the frame of spr_weapons that pictures each (as
// the weapon selector shows it); the page strips carry them, the store writes their names.
constexpr int kWareIcons[32] = {0,  1,  2,  22, 23, 24, 8,  11, 31, 6,  10, 9,  13, 26, 11, 12,
                                14, 15, 16, 27, 17, 18, 19, 28, 30, 29, 4,  20, 21, 32, 33, 34};

// The store page in two parts: the board every page shares, and a narrow strip per page with
// its tabs (the shown page's tab stands out and reaches into the board) and its icons. The
// board is painted without layers (each would cost a whole-screen buffer): outlines are strokes.
void paint_store_pages(Assets& a) {
  const Font* name_font = font_or_null(a, "fnt_store");
  const Font* big = font_or_null(a, "fntSmall");
  Sprite& board = SpriteBuilder("spr_store_board", 800, 480).bbox_full().paint([](Painter& p, int) {
    // Workshop wall: dark wood planks.
    p.rect(0, 0, 800, 480, Fill::vertical(0, 480, kWoodLight, kWoodDark));
    for (int i = 1; i < 12; ++i) p.rect(0, i * 40.0 - 1, 800, 2, with_alpha(kInkOutline, 0.25));
    // Title strip with a soft shadow beneath.
    p.rect(0, 42, 800, 5, Fill::vertical(42, 47, ink(0, 0, 0, 90), ink(0, 0, 0, 0)));
    p.rect(0, 0, 800, 42, Fill::shaded(0, 42, kSteel, 0.3));
    // The board of eight rows.
    p.round_rect(56, 49, 560, 408, 12, ink(0, 0, 0, 80));
    p.round_rect(54, 44, 560, 408, 12, Fill::vertical(44, 452, kParchTop, kParchBottom));
    p.round_rect_outline(54, 44, 560, 408, 12, 2.5, kInkOutline);
    for (int k = 0; k < L::kStoreRows; ++k) {
      double r = L::kStoreRowTop + L::kStoreRowStep * k;
      if (k % 2) p.rect(58, r + 2, 552, 46, with_alpha(kWoodDark, 0.07));
      if (k) p.line(64, r, 604, r, 1, with_alpha(kWoodDark, 0.25));
      // Dark wells for price and stock, so the light store text reads.
      for (double wx : {L::kStorePriceX - 4, L::kStoreStockX - 2}) {
        double ww = wx < L::kStoreBuyX ? 86 : 60;
        p.round_rect(wx, r + 9, ww, 28, 7, Fill::vertical(r + 9, r + 37, kSteelDark, kSteel));
        p.round_rect_outline(wx, r + 9, ww, 28, 7, 1.5, kInkOutline);
      }
      // Icon plate.
      p.circle(86, r + 24, 19, Fill::radial(80, r + 18, 24, ink(255, 250, 236), ink(214, 196, 160)));
      p.circle_outline(86, r + 24, 19, 1.5, with_alpha(kInkOutline, 0.8));
    }
  }).add_to(a);
  paint_text(board, 0, big, 70, 21 - (big ? big->line_height / 2.0 : 0), "Weapon Store", kStoreText, false, kInkOutline);
  paint_text(board, 0, name_font, L::kStorePriceX + 2, 14, "Price", kStoreText, false, kInkOutline);
  paint_text(board, 0, name_font, L::kStoreStockX + 2, 14, "Stock", kStoreText, false, kInkOutline);

  // The selector's icons (painted before this file's sprites) picture the weapons here too.
  const Sprite* icons = a.has_sprite("spr_weapons") ? a.sprite("spr_weapons") : nullptr;
  if (icons && icons->frames < 35) icons = nullptr;
  const double top = L::kStoreStripY;
  for (int page = 1; page <= 4; ++page) {
    Sprite& s = SpriteBuilder("spr_store" + std::to_string(page), L::kStoreStripW, L::kStoreStripH)
                    .origin(0, -top)
                    .bbox_full()
                    .paint([&](Painter& p, int) {
                      p.translate(0, -top);  // page coordinates from here on
                      for (int t = 1; t <= 4; ++t) {
                        const L::TabSpan& span = L::kStoreTabs[t - 1];
                        bool on = t == page;
                        double x = on ? 2 : 6, w = on ? 60 : 44, y = span.top + 2, h = span.bottom - span.top - 4;
                        p.round_rect(x, y, w, h, 10,
                                     Fill::shaded(span.top, span.bottom, on ? kBrass : darken(kBrass, 0.45), 0.25));
                        p.round_rect(x + 4, y + 3, w - 8, 10, 5, with_alpha(kInkWhite, on ? 0.3 : 0.12));
                        p.round_rect_outline(x, y, w, h, 10, 2, kInkOutline);
                      }
                      if (!icons) return;
                      int fx = std::min(icons->w, 36), fy = std::min(icons->h, 36);
                      for (int k = 0; k < L::kStoreRows; ++k) {
                        double r = L::kStoreRowTop + L::kStoreRowStep * k;
                        int icon = kWareIcons[(page - 1) * 8 + k];
                        // Pasted untransformed: in the strip's own pixels.
                        p.image(icons->sheet, icon * icons->w + (icons->w - fx) / 2, (icons->h - fy) / 2, fx, fy,
                                static_cast<int>(86 - fx / 2.0), static_cast<int>(r + 24 - fy / 2.0 - top));
                      }
                    })
                    .add_to(a);
    for (int t = 1; t <= 4; ++t) {
      const L::TabSpan& span = L::kStoreTabs[t - 1];
      paint_text(s, 0, big, t == page ? 30 : 27,
                 (span.top + span.bottom) / 2 - (big ? big->line_height / 2.0 : 0) - top, std::to_string(t),
                 t == page ? kInkWhite : ink(236, 214, 170), true, kInkOutline);
    }
  }
}

void paint_buy_buttons(Assets& a) {
  const Font* f = font_or_null(a, "fnt_store");
  for (bool ok : {true, false}) {
    Sprite& s = SpriteBuilder(ok ? "button_buy" : "button_notok", L::kBuyButtonW, L::kBuyButtonH)
                    .bbox(2, L::kBuyFaceTop, L::kBuyButtonW - 3, L::kBuyFaceTop + L::kBuyFaceH - 1)
                    .paint([ok](Painter& p, int) {
                      button_face(p, 2, L::kBuyFaceTop, L::kBuyButtonW - 4, L::kBuyFaceH, ok ? kGreen : ink(128, 120, 112));
                    })
                    .add_to(a);
    paint_text(s, 0, f, L::kBuyButtonW / 2.0, L::kBuyFaceTop + L::kBuyFaceH / 2.0 - 1 - (f ? f->line_height / 2.0 : 0), "Buy",
               ok ? kInkWhite : ink(206, 198, 188), true, kInkOutline);
  }
}

void paint_store_side(Assets& a) {
  for (const char* name : {"spr_store_player", "spr_store_button2"}) {
    bool money = std::string(name) == "spr_store_button2";
    SpriteBuilder(name, L::kStorePanelW, L::kStorePanelH)
        .bbox_full()
        .paint([money](Painter& p, int) {
          p.push_layer();
          p.round_rect(2, 2, L::kStorePanelW - 4, L::kStorePanelH - 6, 9, Fill::vertical(2, 38, kSteelDark, kSteel));
          p.pop_layer(Fx{}.outlined(kInkOutline, 2).shadowed(0, 2, 2));
          // A coin for the money, a little helmet for the name, at the right end.
          double cx = L::kStorePanelW - 22, cy = 19;
          p.push_layer();
          if (money) {
            p.circle(cx, cy, 10, Fill::radial(cx - 3, cy - 3, 13, lighten(kBrass, 0.4), kBrassDark));
            p.circle_outline(cx, cy, 6.5, 1.5, with_alpha(kBrassDark, 0.8));
          } else {
            p.ellipse(cx, cy + 2, 11, 9, Fill::shaded(cy - 7, cy + 11, ink(120, 146, 96)));
            p.rect(cx - 13, cy + 7, 26, 4, ink(90, 110, 70));
          }
          p.pop_layer(Fx{}.outlined(kInkOutline, 1.5));
        })
        .add_to(a);
  }
  const Font* f = font_or_null(a, "fntSmall");
  // Frame 0 on to the battle, red with a shell; frame 1, while the player shops before a
  // second person, on to them: blue with an arrow.
  Sprite& b = SpriteBuilder("spr_store_battle", L::kBattleW, L::kBattleH, 2)
                  .bbox_full()
                  .paint([](Painter& p, int frame) {
                    button_face(p, 3, 3, L::kBattleW - 6, L::kBattleH - 8, frame == 0 ? kRed : kBlue);
                    p.push_layer();
                    if (frame == 0) {
                      // A shell flying to the right.
                      p.round_rect(14, 20, 20, 12, 6, kInkWhite);
                      p.polygon({{32, 20}, {40, 26}, {32, 32}}, kInkWhite);
                    } else {
                      p.rect(13, 23, 16, 6, kInkWhite);
                      p.polygon({{27, 16}, {40, 26}, {27, 36}}, kInkWhite);
                    }
                    p.pop_layer(Fx{}.outlined(with_alpha(kInkOutline, 0.7), 1.5));
                  })
                  .add_to(a);
  paint_text(b, 0, f, 88, 26 - (f ? f->line_height / 2.0 : 0), "Battle", kInkWhite, true, kInkOutline);
  paint_text(b, 1, f, 88, 26 - (f ? f->line_height / 2.0 : 0), "Next", kInkWhite, true, kInkOutline);
}

// The hand-over between two people's shopping: a parchment card with its start key; the
// store writes the next person's name and money on it.
void paint_handover(Assets& a) {
  const Font* f = font_or_null(a, "fntSmall");
  Sprite& s = SpriteBuilder("spr_store_handover", L::kHandoverW, L::kHandoverH)
                  .bbox_full()
                  .paint([](Painter& p, int) {
                    parchment(p, 2, 2, L::kHandoverW - 4, L::kHandoverH - 10, 14, 17);
                    // A coin beside the money line.
                    p.push_layer();
                    p.circle(170, 131, 11, Fill::radial(167, 128, 14, lighten(kBrass, 0.4), kBrassDark));
                    p.circle_outline(170, 131, 7, 1.5, with_alpha(kBrassDark, 0.8));
                    p.pop_layer(Fx{}.outlined(kInkOutline, 1.5));
                    button_face(p, L::kHandoverKeyX, L::kHandoverKeyY, L::kHandoverKeyW, L::kHandoverKeyH, kGreen);
                  })
                  .add_to(a);
  paint_text(s, 0, f, L::kHandoverKeyX + L::kHandoverKeyW / 2.0,
             L::kHandoverKeyY + L::kHandoverKeyH / 2.0 - 2 - (f ? f->line_height / 2.0 : 0), "Shop", kInkWhite, true,
             kInkOutline);
}

void paint_fullbuy(Assets& a) {
  const Font* f = font_or_null(a, "fnt_store");
  const Font* big = font_or_null(a, "fntSmall");
  // Areas relative to the panel's top-left (kFullbuyArt): close and store-page link.
  double cx0 = L::kFullbuyX + 25 - L::kFullbuyArtX, cy0 = L::kFullbuyY + 81 - L::kFullbuyArtY;
  double lx0 = L::kFullbuyX + 200 - L::kFullbuyArtX, ly0 = L::kFullbuyY + 20 - L::kFullbuyArtY;
  Sprite& s = SpriteBuilder("spr_fullbuy", L::kFullbuyW, L::kFullbuyH)
                  .bbox_full()
                  .paint([=](Painter& p, int) {
                    parchment(p, 2, 2, L::kFullbuyW - 4, L::kFullbuyH - 8, 12, 31);
                    button_face(p, cx0, cy0, 138, 44, kBlue);
                    button_face(p, lx0, ly0, 140, 105, kGreen);
                    p.push_layer();
                    p.fill(Path::star(lx0 + 70, ly0 + 40, 24, 10, 5, 90), Fill::shaded(ly0 + 16, ly0 + 64, kBrass, 0.3));
                    p.pop_layer(Fx{}.outlined(kInkOutline, 1.5));
                  })
                  .add_to(a);
  paint_text(s, 0, big, 16, 14, "Enjoying", kInkText);
  paint_text(s, 0, big, 16, 40, "the game?", kInkText);
  paint_text(s, 0, f, cx0 + 69, cy0 + 21 - (f ? f->line_height / 2.0 : 0), "Close", kInkWhite, true, kInkOutline);
  paint_text(s, 0, f, lx0 + 70, ly0 + 78 - (f ? f->line_height / 2.0 : 0), "Rate it", kInkWhite, true, kInkOutline);
}

}  // namespace

std::vector<ArtGroup> between_groups() {
  return {
      {"results",
       [](Assets& a) {
         paint_score_backdrop(a);
         paint_score_panel(a);
         paint_winner(a);
         paint_score_tank(a);
         paint_score_buttons(a);
         paint_message_exit(a);
       },
       {"spr_message_button", "spr_message_exit", "spr_score_accept", "spr_score_backdrop", "spr_score_panel",
        "spr_score_tank", "spr_winner", "spr_winner_puff"},
       {}},
      {"store",
       [](Assets& a) {
         paint_store_pages(a);
         paint_buy_buttons(a);
         paint_store_side(a);
         paint_fullbuy(a);
         paint_handover(a);
       },
       {"button_buy", "button_notok", "spr_fullbuy", "spr_store1", "spr_store2", "spr_store3", "spr_store4",
        "spr_store_battle", "spr_store_board", "spr_store_button2", "spr_store_handover", "spr_store_player"},
       {}},
  };
}

}  // namespace korv::art
