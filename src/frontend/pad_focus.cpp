#include "frontend/pad_focus.h"

#include <cmath>
#include <map>

#include "between_rounds/layout.h"
#include "between_rounds/message_exit.h"
#include "between_rounds/scores.h"
#include "between_rounds/store.h"
#include "frontend/keyboard.h"
#include "frontend/menu.h"
#include "frontend/online.h"
#include "frontend/settings.h"
#include "frontend/setup.h"
#include "player/pad_controls.h"
#include "player/pause.h"
#include "player/selector.h"
#include "runtime/canvas.h"
#include "runtime/services.h"

namespace korv {

namespace {

// --- the controls of each screen and pop-up ---

Box box(double x1, double y1, double x2, double y2) { return Box{x1, y1, x2, y2}; }
TouchPoint middle(const Box& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }
FocusTarget target(const Box& b) { return FocusTarget{b, middle(b), 0}; }

template <class K>
void add_each(Game& game, FocusLayer& layer) {
  game.each<K>([&](K& k) { layer.targets.push_back(target(k.bbox())); });
}

void menu_layer(Game& game, FocusLayer& l) {
  game.each<menu_button>([&](menu_button& b) {
    const double w = b.sprite ? b.sprite->w : 0, h = b.sprite ? b.sprite->h : 0;
    l.targets.push_back(target(box(b.x, b.y, b.x + w, b.y + h)));
  });
}

void settings_layer(Game& game, FocusLayer& l) {
  if (auto* knob = game.first<setting_handler>()) {
    // The track's band; a press lands on the knob, left and right drag it a volume step.
    l.targets.push_back(FocusTarget{box(256, 120, 584, 148), {knob->x, 134}, 3});
  }
  for (double top : {174.0, 240.0}) {  // music, then vibration: on at the left, off at the right
    l.targets.push_back(target(box(301, top, 331, top + 46)));
    l.targets.push_back(target(box(483, top, 515, top + 46)));
  }
  l.targets.push_back(target(box(202, 380, 376, 430)));  // defaults
  l.targets.push_back(target(box(410, 380, 584, 430)));  // accept
  l.back = l.targets.back().at;
}

void setup_layer(Game& game, FocusLayer& l) {
  l.targets.push_back(target(box(kNameLeft + 1, kNameTop + 1, kNameRight - 1, kNameBottom - 1)));
  for (const RoundChoice& r : kRoundChoices) l.targets.push_back(target(box(r.left, kRoundTop, r.right, kRoundBottom)));
  for (const TankColorChoice& t : kTankColors)
    l.targets.push_back(target(box(t.left, kColourTop, t.right, kColourBottom)));
  add_each<gamewind>(game, l);
  for (const DifficultyChoice& d : kDifficulties)
    l.targets.push_back(target(box(d.left + 1, kLevelTop, d.right - 1, kLevelBottom)));
  l.targets.push_back(target(box(202, 388, 376, 438)));  // back
  l.back = l.targets.back().at;
  l.targets.push_back(target(box(410, 388, 584, 438)));  // accept: where a player starts
  l.first = static_cast<int>(l.targets.size()) - 1;
}

void keyboard_layer(Game& game, FocusLayer& l) {
  game.each<keyboard_key>([&](keyboard_key& k) {
    l.targets.push_back(target(box(k.x - k.width / 2 + 1, k.y - k.height / 2 + 1, k.x + k.width / 2 - 1,
                                   k.y + k.height / 2 - 1)));
  });
  // B closes the keyboard, as its enter key does.
  if (auto* enter = game.first<newline>()) l.back = TouchPoint{enter->x, enter->y};
}

void selector_layer(weapon_selector& s, FocusLayer& l) {
  for (int i = 0; i < s.rows(); ++i)
    l.targets.push_back(target(box(s.x + 1, s.y + 36 * i + 1, s.x + 319, s.y + 36 * i + 35)));
  // At the list's ends the pad scrolls it, through the scroll column's zones.
  l.beyond_up = TouchPoint{s.x + 350, s.y + 32};
  l.beyond_down = TouchPoint{s.x + 350, s.y + 184};
  l.back = TouchPoint{s.x - 40, s.y + 100};  // a touch beside it closes it
}

void pause_layer(Game& game, pause& p, FocusLayer& l) {
  for (int i = 0; i < 3; ++i) l.targets.push_back(target(box(p.x + 1, p.y + 60 * i + 1, p.x + 249, p.y + 60 * i + 59)));
  l.back = l.targets.front().at;  // "Continue"
  if (services(game).recording)
    l.targets.push_back(target(box(p.x + 1, p.y + kPauseSaveDy + 1, p.x + 249, p.y + kPauseSaveDy + kPauseSaveH - 1)));
}

void scores_layer(Game& game, FocusLayer& l) {
  add_each<score_main>(game, l);
  l.back = l.targets.empty() ? std::nullopt : std::optional<TouchPoint>(l.targets.back().at);
  add_each<score_shop>(game, l);
  l.first = static_cast<int>(l.targets.size()) - 1;  // on to the store
}

void exit_layer(message_exit& m, FocusLayer& l) {
  l.targets.push_back(target(box(m.x - 199, m.y + 51, m.x - 27, m.y + 98)));  // cancel
  l.targets.push_back(target(box(m.x + 21, m.y + 51, m.x + 193, m.y + 98)));  // confirm
  l.back = l.targets.front().at;
}

void store_layer(Game& game, FocusLayer& l) {
  using namespace layout;
  for (const TabSpan& t : kStoreTabs) l.targets.push_back(target(box(2, t.top + 1, kStoreTabRight - 1, t.bottom - 1)));
  game.each<store_button>([&](store_button& b) {
    if (b.price) l.targets.push_back(target(b.bbox()));
  });
  add_each<battle>(game, l);
  l.first = static_cast<int>(l.targets.size()) - 1;  // on to the battle
  // The shoulder buttons turn the pages.
  if (auto* c = game.first<store_control>()) {
    const int page = c->shown_page();
    if (page > 1) l.previous = l.targets[static_cast<std::size_t>(page - 2)].at;
    if (page >= 1 && page < 4) l.next = l.targets[static_cast<std::size_t>(page)].at;
  }
}

void fullbuy_layer(fullbuy& f, FocusLayer& l) {
  l.targets.push_back(target(box(f.x + 26, f.y + 82, f.x + 162, f.y + 124)));   // close
  l.targets.push_back(target(box(f.x + 201, f.y + 21, f.x + 339, f.y + 124)));  // the store's page
  l.back = l.targets.front().at;
}

// --- the focus and its moves ---

struct PadFocus {
  bool shown = false;  // the pad is in use
  std::string screen, layer;
  int index = 0;
  std::map<std::string, int> beneath;  // the focus of layers with a pop-up open over them
  PadRepeat repeat;
  bool dragging = false;
  TouchPoint drag;
  bool seen_pointer = false;
  double pointer_x = 0, pointer_y = 0;
  PadBattle battle;
};

bool pad_used(const InputState& in) {
  for (bool b : in.pad_pressed)
    if (b) return true;
  return PadRepeat::held(in) != PadDir::None;
}

// The nearest control the way the pad points: one in the same row (or column) before one
// beside it, a sideways step weighing three times a straight one; -1 when there is none.
int neighbour(const FocusLayer& l, int from, PadDir d) {
  const Box& here = l.targets[static_cast<std::size_t>(from)].box;
  const TouchPoint c = middle(here);
  const bool across = d == PadDir::Left || d == PadDir::Right;
  const double dx = d == PadDir::Left ? -1 : d == PadDir::Right ? 1 : 0;
  const double dy = d == PadDir::Up ? -1 : d == PadDir::Down ? 1 : 0;
  int best = -1;
  double best_score = 0;
  for (std::size_t i = 0; i < l.targets.size(); ++i) {
    if (static_cast<int>(i) == from) continue;
    const Box& b = l.targets[i].box;
    const TouchPoint t = middle(b);
    const double along = (t.x - c.x) * dx + (t.y - c.y) * dy;
    if (along < 1) continue;
    const double aside = std::fabs(across ? t.y - c.y : t.x - c.x);
    const bool in_line = across ? b.top <= here.bottom && here.top <= b.bottom : b.left <= here.right && here.left <= b.right;
    // In line, the nearest wins, and of two as near the one straighter ahead.
    const double score = along + (in_line ? aside / 100 : 3 * aside);
    if (best < 0 || score < best_score) {
      best = static_cast<int>(i);
      best_score = score;
    }
  }
  return best;
}

void drag_to(InputState& in, PadFocus& f) {
  in.x = f.drag.x;
  in.y = f.drag.y;
  in.held = true;
}

void menus(InputState& in, PadFocus& f, const FocusLayer& l) {
  const int count = static_cast<int>(l.targets.size());
  if (count == 0) {
    const bool button = in.pad_hit(Pad::A) || in.pad_hit(Pad::B) || in.pad_hit(Pad::X) || in.pad_hit(Pad::Y) ||
                        in.pad_hit(Pad::Start);
    if (l.anywhere && button) tap_at(in, {kScreenWidth / 2.0, kScreenHeight / 2.0});
    return;
  }
  if (f.index >= count) f.index = count - 1;
  bool touched = false;
  const PadDir d = f.repeat.step(in);
  const FocusTarget& here = l.targets[static_cast<std::size_t>(f.index)];
  const bool sideways = d == PadDir::Left || d == PadDir::Right;
  if (here.drag_step > 0 && (sideways || (f.dragging && f.repeat.held_dir() != PadDir::None))) {
    // A slider: left and right drag its knob, and letting go ends the drag where it is.
    if (sideways) {
      const double step = d == PadDir::Left ? -here.drag_step : here.drag_step;
      if (!f.dragging) {
        f.dragging = true;
        f.drag = here.at;
        in.pressed = true;
      }
      f.drag.x = std::fmin(std::fmax(f.drag.x + step, here.box.left + 1), here.box.right - 1);
    }
    drag_to(in, f);
    return;
  }
  if (f.dragging) {
    drag_to(in, f);
    in.held = false;
    in.released = true;
    f.dragging = false;
    return;
  }
  if (d != PadDir::None) {
    const int next = neighbour(l, f.index, d);
    if (next >= 0) f.index = next;
    else if (d == PadDir::Up && l.beyond_up) touched = (tap_at(in, *l.beyond_up), true);
    else if (d == PadDir::Down && l.beyond_down) touched = (tap_at(in, *l.beyond_down), true);
  }
  const FocusTarget& t = l.targets[static_cast<std::size_t>(f.index)];
  if (!touched && in.pad_hit(Pad::A)) touched = (tap_at(in, t.at), true);
  if (!touched && in.pad_hit(Pad::B) && l.back) touched = (tap_at(in, *l.back), true);
  if (!touched && in.pad_hit(Pad::LeftShoulder) && l.previous) touched = (tap_at(in, *l.previous), true);
  if (!touched && in.pad_hit(Pad::RightShoulder) && l.next) touched = (tap_at(in, *l.next), true);
  // Otherwise the pointer rests on the focus, which shows its hover look.
  if (!touched && !in.held) {
    in.x = t.at.x;
    in.y = t.at.y;
  }
}

void filter(Game& game, InputState& in) {
  PadFocus& f = game.state<PadFocus>();
  // A touch, a click or a moved mouse hands over to the pointer.
  const InputState& device = game.device_input();
  if (f.seen_pointer && (device.pressed || device.x != f.pointer_x || device.y != f.pointer_y)) {
    f.shown = false;
    f.dragging = false;
  }
  f.seen_pointer = true;
  f.pointer_x = device.x;
  f.pointer_y = device.y;

  const FocusLayer l = focus_layer(game);
  if (game.screen() != f.screen) {
    f.screen = game.screen();
    f.beneath.clear();
    f.layer.clear();
  }
  if (l.name != f.layer) {
    // A pop-up opened or closed: the layer beneath finds its focus again.
    if (!f.layer.empty()) f.beneath[f.layer] = f.index;
    auto it = f.beneath.find(l.name);
    f.index = it != f.beneath.end() ? it->second : l.first;
    f.layer = l.name;
    f.dragging = false;
  }
  if (pad_used(in)) f.shown = true;
  if (!f.shown) {
    f.repeat.step(in);  // a direction held while the pointer leads does not step later
    return;
  }
  if (l.battle) {
    if (std::optional<TouchPoint> p = pad_battle(game, in, f.battle)) tap_at(in, *p);
    return;
  }
  menus(in, f, l);
}

// The ring: a rounded frame of warm amber over a dark outline, with a soft glow, that
// breathes a little outward and back so it reads as the pad's and never as a chosen
// tile's highlight. Painting only: the C library's sine is fine here.
void draw_ring(Canvas& c, const Box& b, long frame) {
  const double breath = 0.5 + 0.5 * std::sin(static_cast<double>(frame) * 0.12);
  const double out = 4 + 2 * breath;
  const double x1 = b.left - out, y1 = b.top - out, x2 = b.right + out, y2 = b.bottom + out;
  const double r = std::fmin(8.0, std::fmin((x2 - x1) / 2, (y2 - y1) / 2));
  std::vector<TouchPoint> path;
  const TouchPoint centres[4] = {{x2 - r, y1 + r}, {x2 - r, y2 - r}, {x1 + r, y2 - r}, {x1 + r, y1 + r}};
  for (int corner = 0; corner < 4; ++corner)
    for (int k = 0; k <= 4; ++k) {
      const double a = (-90.0 + 90.0 * corner + 22.5 * k) * 3.14159265358979 / 180.0;
      path.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
    }
  auto stroke = [&](Color col, double width, double alpha) {
    c.set_color(col);
    c.set_alpha(alpha);
    for (std::size_t i = 0; i < path.size(); ++i) {
      const TouchPoint& p = path[i];
      const TouchPoint& q = path[(i + 1) % path.size()];
      c.line(p.x, p.y, q.x, q.y, width);
      c.circle(p.x, p.y, width / 2);
    }
  };
  c.set_blend(Blend::Add);
  stroke(Color{255, 170, 40}, 12, 0.10 + 0.08 * breath);
  c.set_blend(Blend::Normal);
  stroke(Color{36, 20, 4}, 7, 0.85);
  stroke(Color{255, 172, 28}, 4, 1);
  stroke(Color{255, 236, 160}, 1.2, 0.9);
  c.set_alpha(1);
  c.set_color(c_white);
}

void overlay(Game& game) {
  PadFocus& f = game.state<PadFocus>();
  if (!f.shown) return;
  const FocusLayer l = focus_layer(game);
  // Drawn where the focus stands for the layer on the screen now; a layer that opened in
  // this very frame shows its ring from the next.
  if (l.name != f.layer || f.index < 0 || f.index >= static_cast<int>(l.targets.size())) return;
  draw_ring(game.canvas(), l.targets[static_cast<std::size_t>(f.index)].box, game.frame_count());
}

}  // namespace

FocusLayer focus_layer(Game& game) {
  FocusLayer l;
  const std::string& screen = game.screen();
  l.name = screen;
  // A pop-up takes the pad from the screen beneath it.
  if (auto* p = game.first<pause>()) {
    l.name += "/pause";
    pause_layer(game, *p, l);
  } else if (game.exists<keyboard>()) {
    l.name += "/keyboard";
    keyboard_layer(game, l);
  } else if (auto* s = game.first<weapon_selector>()) {
    l.name += "/selector";
    selector_layer(*s, l);
  } else if (auto* m = game.first<message_exit>()) {
    l.name += "/exit";
    exit_layer(*m, l);
  } else if (auto* fb = game.first<fullbuy>()) {
    l.name += "/store_page";
    fullbuy_layer(*fb, l);
  } else if (screen == "menu") {
    menu_layer(game, l);
  } else if (screen == "online") {
    menu_layer(game, l);
    if (auto* b = game.first<but_room_back>()) {
      const Box at = b->bbox();
      l.back = middle(Box{b->xn, at.top, b->xn + (at.right - at.left), at.bottom});
    }
  } else if (screen == "room_settings") {
    settings_layer(game, l);
  } else if (screen == "room_setup" || screen == "room_keyboard") {
    setup_layer(game, l);
  } else if (screen == "room_game" || screen == "room_paused") {
    l.battle = true;
  } else if (screen == "scores") {
    scores_layer(game, l);
  } else if (screen == "store") {
    store_layer(game, l);
  } else if (screen == "title" || screen == "credit") {
    l.anywhere = true;
  }
  return l;
}

void install_pad_focus(Game& game) {
  game.add_input_filter(filter);
  game.add_overlay(overlay);
}

std::optional<FocusTarget> pad_focus(Game& game) {
  PadFocus& f = game.state<PadFocus>();
  if (!f.shown) return std::nullopt;
  const FocusLayer l = focus_layer(game);
  if (l.name != f.layer || f.index < 0 || f.index >= static_cast<int>(l.targets.size())) return std::nullopt;
  return l.targets[static_cast<std::size_t>(f.index)];
}

}  // namespace korv
