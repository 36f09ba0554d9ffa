/*
 * Lets the player make or join an online room and shows what the link is doing. One online_room
 * object holds the mode, and its choose() swaps the buttons and keyboard to match. The buttons act
 * through that object and the OnlineLink; each frame on_step turns typed letters or a refusal into
 * the next mode, and on_draw paints from the mode, the link's state and the last outcome. The link
 * and the outcome sit in the game's shared OnlinePlay state, and the link may be null.
 */
#include "frontend/online.h"

#include "frontend/backdrop.h"
#include "frontend/front_text.h"
#include "frontend/keyboard.h"
#include "frontend/remembered.h"
#include "frontend/setup.h"
#include "runtime/assets.h"
#include "runtime/audio.h"
#include "runtime/canvas.h"
#include "runtime/input.h"

namespace korv {

namespace {

// I, O, 0 and 1 are left out, so typing one of them adds nothing to the code.
constexpr const char* kCodeLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kCodeLength = 5;

OnlineLink* link_of(Game& game) { return online_play(game).link; }

// Spaces are trimmed before the empty test, so a name of nothing but spaces also becomes "Player".
OnlineSeat seat_of(Game& game) {
  const SetupChoices s = setup_choices(game);
  OnlineSeat me;
  me.name = s.name;
  while (!me.name.empty() && me.name.back() == ' ') me.name.pop_back();
  while (!me.name.empty() && me.name.front() == ' ') me.name.erase(me.name.begin());
  if (me.name.empty()) me.name = "Player";
  me.colour = s.colour;
  return me;
}

// The buttons of a mode go and come.
template <class K>
void remove_all(Game& game) {
  // A button's action can get here with that button among those destroyed, and
  // menu_button::on_step goes on using its fields after action() returns, so the object must
  // outlive destroy().
  for (K* k : game.all<K>()) k->destroy();
}

}  // namespace

// Works letter by letter and stops adding at five: "ab-1o2cdef" gives "AB2CD", with the dash, 1
// and O dropped and the last two letters past the limit.
std::string room_code_typed(const std::string& typed) {
  std::string out;
  for (char ch : typed) {
    const char up = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    if (std::string(kCodeLetters).find(up) != std::string::npos && out.size() < kCodeLength) out += up;
  }
  return out;
}

// From the right: sliding in from the left it would pass under "Single Player", and take its taps.
void but_online::on_create() { setup("spr_but_online", "Online", kOnlineButtonX, -300, 2); }
void but_online::action() { game().goto_screen("online"); }

// Starts at 250 - 640 = -390, off the left edge. choose() makes the buttons anew, so the slide-in
// plays again at each change of mode.
void but_room_create::on_create() { setup("spr_but_room_create", "Create room", kMenuButtonX, 640, 0); }
// The room is asked for before the mode changes. Without a link the mode still changes, and
// on_draw then says "No room".
void but_room_create::action() {
  Game& g = game();
  if (OnlineLink* l = link_of(g)) {
    const SetupChoices s = setup_choices(g);
    l->create_room(seat_of(g), s.rounds, s.wind);
  }
  if (auto* r = g.first<online_room>()) r->choose(online_room::Mode::Room);
}

void but_room_join::on_create() { setup("spr_but_room_join", "Join room", kMenuButtonX, 1280, 5); }
// Nothing is sent yet: on_step calls join_room once five letters are in.
void but_room_join::action() {
  if (auto* r = game().first<online_room>()) r->choose(online_room::Mode::Join);
}

void but_room_back::on_create() { setup("spr_but_back", "Back", kMenuButtonX, 1280, 10); }
// The outcome is cleared so that the choice shows its hint again instead of the last match. From
// Choose there is no step left to undo, so it leaves for the menu.
void but_room_back::action() {
  Game& g = game();
  auto* r = g.first<online_room>();
  if (OnlineLink* l = link_of(g)) l->cancel();
  online_play(g).outcome = {};
  if (r && r->mode != online_room::Mode::Choose) r->choose(online_room::Mode::Choose);
  else g.goto_screen("menu");
}

void online_room::on_create() {
  depth = 0;
  // A link already busy (the command line made or joined a room) shows its room; after a
  // match, the choice again, under how the match ended.
  OnlineLink* l = link_of(game());
  // Refused counts as busy too: Room is chosen here, and the first on_step turns it into Join with
  // the reason shown.
  const bool busy = l && !online_play(game()).outcome.played && l->state() != OnlineLink::State::Idle &&
                    l->state() != OnlineLink::State::Failed;
  choose(busy ? Mode::Room : Mode::Choose);
}

// Clears the buttons of all modes first, whichever was showing, so no button is ever doubled.
void online_room::choose(Mode m) {
  Game& g = game();
  mode = m;
  remove_all<but_room_create>(g);
  remove_all<but_room_join>(g);
  remove_all<but_room_back>(g);
  if (auto* k = g.first<keyboard>()) k->close();
  if (m == Mode::Choose) {
    g.create<but_room_create>(0, kMenuButtonY[0]);
    g.create<but_room_join>(0, kMenuButtonY[1]);
  }
  if (m == Mode::Join) {
    // After a refusal the wrong code's five letters may still be here, and the next on_step would
    // send them again.
    g.keyboard_string.clear();
    typed.clear();
    g.create<keyboard>(0, kScreenHeight);
  }
  // The way back sits in the menu's last row, over the keyboard's top when it is up.
  g.create<but_room_back>(0, m == Mode::Join ? 20 : kMenuButtonY[3]);
}

void online_room::on_step() {
  Game& g = game();
  OnlineLink* l = link_of(g);
  if (mode == Mode::Join) {
    typed = room_code_typed(g.keyboard_string);
    // Written back so that dropped characters do not linger unseen in the string: after "ab0" it
    // holds "AB", just what the boxes show.
    g.keyboard_string = typed;
    // Five letters: the code is sent; the keyboard closed before that goes back.
    if (static_cast<int>(typed.size()) == kCodeLength) {
      // The link must have left Refused by the next step, or the Room test below brings the typing
      // back.
      if (l) l->join_room(seat_of(g), typed);
      choose(Mode::Room);
      audio().play("ui_beep");
    } else if (!g.exists<keyboard>()) {
      choose(Mode::Choose);
    }
    return;
  }
  // A wrong code: back to typing, the server's word shown.
  if (mode == Mode::Room && l && l->state() == OnlineLink::State::Refused) choose(Mode::Join);
}

void online_room::on_draw() {
  Game& g = game();
  Canvas& c = canvas();
  OnlineLink* l = link_of(g);
  const OnlineOutcome& out = online_play(g).outcome;
  c.set_halign(HAlign::Center);
  c.set_valign(VAlign::Middle);
  // While typing, the back button at 20 and the card from 70 down take the heading's place.
  if (mode != Mode::Join) {
    c.set_font(assets().font("fnt_title"));
    c.set_color(c_black);
    c.set_alpha(0.5);
    c.text(400 - 4, 80 + 6, "ONLINE");
    c.set_alpha(1);
    c.set_color(c_silver);
    c.text(400, 80, "ONLINE");
  }
  auto line = [&](double at, const std::string& s) { draw_front_text(*this, 400, at, s); };
  auto small = [&](double at, const std::string& s, Color col) {
    c.set_font(assets().font("fntSmall"));
    c.set_color(col);
    c.text(400, at, s);
    c.set_font(assets().font("create"));
  };
  auto card = [&](double y1, double y2) {
    c.set_alpha(0.85);
    c.set_color(Color{236, 226, 200});
    c.rect(150, y1, 650, y2);
    c.set_alpha(1);
    c.set_color(Color{80, 72, 62});
    c.rect(150, y1, 650, y2, true);
  };
  // A missing link is drawn as Failed. Waiting can therefore only come from a real link, and
  // l->code() needs no null test.
  const OnlineLink::State st = l ? l->state() : OnlineLink::State::Failed;
  if (mode == Mode::Join) {
    card(70, 230);
    line(100, "Type the room's code");
    // Five boxes, the letters typed so far in them.
    for (int i = 0; i < kCodeLength; ++i) {
      // Boxes 52 wide, 62 apart, run from 250 to 550, centred on 400.
      const double bx = 250 + i * 62;
      c.set_color(c_white);
      c.rect(bx, 130, bx + 52, 190);
      c.set_color(Color{80, 72, 62});
      c.rect(bx, 130, bx + 52, 190, true);
      if (i < static_cast<int>(typed.size())) {
        c.set_font(assets().font("fnt_code"));
        c.set_color(Color{80, 72, 62});
        c.text(bx + 26, 160, std::string(1, typed[static_cast<std::size_t>(i)]));
      }
    }
    const std::string why = l && st == OnlineLink::State::Refused ? l->problem() : "";
    small(212, why.empty() ? "Letters and digits, as your friend's screen shows them" : why,
          why.empty() ? Color{80, 72, 62} : Color{170, 30, 20});
    c.set_halign(HAlign::Left);
    c.set_valign(VAlign::Top);
    return;
  }
  if (mode == Mode::Choose) {
    if (out.played) {
      // Fits between the join button, which ends at 240 + 60 = 300, and the back button at 384.
      card(312, 372);
      // winner counts from 1, while names and you count from 0. With winner 2, you 1 and rounds 2
      // and 3, a right side named Bob reads "Bob (you) won  2 : 3", the left side's rounds first.
      std::string head = out.result ? (out.winner == 0 ? "A draw"
                                       : out.names[out.winner - 1] + (out.winner - 1 == out.you ? " (you) won" : " won"))
                                    : "The match did not finish";
      if (out.result) head += "  " + std::to_string(out.rounds[0]) + " : " + std::to_string(out.rounds[1]);
      small(330, head, Color{80, 72, 62});
      small(354, out.reason.empty() ? out.names[0] + " against " + out.names[1] : out.reason, Color{80, 72, 62});
    } else {
      small(330, "Play a friend on another device: one makes a room,", Color{236, 226, 200});
      small(352, "the other joins it with the room's code.", Color{236, 226, 200});
    }
    small(460, l ? "Server: " + l->server() : "No online play on this device", Color{200, 190, 170});
    c.set_halign(HAlign::Left);
    c.set_valign(VAlign::Top);
    return;
  }
  // A room: being made, waiting with its code, joining, starting, or failed.
  card(150, 360);
  // Idle reads as connecting, for the link may not have moved on yet. Refused lasts here only
  // until on_step returns to the typing.
  switch (st) {
    case OnlineLink::State::Idle:
    case OnlineLink::State::Connecting: line(250, "Connecting\xE2\x80\xA6"); break;
    case OnlineLink::State::Joining: line(250, "Joining the room\xE2\x80\xA6"); break;
    case OnlineLink::State::Starting: line(250, "Starting the match\xE2\x80\xA6"); break;
    case OnlineLink::State::Waiting:
      line(180, "Your room's code");
      c.set_font(assets().font("fnt_code"));
      c.set_color(Color{52, 112, 168});
      c.text(400, 250, l->code());
      small(320, "Waiting for a player to join\xE2\x80\xA6", Color{80, 72, 62});
      break;
    case OnlineLink::State::Refused:
    case OnlineLink::State::Failed:
      line(220, "No room");
      small(280, l ? l->problem() : "", Color{170, 30, 20});
      break;
  }
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
  c.set_font(assets().font("create"));
}

// No buttons are made here: online_room creates them through choose().
void build_online(Game& game) {
  game.create<background>(0, 0);
  game.create<online_room>(0, 0);
  game.create<control>(0, 0);
}

}  // namespace korv
