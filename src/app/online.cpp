#include "app/online.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "app/autoplay.h"
#include "app/kept_seat.h"
#include "app/online_match.h"
#include "app/recording.h"
#include "battle/turn.h"
#include "player/pause.h"
#include "runtime/assets.h"
#include "runtime/rules_version.h"

namespace korv::app {

namespace {

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// After this long without the other's frame, the wait is said over the match.
constexpr double kWaitNoticeSeconds = 0.25;
// The other side's frames queued past this many are played at once, unseen, so that a
// burst after a hiccup does not leave this device behind.
constexpr std::uint32_t kBehindFrames = 8;
// The local panel over the match: its two rows.
constexpr double kPanelX = 275, kPanelY = 170, kRowW = 250, kRowH = 60;
const char* const kPanelRows[2] = {"Continue", "Leave match"};

bool inside(const InputState& in, double x, double y, double w, double h) {
  return in.x > x && in.x < x + w && in.y > y && in.y < y + h;
}

}  // namespace

// The match's input: each frame, its owner's.
class OnlineDuel::Shared final : public InputSource {
 public:
  explicit Shared(OnlineDuel& d) : d_(d) {}
  void poll(InputState& state, long frame) override {
    if (!mine) {
      state = d_.pending_;
      return;
    }
    // This person's own frame: their input, unless their own panel is open over the match.
    if (autoplay) autoplay->poll(d_.local_state_, frame);
    else d_.local_.poll(d_.local_state_, frame);
    InputState own = d_.local_state_;
    if (!autoplay && d_.own_taps(own)) {
      own.new_frame();
      own.held = false;
    }
    d_.session_->input(static_cast<std::uint32_t>(frame), own, state);
  }
  bool quit_requested() const override { return d_.local_.quit_requested(); }
  bool mine = false;
  std::unique_ptr<AutoplayInput> autoplay;

 private:
  OnlineDuel& d_;
};

OnlineDuel::OnlineDuel(Game& menus, const Backends& device, InputSource& local, std::string server, bool headless,
                       const Options& options)
    : menus_(menus), device_(device), local_(local), server_(std::move(server)), headless_(headless), options_(options) {
  online_play(menus_).link = this;
}

OnlineDuel::~OnlineDuel() {
  // A command line's duel says what went over the network for the match's frames (for the
  // benchmarks), however it ended.
  if (report_ && start_time_ > 0)
    std::fprintf(stderr, "korvinelda: online: %ld frame messages sent (%ld bytes), %ld received (%ld bytes) in %.1f s\n",
                 sent_.messages, sent_.bytes, received_.messages, received_.bytes,
                 (ended_at_ > 0 ? ended_at_ : now_seconds()) - start_time_);
  if (online_play(menus_).link == this) online_play(menus_).link = nullptr;
}

void OnlineDuel::command(const DuelCommand& c) {
  command_ = c;
  commanded_ = true;
  report_ = true;
  OnlineSeat me;
  me.name = options_.name.empty() ? "Player" : options_.name;
  for (int i = 0; i < net::kTankColours; ++i)
    if (options_.colour == net::colour_word(i)) me.colour = i;
  if (c.host) create_room(me, options_.rounds, options_.wind);
  else join_room(me, c.code);
}

// --- the room ---

void OnlineDuel::connect(const OnlineSeat& me) {
  seat_ = me;
  asked_ = false;
  problem_.clear();
  if (session_ && session_->phase() == net::Session::Phase::Lobby) return;
  session_.reset();
  transport_ = net::make_websocket_transport();
  session_ = std::make_unique<net::Session>(*transport_, me.name);
  count_frames();
  session_->connect(server_);
}

bool OnlineDuel::rejoin_kept() {
  if (!seat_store_) return false;
  const std::optional<KeptSeat> kept = read_seat(*seat_store_);
  if (!kept) return false;
  seat_.name = kept->name;
  want_room_.reset();
  want_code_.clear();
  asked_ = true;  // the seat is this device's already: nothing to make or join
  problem_.clear();
  server_ = kept->server;
  transport_ = net::make_websocket_transport();
  session_ = std::make_unique<net::Session>(*transport_, kept->name);
  count_frames();
  session_->rejoin(server_, kept->seat);
  seat_kept_ = true;
  rejoined_ = true;
  // Unattended, it says how the match ended and the game ends with it, as a command line's,
  // and plays as fast as the command line lets it.
  if (options_.autoplay) report_ = true;
  command_.speed = options_.speed;
  return true;
}

void OnlineDuel::forget_kept_seat() {
  if (seat_store_ && seat_kept_) forget_seat(*seat_store_);
  seat_kept_ = false;
}

void OnlineDuel::count_frames() {
  session_->on_frames = [this](const net::Frames& batch, bool sent) {
    const std::size_t bytes = net::encode(net::ClientMessage{batch}).size();
    (sent ? sent_ : received_).add(bytes);
  };
}

void OnlineDuel::create_room(const OnlineSeat& me, int rounds, int wind) {
  want_room_ = std::make_pair(rounds, wind);
  want_code_.clear();
  connect(me);
}

void OnlineDuel::join_room(const OnlineSeat& me, const std::string& code) {
  want_room_.reset();
  want_code_ = code;
  connect(me);
}

void OnlineDuel::cancel() {
  forget_kept_seat();
  rejoined_ = false;
  if (session_) {
    session_->leave();
    session_->poll(now_seconds());
  }
  session_.reset();
  transport_.reset();
  want_room_.reset();
  want_code_.clear();
  problem_.clear();
}

OnlineLink::State OnlineDuel::state() const {
  using Phase = net::Session::Phase;
  if (!session_) return State::Idle;
  switch (session_->phase()) {
    case Phase::Connecting: return State::Connecting;
    case Phase::Lobby:
      if (!session_->join_error().empty()) return want_code_.empty() ? State::Failed : State::Refused;
      return want_code_.empty() ? State::Connecting : State::Joining;
    case Phase::Waiting: return State::Waiting;
    case Phase::Playing: return State::Starting;
    case Phase::Over: return State::Idle;  // back in the lobby: the match's outcome tells the rest
    case Phase::Failed: return State::Failed;
  }
  return State::Idle;
}

void OnlineDuel::poll() {
  if (!session_) return;
  session_->poll(now_seconds());
  using Phase = net::Session::Phase;
  const Phase p = session_->phase();
  if (p == Phase::Lobby && !asked_ && !match_) {
    if (want_room_) {
      asked_ = true;
      session_->create_room(want_room_->first, want_room_->second, seat_.colour);
    } else if (!want_code_.empty()) {
      asked_ = true;
      session_->join_room(want_code_, seat_.colour);
    }
  }
  if (p == Phase::Lobby && !session_->join_error().empty()) {
    problem_ = session_->join_error();
    if (commanded_) {
      std::fprintf(stderr, "korvinelda: %s\n", problem_.c_str());
      exit_code_ = 1;
      finished_ = true;
    }
  }
  if (p == Phase::Failed && !match_) {
    problem_ = session_->error();
    if (commanded_ && !finished_) {
      std::fprintf(stderr, "korvinelda: %s\n", problem_.c_str());
      exit_code_ = 1;
      finished_ = true;
    }
  }
  if (p == Phase::Waiting && commanded_ && command_.host && !code_printed_) {
    code_printed_ = true;
    std::printf("%s\n", session_->code().c_str());
    std::fflush(stdout);
  }
  // Unattended, the other player's drop and return go to the error stream (the match log
  // and the result line stay the match's own).
  if (commanded_ && session_->peer_away() != away_told_) {
    if (!session_->peer_away().empty())
      std::fprintf(stderr, "korvinelda: %s left, waiting\n", session_->peer_away().c_str());
    else if (session_->peer_left().empty() && p == Phase::Playing)
      std::fprintf(stderr, "korvinelda: %s is back\n", away_told_.c_str());
    away_told_ = session_->peer_away();
  }
  // The seat, once the server has handed it out, is kept until the match is over.
  if (seat_store_ && !seat_kept_ && session_->seat().match != 0 && (p == Phase::Waiting || p == Phase::Playing))
    seat_kept_ = keep_seat(*seat_store_, KeptSeat{server_, session_->seat(), seat_.name});
  if ((p == Phase::Failed || p == Phase::Over) && !match_ && seat_kept_) {
    // A kept seat the server no longer plays (the match ended while this game was closed).
    forget_kept_seat();
    if (rejoined_ && p == Phase::Over) problem_ = "The match ended while the game was closed";
  }
  if (p == Phase::Playing && !match_ && !ended_) open_match();
  if (match_ && (p == Phase::Over || p == Phase::Failed)) outcome_from_session();
}

// --- the match ---

void OnlineDuel::open_match() {
  const net::Start& start = session_->start();
  const net::MatchSetup setup = net::setup_of(start);
  Options o;
  std::string error;
  if (!online_match_options(setup, o, error)) {
    problem_ = "this room's match cannot be played here: " + error;
    session_->leave();
    return;
  }
  me_ = start.you;
  const net::MatchSetup shown = net::told_apart(setup);
  names_[0] = shown.left.name;
  names_[1] = shown.right.name;
  next_ = 0;
  ended_ = over_sent_ = left_ = paused_ = waiting_ = false;
  digest_ = net::LogDigest();
  local_state_ = pump_state_ = pending_ = InputState{};
  shared_ = std::make_unique<Shared>(*this);
  if (options_.autoplay)
    shared_->autoplay = std::make_unique<AutoplayInput>(
        local_, start.seed, AutoplayMatch{start.rounds, 1, start.wind, false, true, true});
  InputSource* input = shared_.get();
  if (record_) {
    writer_ = std::make_unique<RecordingWriter>(*record_);
    Recording head;
    head.rules = kRulesVersion;
    head.seed = start.seed;
    head.args = net::match_args(setup);
    writer_->begin(head);
    recorder_ = std::make_unique<InputRecorder>(*shared_, [this](long f, const std::string& line) { writer_->frame(f, line); });
    input = recorder_.get();
  }
  if (headless_) {
    match_canvas_ = std::make_unique<Canvas>(unseen_);
  } else {
    kept_ = std::make_unique<KeptFrame>(device_.canvas->backend());
    match_canvas_ = std::make_unique<Canvas>(*kept_);
    over_canvas_ = std::make_unique<Canvas>(kept_->over_layer());
  }
  if (!audio_) audio_ = std::make_unique<HushedAudio>(*device_.audio);  // outlives every match
  match_ = std::make_unique<Game>(Backends{device_.assets, match_canvas_.get(), audio_.get(), input}, start.seed);
  if (shared_->autoplay) shared_->autoplay->attach(*match_);
  prepare_online_match(*match_, o);
  if (trace_) match_->trace().attach(trace_);
  match_->trace().listen([this](const std::string& line) {
    digest_.line(line);
    if (writer_) writer_->log_line(line);
    if (line.find("\"ev\":\"match_end\"") != std::string::npos) ended_ = true;
  });
  match_->start(o.screen);
  art_ = platform::ArtRelease(*match_);
  start_time_ = now_seconds();
}

bool OnlineDuel::play_frame(bool seen) {
  if (ended_ || left_ || session_->phase() != net::Session::Phase::Playing) return false;
  // Caught up from the server's log, this device's own frames too.
  shared_->mine = session_->owner() == me_ && !session_->catching_up();
  if (!shared_->mine && !session_->input(next_, InputState{}, pending_)) return false;
  Canvas& c = *match_canvas_;
  RenderBackend& shown = c.backend();
  if (!seen && !headless_) {
    c.set_backend(unseen_);
    kept_->forget();  // what it holds may be gone after this frame
  }
  art_.before_frame();
  match_->frame();
  match_->draw();
  art_.after_draw();
  if (!seen && !headless_) c.set_backend(shown);
  session_->frame_done(next_, input_owner(*match_) == 0 ? net::Side::Left : net::Side::Right, digest_.value());
  if (ended_ && !over_sent_) {
    over_sent_ = true;
    session_->match_over(next_);
  }
  ++next_;
  return true;
}

int OnlineDuel::catch_up(int most) {
  int ran = 0;
  // Unseen but the last, which the tick shows.
  while (ran < most && session_->owner() != me_ && play_frame(ran + 1 == most || session_->frames_waiting() <= 1)) ++ran;
  return ran;
}

// This person's own taps on what is theirs alone: the match's "Menu" button and the back
// key open the panel over the match (which goes on), and the panel's rows answer.
bool OnlineDuel::own_taps(const InputState& in) {
  if (!match_ || headless_) return false;
  if (paused_) {
    if (in.pressed && inside(in, kPanelX, kPanelY, kRowW, kRowH)) {
      paused_ = false;
    } else if (in.pressed && inside(in, kPanelX, kPanelY + kRowH, kRowW, kRowH)) {
      paused_ = false;
      left_ = true;
      session_->leave();
    } else if (in.key_hit(Key::Escape)) {
      paused_ = false;
    }
    return true;
  }
  bool open = in.key_hit(Key::Escape);
  if (in.pressed)
    if (pause_button* b = match_->first<pause_button>()) {
      const Box box = b->bbox();
      open = open || (in.x > box.left && in.x < box.right && in.y > box.top && in.y < box.bottom);
    }
  if (open) paused_ = true;
  return open;
}

// The device's input while the other side owns the frame: its window, and this person's
// own panel.
void OnlineDuel::local_step() {
  if (session_->owner() == me_) return;  // the match's own frame polls it
  local_.poll(pump_state_, static_cast<long>(next_));
  own_taps(pump_state_);
}

void OnlineDuel::show() {
  if (!kept_ || !kept_->has_frame()) return;
  const double now = now_seconds();
  kept_->show([&] {
    Canvas& c = *over_canvas_;
    const Assets& a = *device_.assets;
    c.begin_frame();
    auto banner = [&](const std::string& text) {
      c.set_alpha(0.75);
      c.set_color(c_black);
      c.rect(0, 200, 800, 280);
      c.set_alpha(1);
      c.set_font(a.font("fntSmall"));
      c.set_halign(HAlign::Center);
      c.set_valign(VAlign::Middle);
      c.set_color(c_white);
      c.text(400, 240, text);
    };
    const std::string& other = names_[me_ == net::Side::Left ? 1 : 0];
    if (session_->catching_up())
      banner("Catching up with the match\xE2\x80\xA6");
    else if (session_->reconnecting())
      banner("Connection lost \xE2\x80\x94 reconnecting\xE2\x80\xA6");
    else if (!session_->peer_away().empty())
      banner(other + " left \xE2\x80\x94 waiting (" + std::to_string(static_cast<int>(session_->peer_wait(now))) + " s)");
    else if (waiting_ && now - waiting_since_ >= kWaitNoticeSeconds)
      banner("Waiting for " + other + "\xE2\x80\xA6");
    if (paused_) {
      c.set_alpha(0.6);
      c.set_color(c_black);
      c.rect(0, 0, 800, 480);
      c.set_alpha(1);
      const Sprite* row = a.sprite("spr_pause_row");
      c.set_font(a.font("fntSmall"));
      c.set_halign(HAlign::Center);
      c.set_valign(VAlign::Top);
      c.set_color(c_blue);
      for (int i = 0; i < 2; ++i) {
        c.sprite_stretched(row, 0, kPanelX, kPanelY + i * kRowH, kRowW, kRowH);
        c.text(kPanelX + kRowW / 2, kPanelY + 14 + i * kRowH, kPanelRows[i]);
      }
      c.set_color(c_white);
      c.set_valign(VAlign::Bottom);
      c.text(400, kPanelY - 12, "The match goes on while you are here");
    }
    c.end_frame();
  });
}

void OnlineDuel::outcome_from_session() {
  OnlineOutcome out;
  out.played = true;
  out.you = me_ == net::Side::Left ? 0 : 1;
  out.names[0] = names_[0];
  out.names[1] = names_[1];
  if (const auto& r = session_->result()) {
    out.result = true;
    out.rounds[0] = r->left_rounds;
    out.rounds[1] = r->right_rounds;
    out.money[0] = r->left_money;
    out.money[1] = r->right_money;
    out.winner = r->winner;
    if (r->outcome != net::Outcome::Played)
      out.reason = left_ ? "You left the match" : !session_->peer_left().empty() ? session_->peer_left()
                                                                                  : "The other player left the match";
  } else if (const auto& s = session_->stopped()) {
    out.reason = s->text.empty() ? "The match stopped at frame " + std::to_string(s->frame) : s->text;
  } else {
    out.reason = session_->error().empty() ? "The connection to the server was lost" : session_->error();
  }
  if (report_) {
    // The command line's duel: how it ended, on one line.
    if (out.result)
      std::printf("result %s: %s %d, %s %d rounds; money %ld, %ld; frames %u%s%s\n",
                  out.winner == 0 ? "draw" : out.winner == 1 ? "left" : "right", out.names[0].c_str(), out.rounds[0],
                  out.names[1].c_str(), out.rounds[1], out.money[0], out.money[1], session_->result()->frames,
                  out.reason.empty() ? "" : "; ", out.reason.c_str());
    else
      std::printf("stopped: %s\n", out.reason.c_str());
    std::fflush(stdout);
    if (!out.result) exit_code_ = 1;
    ended_at_ = now_seconds();
  }
  online_play(menus_).outcome = out;
  forget_kept_seat();
  rejoined_ = false;
  close_match(out.reason);
}

void OnlineDuel::close_match(const std::string&) {
  if (writer_ && match_) writer_->finish(static_cast<long>(next_));
  recorder_.reset();
  writer_.reset();
  match_.reset();
  shared_.reset();
  over_canvas_.reset();
  match_canvas_.reset();
  kept_.reset();
  art_ = platform::ArtRelease();
  // A match closed while it was caught up leaves no hush for the next.
  if (audio_) audio_->hush(false);
  caught_up_ = 0;
  if (report_ && (headless_ || options_.autoplay)) finished_ = true;
  if (!finished_) menus_.goto_screen("online");
}

// --- platform::Director ---

Game& OnlineDuel::game() { return menus_; }

bool OnlineDuel::next() { return false; }

int OnlineDuel::tick(int due) {
  poll();
  if (finished_) {
    menus_.end_application();
    return 0;
  }
  // The menus run as any game does; a duel from the command line has none to show.
  if (!match_) return commanded_ && headless_ ? 0 : -1;
  const double now = now_seconds();
  int ran = 0;
  if (session_->catching_up()) {
    // A rejoin plays the match from its first frame as fast as it goes, unseen but for the
    // last frame of each tick's share: four a second in a window, which stays alive
    // meanwhile, as a kept match's catch-up shows them. A seen frame after unseen ones is
    // drawn whole (on a slow phone that alone took a third of the time at ten a second), and
    // a share shorter than the window's tick would leave the rest of the tick idle.
    const double share = headless_ ? 0.5 : 0.25;
    if (caught_up_ == 0) {
      catch_up_since_ = now;
      catch_up_clock_ = std::clock();
      art_.hold(true);
      audio_->hush(true);  // ten minutes of shots are not heard in half a second
    }
    for (bool last = false; !last && session_->catching_up();) {
      last = now_seconds() - now >= share || session_->catch_up_frames() <= 1;
      if (!play_frame(last && !headless_)) break;
      ++ran;
    }
    caught_up_ += ran;
    // A command line's duel, or a window's with --stats, says how long it took.
    if ((report_ || options_.stats) && !session_->catching_up() && caught_up_ > 0)
      std::fprintf(stderr, "korvinelda: online: caught up %ld frames in %.3f s (%.3f s of CPU)\n", caught_up_,
                   now_seconds() - catch_up_since_,
                   static_cast<double>(std::clock() - catch_up_clock_) / CLOCKS_PER_SEC);
    if (!session_->catching_up()) {
      caught_up_ = 0;
      art_.hold(false);
      audio_->hush(false);
    }
    waiting_ = false;
    poll();
    if (match_) show();
    return ran;
  }
  if (headless_) {
    // As fast as the command line's speed lets this person's own frames go; the other's as
    // they come.
    const double allowed = (now - start_time_) * 60.0 * command_.speed;
    for (int i = 0; i < 4096; ++i) {
      if (session_->owner() == me_ && static_cast<double>(next_) > allowed) break;
      if (!play_frame(false)) break;
      ++ran;
    }
  } else {
    local_step();
    // A faster duel (the command line's --speed) plays more frames a tick. Each is drawn
    // into the kept frame, so that the last one played is the one shown, whichever it is.
    const int frames = std::max(1, static_cast<int>(due * command_.speed));
    for (int i = 0; i < frames; ++i) {
      if (!play_frame(true)) break;
      ++ran;
    }
    if (session_ && session_->frames_waiting() > kBehindFrames) ran += catch_up(static_cast<int>(session_->frames_waiting()));
  }
  if (match_ && ran == 0 && due > 0 && !ended_) {
    if (!waiting_) waiting_since_ = now;
    waiting_ = true;
  } else if (ran > 0) {
    waiting_ = false;
  }
  poll();
  if (match_) show();
  return ran;
}

}  // namespace korv::app
