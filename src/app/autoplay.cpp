#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "battle/tank_body.h"
#include "battle/turn.h"
#include "between_rounds/autoplay.h"
#include "between_rounds/layout.h"
#include "between_rounds/store.h"
#include "frontend/menu.h"
#include "frontend/settings.h"
#include "frontend/setup.h"
#include "frontend/setup_opponent.h"
#include "player/controls.h"
#include "player/pause.h"
#include "player/selector.h"

namespace korv::app {

namespace {
constexpr int kThinkFrames = 30;  // a pause before each turn and on each screen, as a person looks
constexpr int kActionFrames = 20;
constexpr int kAimFrames =
    900;  // the longest a shot's setting-up may take  // between two presses on a screen between battles
// Middles of the setup's three level tiles (Easy, Mediu, Hard), on the row at y 327.
constexpr double kSetupLevelX[3] = {389, 473, 557};
}  // namespace

AutoplayInput::AutoplayInput(InputSource& inner, std::uint64_t seed, AutoplayMatch match)
    : inner_(inner), rng_(seed ^ 0x5eedu), match_(match) {}

void AutoplayInput::attach(Game& game) {
  game_ = &game;
  if (match_.person_opponent) opponent_preset(game) = OpponentPreset{Opponent::person, true};
}

template <class K>
AutoplayInput::Touch AutoplayInput::tap_on() const {
  K* k = game_->first<K>();
  if (!k) return {};
  Box b = k->bbox();
  return {Touch::Kind::Tap, (b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

void AutoplayInput::poll(InputState& s, long frame) {
  inner_.poll(s, frame);
  if (!game_) return;
  if (game_->screen() != screen_) {
    screen_ = game_->screen();
    screen_frames_ = 0;
    phase_ = Phase::Wait;
    wait_ = kThinkFrames;
    bought_ = false;
  }
  // A person paused the battle (the back key or the "Menu" button): hands off, so the
  // device's own touch works the panel.
  if (game_->exists<pause>()) {
    held_ = false;
    return;
  }
  ++screen_frames_;
  if (screen_ == "room_game") start_match();
  Touch t = screen_ == "room_game" ? battle_step() : between_step();
  // The touch as a person's would arrive: a tap goes down and up inside the frame.
  s.pressed = s.released = false;
  switch (t.kind) {
    case Touch::Kind::None:
      if (held_) s.released = true;
      s.held = held_ = false;
      break;
    case Touch::Kind::Tap:
      s.x = t.x;
      s.y = t.y;
      s.pressed = s.released = true;
      s.held = held_ = false;
      break;
    case Touch::Kind::Hold:
      s.x = t.x;
      s.y = t.y;
      s.pressed = !held_;
      s.held = held_ = true;
      break;
    case Touch::Kind::Release:
      s.x = t.x;
      s.y = t.y;
      s.released = held_;
      s.held = held_ = false;
      break;
  }
}

void AutoplayInput::start_match() {
  if (match_started_) return;
  match_started_ = true;
  if (match_.online) return;  // the match was set up as the devices share it
  // A battle opened straight away (--screen room_game) makes its own match, and the setup
  // offers only some round counts: what the setup could not say is given here.
  Globals& g = globals(*game_);
  g.dif = match_.difficulty;
  g.wind = match_.wind;
  if (auto* c = game_->find_as<cannoncontroller>(g.creator)) c->turn_maxround = match_.rounds;
}

AutoplayInput::Touch AutoplayInput::battle_step() {
  Game& game = *game_;
  Globals& g = globals(game);
  // The person at the controls now: the player, or either person in a match of two.
  tank_body* me = controlled_body(game);
  if (controls_side(game) != side_) {
    side_ = controls_side(game);
    phase_ = Phase::Wait;
    wait_ = kThinkFrames;
  }
  const PersonControls aim = person_controls(g, side_);
  const bool my_turn = me && turn_of(game, me->side) && ready(game);
  switch (phase_) {
    case Phase::Wait:
    case Phase::Fired:
      if (!my_turn) {
        phase_ = Phase::Wait;
        wait_ = kThinkFrames;
        return {};
      }
      // Still our turn after the fire button: the press went amiss; think again.
      if (phase_ == Phase::Fired) phase_ = Phase::Wait;
      if (--wait_ > 0) return {};
      plan_ = plan_shot(game, rng_);
      phase_ = Phase::Weapon;
      aim_frames_ = 0;
      return {};
    default:
      break;
  }
  // Setting up a shot takes a few dozen frames; should a control not answer, the shell
  // goes with whatever stands, so the turn never sticks.
  if (++aim_frames_ > kAimFrames && phase_ != Phase::Fire) {
    phase_ = Phase::Fire;
    if (weapon_selector* sel = game.first<weapon_selector>()) return {Touch::Kind::Tap, sel->x - 20, sel->y - 20};
  }
  switch (phase_) {
    case Phase::Wait:
    case Phase::Fired:
      return {};
    case Phase::Weapon: {
      if (me && me->weapon == plan_.weapon && !game.exists<weapon_selector>()) {
        phase_ = Phase::Power;
        return {};
      }
      weapon_selector* sel = game.first<weapon_selector>();
      if (!sel) return tap_on<select>();
      int index = -1;
      for (int i = 0; i < sel->count(); ++i)
        if (sel->available[static_cast<std::size_t>(i)] == plan_.weapon) index = i;
      if (index < 0) {
        // Not on offer after all: close the list and keep the weapon in hand.
        plan_.weapon = me ? me->weapon : "ss";
        return {Touch::Kind::Tap, sel->x - 20, sel->y - 20};
      }
      if (index < sel->scroll) return {Touch::Kind::Tap, sel->x + 350, sel->y + 30};
      if (index >= sel->scroll + sel->rows()) return {Touch::Kind::Tap, sel->x + 350, sel->y + 186};
      const double row_y = sel->y + weapon_selector::kRowHeight * (index - sel->scroll + 0.5);
      return {Touch::Kind::Tap, sel->x + 160, row_y};
    }
    case Phase::Power: {
      if (std::lround(aim.charge * 12) == plan_.power) {
        phase_ = Phase::Angle;
        return {};
      }
      if (!game.exists<power>()) return tap_on<sliderspeed>();
      phase_ = Phase::PowerSet;
      return {Touch::Kind::Hold, 400 + plan_.power * 2.4, 380};
    }
    case Phase::PowerSet:
      phase_ = Phase::Power;
      return {Touch::Kind::Release, 400 + plan_.power * 2.4, 380};
    case Phase::Angle: {
      int now = static_cast<int>(std::lround(aim.angle)) % 360;
      if (now == plan_.angle) {
        phase_ = Phase::Fire;
        return {};
      }
      int up = ((plan_.angle - now) % 360 + 360) % 360;
      return up <= 180 ? tap_on<up_angle>() : tap_on<down_angle>();
    }
    case Phase::Fire:
      if (!my_turn) {
        phase_ = Phase::Wait;
        return {};
      }
      phase_ = Phase::Fired;
      wait_ = kThinkFrames;
      return tap_on<buttom_fire>();
  }
  return {};
}

AutoplayInput::Touch AutoplayInput::between_step() {
  Game& game = *game_;
  // A moment on each screen, as a person reads it, then one action every little while
  // until the screen changes: a press the screen was not ready for is simply made again.
  if (screen_frames_ < kThinkFrames || (screen_frames_ - kThinkFrames) % kActionFrames != 0) return {};
  if (screen_ == "menu") {
    if (match_.online) return {};
    if (match_started_) {
      game.end_application();  // the match is over
      return {};
    }
    return tap_on<but_singleplayer>();
  }
  if (screen_ == "room_setup") return setup_step();
  if (screen_ == "scores") {
    PressPoint p = scores_continue_point();
    return {Touch::Kind::Tap, p.x, p.y};
  }
  if (screen_ == "store") return store_step();
  // The title and the credits give way to a touch; the settings to their accept button.
  if (screen_ == "title" || screen_ == "credit") return {Touch::Kind::Tap, kScreenWidth / 2.0, kScreenHeight / 2.0};
  if (screen_ == "room_settings") {
    if (setting_accept* a = game.first<setting_accept>()) return {Touch::Kind::Tap, a->x + 87, a->y + 25};
  }
  return {};
}

AutoplayInput::Touch AutoplayInput::setup_step() {
  Game& game = *game_;
  Globals& g = globals(game);
  // One choice a step, each a press on its tile, until the page shows autoplay's match. The
  // second player's card, once opened, is left as it comes.
  if (game.exists<player2_card>())
    return {Touch::Kind::Tap, player2_layout::kOkX + player2_layout::kOkW / 2, player2_layout::kOkY + player2_layout::kOkH / 2};
  const Opponent want = match_.person_opponent ? Opponent::person : Opponent::computer;
  if (opponent_select* o = game.first<opponent_select>(); o && o->opponent != want) {
    const OpponentTile& t = kOpponentTiles[want == Opponent::person ? 1 : 0];
    return {Touch::Kind::Tap, (t.left + t.right) / 2, (kOpponentTop + kOpponentBottom) / 2};
  }
  if (round_select* r = game.first<round_select>()) {
    for (const RoundChoice& c : kRoundChoices)
      if (c.rounds == match_.rounds && r->gameround != c.rounds) return {Touch::Kind::Tap, (c.left + c.right) / 2, 208};
  }
  if (computer_chosen(game) && g.dif != match_.difficulty)
    return {Touch::Kind::Tap, kSetupLevelX[std::clamp(match_.difficulty, 0, 2)], 327};
  if (g.wind != match_.wind) return tap_on<gamewind>();
  if (newgame_accept* a = game.first<newgame_accept>()) return {Touch::Kind::Tap, a->x + 87, a->y + 25};
  return {};
}

AutoplayInput::Touch AutoplayInput::store_step() {
  Game& game = *game_;
  // The store-page panel of the first visit: its close key, never its link.
  if (fullbuy* panel = game.first<fullbuy>()) return {Touch::Kind::Tap, panel->x + 94, panel->y + 103};
  // The hand-over to the second person: their start key.
  if (store_handover* h = game.first<store_handover>())
    return {Touch::Kind::Tap, h->x + layout::kHandoverKeyX + layout::kHandoverKeyW / 2.0,
            h->y + layout::kHandoverKeyY + layout::kHandoverKeyH / 2.0};
  // Each person shops once: the player, then a second person after the hand-over.
  const int buyer = globals(game).buyer_side;
  if (match_.online) return shop_by_touch(buyer);
  if (!bought_ || bought_for_ != buyer) {
    bought_ = true;
    bought_for_ = buyer;
    autoplay_buy(game, match_.buy_spread ? BuyRule::spread : BuyRule::varied);
    return {};
  }
  PressPoint p = store_battle_point();
  return {Touch::Kind::Tap, p.x, p.y};
}

AutoplayInput::Touch AutoplayInput::shop_by_touch(int buyer) {
  Game& game = *game_;
  auto* account = game.find_as<cannoncontroller>(globals(game).buyer);
  const double money = account ? account->money_of(buyer) : 0;
  if (!bought_ || bought_for_ != buyer) {
    bought_ = true;
    bought_for_ = buyer;
    to_buy_ = shopping_list(game, match_.buy_spread ? BuyRule::spread : BuyRule::varied);
    std::reverse(to_buy_.begin(), to_buy_.end());  // taken from the back
    tries_ = 0;
  } else if (!to_buy_.empty() && money < money_before_) {
    to_buy_.pop_back();  // the last tap bought it
    tries_ = 0;
  } else if (!to_buy_.empty() && tries_ >= 3) {
    to_buy_.pop_back();  // a key that does not answer is given up
    tries_ = 0;
  }
  money_before_ = money;
  if (to_buy_.empty()) {
    PressPoint p = store_battle_point();
    return {Touch::Kind::Tap, p.x, p.y};
  }
  // The weapon's key when its page shows, else the tab of its page.
  const std::string& id = to_buy_.back();
  for (store_button* b : game.all<store_button>())
    if (b->id == id) {
      ++tries_;
      Box box = b->bbox();
      return {Touch::Kind::Tap, (box.left + box.right) / 2, (box.top + box.bottom) / 2};
    }
  const auto& ids = globals(game).weapons;
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at == ids.end()) {
    to_buy_.pop_back();
    return {};
  }
  ++tries_;
  PressPoint p = store_tab_point(static_cast<int>(at - ids.begin()) / layout::kStoreRows + 1);
  return {Touch::Kind::Tap, p.x, p.y};
}

}  // namespace korv::app
