/*
 * Builds the shopping screen and runs it. A page controller creates a price, a button and a stock
 * object for each row; changing page destroys them and builds new ones at the same origin. Rows
 * and panels share two globals: the buyer, an instance id looked up at each use, and `buyer_side`,
 * which picks whose name and money are read. Row and battle-button presses go through one test, so
 * that open panels shield what lies beneath. With two people shopping, the battle button first
 * switches sides and raises the hand-over; its next use leaves for the battle.
 */
#include "between_rounds/store.h"

#include <cmath>

#include "ai/enemy_per.h"
#include "arsenal/registry.h"
#include "battle/cannoncontroller.h"
#include "battle/globals.h"
#include "between_rounds/buy.h"
#include "between_rounds/front_text.h"
#include "between_rounds/layout.h"
#include "frontend/config.h"
#include "runtime/assets.h"
#include "runtime/canvas.h"
#include "runtime/input.h"
#include "runtime/services.h"

namespace korv {

namespace {

constexpr Color kStoreText{215, 180, 134};
constexpr Color kNameText{80, 72, 62};  // the weapon names, dark on the board's parchment
constexpr double kStoreNameRoom = 96;   // the player's name, left of the panel's helmet

// Remembers, for the whole run, that the store-page panel has been offered.
struct StoreVisits {
  bool offered_page = false;
};

// In the store's own lettering; fitted into `max_w` px when that is above 0.
void store_text(Instance& self, double x, double y, const std::string& s, double max_w = 0) {
  Canvas& c = self.canvas();
  c.set_font(self.assets().font("fnt_store"));
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
  c.set_color(kStoreText);
  c.set_alpha(1);
  const Canvas::Fit f = max_w > 0 ? c.fit(s, max_w) : Canvas::Fit{s, 1};
  if (f.xscale == 1) c.text(x, y, f.text);
  else c.text_transformed(x, y, f.text, f.xscale, 1, 0);
}

// The buyer is held as an id rather than a pointer, and is noone while a page builds its rows, so
// callers test the result before using it.
cannoncontroller* buyer_of(const Instance& self) {
  return self.game().find_as<cannoncontroller>(globals(self).buyer);
}

// Rounds to the nearest whole number, halves away from zero: 149.5 reads 150. Only the text is
// rounded; comparing and buying use the exact price.
std::string price_text(double p) {
  return std::to_string(std::lround(p));
}

// The hand-over blocks a press wherever it lands, while the store-page panel blocks only the area
// it covers.
bool press_reaches(const Instance& self) {
  const InputState& in = self.input();
  if (!in.pressed || !self.point_in(in.x, in.y)) return false;
  if (self.game().exists<store_handover>()) return false;
  auto* panel = self.game().first<fullbuy>();
  return !(panel && panel->covers(in.x, in.y));
}

int buyer_side(const Instance& self) { return globals(self).buyer_side; }

}  // namespace

void build_store(Game& game) {
  // Opened on its own (the command line's --screen), the store starts a match to serve.
  // Both sides have a battle's starting money to spend.
  if (!game.exists<cannoncontroller>()) {
    auto* cc = open_match_here(game, 11, 11);
    cc->money = cc->money2 = 1200;
  }
  match_controller(game)->announce();
  globals(game).buyer_side = 0;  // the player shops first
  // The computer's stock must be there to hear the screen start and go shopping, also
  // when it has not fired a shot yet this match.
  if (!person_opponent(game)) enemy_record(game);
  game.create<store_control>(0, 0);
  game.create<store_player>(layout::kStorePlayerX, layout::kStorePlayerY);
  game.create<battle>(layout::kBattleX, layout::kBattleY);
  // The panel is offered once a run, and only by a build that knows the game's page.
  auto& visits = game.state<StoreVisits>();
  if (!visits.offered_page && !config::addresses(game).store_page.empty()) {
    visits.offered_page = true;
    game.create<fullbuy>(layout::kFullbuyX, layout::kFullbuyY);
  }
}

// --- store controller and pages ---

void store_control::on_create() {
  // The registry comes first, because the page reads the weapon list and looks up prices as it is
  // created.
  initweapons(game());
  build_store_page(game(), 1, 0, 0);
}

// Gives 0 when no page is up, which matches no tab, so a press on any tab then builds its page.
int store_control::shown_page() const {
  auto* p = game().first<store_controller>();
  return p ? p->page() : 0;
}

void store_control::on_step() {
  const InputState& in = input();
  if (!in.pressed || !(in.x < layout::kStoreTabRight) || game().exists<store_handover>()) return;
  for (int n = 1; n <= 4; ++n) {
    const layout::TabSpan& t = layout::kStoreTabs[n - 1];
    // Both bounds are exclusive: a press exactly on a tab's top or bottom edge does not count for
    // that tab.
    if (!(t.top < in.y && in.y < t.bottom)) continue;
    if (!audio().is_playing("ui_beep")) audio().play("ui_beep");
    // Pressing the tab of the page already shown beeps but keeps its rows, sparing a needless
    // rebuild.
    if (n == shown_page()) return;
    show_page(n);
    return;
  }
}

void store_control::show_page(int n) {
  // The old page and its rows must go before the new ones are built, or two sets would draw and
  // take presses in the same places. Destroying by the base type covers whichever numbered page is
  // up.
  game().destroy_all<store_controller>();
  game().destroy_all<store_pricelabel>();
  game().destroy_all<store_button>();
  game().destroy_all<store_ammolabel>();
  build_store_page(game(), n, x, y);
}

void build_store_page(Game& game, int n, double x, double y) {
  switch (n) {
    case 1: game.create<store_controller1>(x, y); break;
    case 2: game.create<store_controller2>(x, y); break;
    case 3: game.create<store_controller3>(x, y); break;
    default: game.create<store_controller4>(x, y); break;
  }
}

void store_controller::on_create() {
  depth = 100;  // behind its rows
  Globals& g = globals(*this);
  // Cleared until the rows stand, then set at the end. Without a match controller it stays noone,
  // and the rows show prices but neither buttons nor stock.
  g.buyer = noone;
  for (int k = 0; k < layout::kStoreRows; ++k) {
    // Pages count from 1 and rows from 0: with eight rows a page, page 2 and k = 2 give 8 * 1 + 2
    // = 10, the eleventh weapon.
    std::size_t i = static_cast<std::size_t>(layout::kStoreRows * (page_ - 1) + k);
    // A short weapon list ends the page early, with fewer rows.
    if (i >= g.weapons.size()) break;
    const std::string id = g.weapons[i];
    std::optional<double> price;
    auto row = lookupweapon(game(), id);
    // An id the registry does not know keeps an empty price and shows the id itself as its name,
    // so it is listed but cannot be bought.
    if (row) price = row->price;
    names_.push_back(row ? row->text : id);
    double r = layout::kStoreRowTop + layout::kStoreRowStep * k;
    game().create<store_pricelabel>(x + layout::kStorePriceX, y + r + 12)->price = price;
    // The id and price are filled in after `create` returns, so the button's `on_create` cannot
    // rely on them.
    auto* b = game().create<store_button>(x + layout::kStoreBuyX, y + r);
    b->id = id;
    b->price = price;
    game().create<store_ammolabel>(x + layout::kStoreStockX, y + r + 12)->id = id;
  }
  if (auto* cc = game().first<cannoncontroller>()) g.buyer = cc->id();
}

void store_controller::on_draw() {
  Canvas& c = canvas();
  c.sprite(assets().sprite("spr_store_board"), 0, x, y);
  c.sprite(assets().sprite("spr_store" + std::to_string(page_)), 0, x, y);  // tabs and icons
  const Font* f = assets().font("fntSmall");
  c.set_font(f);
  c.set_halign(HAlign::Left);
  c.set_valign(VAlign::Top);
  c.set_color(kNameText);
  c.set_alpha(1);
  // Text is placed by its top, so half a line is taken off to centre the name 25 px below the
  // row's top: a 20 px line starts at 15.
  double half_line = f ? f->line_height / 2.0 : 0;
  for (std::size_t k = 0; k < names_.size(); ++k)
    c.text(x + layout::kStoreNameX, y + layout::kStoreRowTop + layout::kStoreRowStep * static_cast<double>(k) + 25 - half_line,
           names_[k]);
}

// --- rows ---

void store_pricelabel::on_draw() {
  if (price) store_text(*this, x + 2, y + 2, price_text(*price));
}

void store_button::on_create() {
  set_sprite("button_buy");
  image_speed = 0;
}

void store_button::on_step() {
  // The price is tested first, since it is dereferenced in the call.
  if (price && buyer_of(*this) && press_reaches(*this)) buy(game(), id, 1, *price);
}

const char* store_button::face() const {
  auto* account = buyer_of(*this);
  if (!price || !account) return nullptr;
  // A price equal to the money still counts as affordable: 1200 against 1200 gives "button_buy".
  return *price > account->money_of(buyer_side(*this)) ? "button_notok" : "button_buy";
}

void store_button::on_draw() {
  if (const char* f = face()) canvas().sprite(assets().sprite(f), 0, x, y);
}

void store_ammolabel::on_draw() {
  if (buyer_of(*this)) store_text(*this, x + 2, y + 2, getammo(game(), id).text());
}

// --- panels ---

void store_player::on_create() { set_sprite("spr_store_player"); }

void store_player::on_draw() {
  draw_self();
  canvas().sprite(assets().sprite("spr_store_button2"), 0, layout::kStoreMoneyX, layout::kStoreMoneyY);
  if (auto* account = buyer_of(*this)) {
    // A long name fits between the panel's left edge and the helmet at its right end.
    store_text(*this, 654, 58, account->name_of(buyer_side(*this)), kStoreNameRoom);
    store_text(*this, 654, 108, price_text(account->money_of(buyer_side(*this))));
  }
}

void battle::on_create() {
  set_sprite("spr_store_battle");
  image_speed = 0;
}

void battle::on_step() {
  if (!press_reaches(*this)) return;
  if (serving_first_of_two(game())) {
    audio().play("ui_beep");
    // Switching the side makes `serving_first_of_two` false, so the next press that reaches this
    // button goes to the battle. The second person starts on page 1, whatever page the first one
    // left open.
    globals(*this).buyer_side = 1;
    if (auto* control = game().first<store_control>()) control->show_page(1);
    game().create<store_handover>(layout::kHandoverX, layout::kHandoverY);
    return;
  }
  game().goto_screen("room_game");
  audio().play("ui_beep");
}

void battle::on_draw() { canvas().sprite(sprite, serving_first_of_two(game()) ? 1 : 0, x, y); }

bool serving_first_of_two(Game& game) { return person_opponent(game) && globals(game).buyer_side == 0; }

// --- the hand-over ---

void store_handover::on_create() {
  set_sprite("spr_store_handover");
  // Lower depths draw in front, so this also covers the store-page panel at -100.
  depth = -200;  // over the page, its rows and the side panels
}

void store_handover::on_step() {
  const InputState& in = input();
  const double kx = x + layout::kHandoverKeyX, ky = y + layout::kHandoverKeyY;
  if (in.pressed && in.x >= kx && in.x < kx + layout::kHandoverKeyW && in.y >= ky && in.y < ky + layout::kHandoverKeyH) {
    audio().play("ui_beep");
    destroy();
  }
}

void store_handover::on_draw() {
  Canvas& c = canvas();
  // The store dims behind the panel: it waits for the next person.
  c.set_color(c_black);
  // Black at 0.55 leaves the store 45 percent of its brightness; alpha must return to 1 before the
  // panel itself is drawn.
  c.set_alpha(0.55);
  c.rect(0, 0, kScreenWidth, kScreenHeight);
  c.set_alpha(1);
  c.set_color(c_white);
  draw_self();
  auto* account = game().find_as<cannoncontroller>(globals(*this).buyer);
  if (!account) return;
  const int side = buyer_side(*this);
  const double mid = x + layout::kHandoverW / 2.0;
  c.set_halign(HAlign::Center);
  // The next person's name, large: the device goes over to them.
  c.set_font(assets().font("fntSmall"));
  const double kNameScale = 1.35;
  // The name is drawn enlarged, so the room is divided by the scale before fitting: 270 px on
  // screen is 200 px of unscaled text at 1.35.
  const Canvas::Fit f = c.fit(account->name_of(side), (layout::kHandoverW - 60) / kNameScale);
  // Four black copies, each one pixel off, form an outline; the unshifted copy comes last so that
  // its fill lies on top.
  for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}}) {
    c.set_color(dx == 0 && dy == 0 ? Color{80, 72, 62} : c_black);
    c.text_transformed(mid + dx, y + 22 + dy, f.text, f.xscale * kNameScale, kNameScale, 0);
  }
  c.set_color(c_white);
  front_text(*this, mid, y + 74, "your turn to shop");
  c.set_halign(HAlign::Left);
  front_text(*this, x + 190, y + 120, price_text(account->money_of(side)));
}

void fullbuy::on_create() { depth = -100; }

// Uses the same fixed art position as `on_draw`, not x and y, so the shielded area matches the
// picture.
bool fullbuy::covers(double px, double py) const {
  return px >= layout::kFullbuyArtX && px < layout::kFullbuyArtX + layout::kFullbuyW &&
         py >= layout::kFullbuyArtY && py < layout::kFullbuyArtY + layout::kFullbuyH;
}

void fullbuy::on_step() {
  const InputState& in = input();
  if (in.pressed && in.x >= x + 200 && in.x <= x + 340 && in.y >= y + 20 && in.y <= y + 125)
    open_store_page();
  // Closing waits for the release, so the panel still shields the press that began the tap; closed
  // on the press, it could let a button beneath take that same press.
  if (in.released && in.x >= x + 25 && in.x <= x + 163 && in.y >= y + 81 && in.y <= y + 125) destroy();
}

void fullbuy::open_store_page() {
  const std::string& page = config::addresses(game()).store_page;
  // Traced before the opener is looked up, so the request is recorded even where there is none.
  game().trace().event(game().frame_count(), "store_page", {{"address", page}});
  if (LinkOpener* links = services(game()).links) links->open_store_page(page);
}

void fullbuy::on_draw() {
  canvas().sprite(assets().sprite("spr_fullbuy"), 0, layout::kFullbuyArtX, layout::kFullbuyArtY);
}

}  // namespace korv
