/*
 * Records a whole autoplay match, starts real server processes and steps bots that replay the
 * recording through a server. The recording gives each bot its input, the digests it reports and
 * the frame it ends on, so bots sharing one RecordedMatch can check what they receive against it.
 * Bots have no thread: the caller steps them in turn, and each step polls the session, then plays
 * as many frames as pacing and arrived input allow. A bot needs create, join or rejoin before its
 * steps can lead to play.
 */
#include "support/online.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/autoplay.h"
#include "app/online_match.h"
#include "net/lockstep.h"
#include "platform/shared_assets.h"
#include "runtime/audio.h"
#include "runtime/game.h"

extern char** environ;

namespace korv::online {

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The deadline is checked only between calls, so a slow fn can overrun it. With zero seconds fn is
// not called at all and the answer is false.
bool until(const std::function<bool()>& fn, double seconds) {
  const double give_up = steady_seconds() + seconds;
  while (steady_seconds() < give_up) {
    if (fn()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

bool run_bots(const std::vector<MatchBot*>& bots, const std::function<void()>& also, double seconds) {
  return until(
      [&] {
        bool all = true;
        for (MatchBot* b : bots) {
          // Each bot is stepped every round, even after an unfinished one is found, because they
          // wait on each other's frames.
          b->step(steady_seconds());
          all = all && b->done();
        }
        if (also) also();
        return all;
      },
      seconds);
}

void pair_up(MatchBot& a, MatchBot& b, const std::string& url) {
  a.create(url);
  until(
      [&] {
        a.step(steady_seconds());
        return !a.session().code().empty();
      },
      10);
  // This only opens b's connection; its request for the room goes out from a later step().
  b.join(url, a.session().code());
}

namespace {

// Whether a server on this loopback port answers a plain HTTP request within a second: it
// listens as soon as it starts, but takes connections only once its art is painted.
bool answers(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  timeval second{1, 0};
  // Without these limits a port that accepts but does not answer would block recv() for good.
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = false;
  if (connect(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) {
    const char ask[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    char reply[16];
    // The length leaves out the string's closing zero. MSG_NOSIGNAL makes a closed peer an error
    // here instead of a SIGPIPE that would end the test.
    ok = send(s, ask, sizeof ask - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof ask - 1) && recv(s, reply, sizeof reply, 0) > 0;
  }
  close(s);
  return ok;
}

// Keeps what the match consumed each frame.
class Capture final : public InputSource {
 public:
  explicit Capture(InputSource& inner) : inner_(inner) {}
  void poll(InputState& state, long frame) override {
    inner_.poll(state, frame);
    // Copied after the inner source has filled it in. The frame number is not used, so frames[f]
    // is frame f only while polls come once a frame from 0.
    frames.push_back(state);
  }
  std::vector<InputState> frames;

 private:
  InputSource& inner_;
};

long number_after(const std::string& line, const std::string& key) {
  const auto at = line.find("\"" + key + "\":");
  // The 3 skips two quotes and the colon: for "win":2 found at 10, parsing starts at 16. The
  // closing quote keeps "money" from matching "money2". A missing key gives 0.
  return at == std::string::npos ? 0 : std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

}  // namespace

RecordedMatch record_match(std::uint64_t seed, int rounds) {
  RecordedMatch m;
  m.seed = seed;
  m.setup = {rounds, 0, {"Ann", 0}, {"Bob", 1}};
  const Assets& assets = platform::shared_assets();
  NullBackend null;
  Canvas canvas(null);
  RecordingAudio audio(&assets);
  NoInput device;
  // Autoplay plays both people, through touches alone, as devices online must.
  app::AutoplayInput autoplay(device, seed, app::AutoplayMatch{rounds, 1, 0, false, true, true});
  Capture capture(autoplay);
  app::Options options;
  std::string error;
  if (!app::online_match_options(m.setup, options, error)) std::abort();
  Game game(Backends{&assets, &canvas, &audio, &capture}, seed);
  autoplay.attach(game);
  app::prepare_online_match(game, options);
  net::LogDigest digest;
  bool ended = false;
  game.trace().listen([&](const std::string& line) {
    // Digested before the check on ended, so lines logged after match_end in the same frame still
    // count.
    digest.line(line);
    if (ended) return;
    if (line.find("\"ev\":\"round_end\"") != std::string::npos) {
      ++m.rounds;
      const long w = number_after(line, "win");
      if (w == 1) ++m.left_rounds;
      if (w == 2) ++m.right_rounds;
    } else if (line.find("\"ev\":\"match_end\"") != std::string::npos) {
      ended = true;
      m.left_money = number_after(line, "money");
      m.right_money = number_after(line, "money2");
    }
  });
  game.start(options.screen);
  // The cap stops a match that never ends: 200000 frames are about 55 minutes at 60 a second.
  for (std::uint32_t f = 0; !ended && f < 200000; ++f) {
    game.frame();
    game.draw();
    if (audio.calls().size() > 4096) audio.clear_log();
    // Each value covers all lines logged up to that frame: a match ending at frame 150 has digests
    // for 60 and 120.
    if (f > 0 && f % 60 == 0) m.digests[f] = digest.value();
    m.end_frame = f;
  }
  m.frames = std::move(capture.frames);
  return m;
}

const RecordedMatch& recorded_match(std::uint64_t seed) {
  // Map nodes stay put when others are added, so references handed out earlier remain valid.
  static std::map<std::uint64_t, RecordedMatch> kept;
  auto it = kept.find(seed);
  if (it == kept.end()) it = kept.emplace(seed, record_match(seed)).first;
  return it->second;
}

// --- ServerProcess ---

ServerProcess::ServerProcess(const std::string& binary, const std::vector<std::string>& args)
    : ServerProcess({}, binary, args) {}

ServerProcess::ServerProcess(const std::vector<std::string>& launcher, const std::string& binary,
                             const std::vector<std::string>& args) {
  char path[] = "/tmp/korv-server-XXXXXX";
  out_ = mkstemp(path);
  if (out_ < 0) return;
  // The open descriptor keeps the file alive without its name, so nothing is left behind even if
  // the test crashes.
  unlink(path);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_, 1);
  std::vector<std::string> words = launcher;
  // Port 0 has the system pick a free port, which is then read from the log. With an empty
  // launcher the binary itself is words[0], the program started.
  words.insert(words.end(), {binary, "--port", "0"});
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, words[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid_ < 0) return;
  // Its first line names the port.
  for (int i = 0; i < 500 && port_ == 0; ++i) {
    const std::string& l = log();
    if (auto at = l.find("listening on 127.0.0.1:"); at != std::string::npos)
      port_ = std::atoi(l.c_str() + at + 23);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
  }
  // It is ready once it answers: a sanitizer build on a loaded machine paints its art for
  // many seconds first, longer than a test waits for an answer.
  const double give_up = steady_seconds() + 60;
  while (port_ > 0 && !answers(port_) && steady_seconds() < give_up) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      // Clearing the port makes ok() false for a server that died while getting ready.
      port_ = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Appends only what is new since the last call, using the log's size as the file offset. The
// server shares this descriptor's file position, so a plain read() would move the place it writes
// to; pread() leaves it alone.
const std::string& ServerProcess::log() {
  if (out_ < 0) return log_;
  char buf[4096];
  ssize_t n;
  while ((n = pread(out_, buf, sizeof buf, static_cast<off_t>(log_.size()))) > 0) log_.append(buf, static_cast<std::size_t>(n));
  return log_;
}

int ServerProcess::stop() {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 400; ++i) {  // 20 s: a sanitizer build paints its art slowly
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once reaped, the number may belong to another process; -1 keeps later calls, the
      // destructor's included, from signalling it.
      pid_ = -1;
      log();
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
  log();
  return -1;
}

void ServerProcess::kill_now() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  log();
}

ServerProcess::~ServerProcess() {
  stop();
  if (out_ >= 0) close(out_);
}

RoutedTransport::RoutedTransport(std::function<std::string()> route)
    : route_(std::move(route)), inner_(net::make_websocket_transport()) {}

// --- MatchBot ---

net::Side bot_owner(std::uint32_t frame, std::uint32_t turn) {
  return (frame / turn) % 2 == 0 ? net::Side::Left : net::Side::Right;
}

// The match is kept by reference and must outlive the bot. transport_ has to be declared before
// session_, which is built on it.
MatchBot::MatchBot(const RecordedMatch& match, std::string name, double speed, std::uint32_t turn,
                   std::unique_ptr<net::Transport> transport)
    : match_(match), transport_(transport ? std::move(transport) : net::make_websocket_transport()),
      session_(*transport_, std::move(name)),
      speed_(speed), turn_(turn) {}

void MatchBot::create(const std::string& url, int rounds) {
  rounds_ = rounds;
  session_.connect(url);
}

void MatchBot::join(const std::string& url, const std::string& code) {
  joining_ = true;
  code_ = code;
  session_.connect(url);
}

void MatchBot::rejoin(const std::string& url, const net::Seat& seat) {
  started_ = true;  // no room to make or join
  session_.rejoin(url, seat);
}

// A failed session counts as done too, so a true answer does not mean the match was played out.
bool MatchBot::done() const {
  return session_.phase() == net::Session::Phase::Over || session_.phase() == net::Session::Phase::Failed;
}

void MatchBot::step(double now) {
  session_.poll(now);
  using Phase = net::Session::Phase;
  if (session_.phase() == Phase::Lobby && !started_) {
    started_ = true;  // asked once; the answer moves the phase on
    if (joining_) session_.join_room(code_, 1);
    else session_.create_room(rounds_, 0, 0);
  }
  if (!session_.peer_away().empty()) saw_away_ = true;
  else if (saw_away_) saw_back_ = true;
  if (session_.phase() != Phase::Playing || left_) return;
  const net::Side me = session_.start().you;
  while (next_ <= match_.end_frame && session_.phase() == Phase::Playing) {
    const bool catching_up = session_.catching_up();
    if (catching_up) {
      // Forgetting the pace here makes it start afresh where catching up ends, rather than from an
      // old frame and time.
      paced_ = false;
    } else if (!paced_) {  // from here on at its pace
      paced_ = true;
      pace_frame_ = next_;
      pace_time_ = now;
    }
    // At speed 1, with pace starting at frame 900 and time 20, time 20.5 allows 930: frame 930
    // plays and 931 waits. Only the bot's own frames are held back this way.
    const double allowed = pace_frame_ + (now - pace_time_) * 60.0 * speed_;
    if (!catching_up && session_.owner() == me && next_ > allowed) break;
    InputState out;
    // Breaking leaves next_ unchanged, so the next step tries the same frame again.
    if (!session_.input(next_, match_.frames[next_], out)) break;
    if (catching_up) ++caught_up_;
    if (!net::same_input(out, match_.frames[next_])) frames_matched_ = false;
    auto d = match_.digests.find(next_);
    // Frames without a recorded digest report 0.
    std::uint64_t digest = d == match_.digests.end() ? 0 : d->second;
    // Flipping one bit is enough to make it differ. Frame 0 cannot be chosen, since 0 means off;
    // leave_at works the same way.
    if (corrupt_digest_at && next_ == corrupt_digest_at) digest ^= 1;
    // Names the owner of the following frame: with turns of 600, finishing frame 599 hands frame
    // 600 to the right.
    session_.frame_done(next_, bot_owner(next_ + 1, turn_), digest);
    if (leave_at && next_ == leave_at) {
      session_.leave();
      left_ = true;
      break;
    }
    if (next_ == match_.end_frame) session_.match_over(next_);
    // Going past end_frame ends the loop and makes played_out() true.
    ++next_;
  }
  session_.poll(now);
}

}  // namespace korv::online
