#include "app/replay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace korv::app {

namespace {

constexpr const char* kMagic = "korvinelda-recording 1";

// FNV-1a, 64 bits: the same on every machine.
std::uint64_t fnv(std::uint64_t h, const std::string& s) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

// The frame number that starts every log line: {"f":123,...
long frame_of(const std::string& line) { return line.rfind("{\"f\":", 0) == 0 ? std::strtol(line.c_str() + 5, nullptr, 10) : -1; }

bool whole(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return *end == 0 && out >= 0;
}

}  // namespace

bool load_recording(const std::string& path, Recording& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the recording '" + path + "'";
    return false;
  }
  std::string line;
  if (!std::getline(in, line) || line != kMagic) {
    error = "'" + path + "' is not a recording of this game";
    return false;
  }
  Recording r;
  bool have_seed = false;
  long last_frame = -1;
  for (int n = 2; std::getline(in, line); ++n) {
    auto bad = [&](const char* what) {
      error = path + ":" + std::to_string(n) + ": " + what;
      return false;
    };
    if (line.empty()) continue;
    std::string word = line.substr(0, line.find(' '));
    std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : "";
    if (word == "seed") {
      char* end = nullptr;
      r.seed = std::strtoull(rest.c_str(), &end, 10);
      if (rest.empty() || *end) return bad("a bad seed");
      have_seed = true;
    } else if (word == "arg") {
      r.args.push_back(rest);
    } else if (word == "online") {
      if (rest != "0" && rest != "1") return bad("online is 0 or 1");
      r.online = rest == "1";
    } else if (word == "t") {
      std::istringstream w(rest);
      long f = 0;
      std::string hex;
      if (!(w >> f >> hex) || f < 0) return bad("a bad log digest");
      r.digests.emplace_back(f, std::strtoull(hex.c_str(), nullptr, 16));
    } else if (word == "end") {
      if (!whole(rest, r.frames)) return bad("a bad frame count");
    } else {
      long f = 0;
      InputFrame fr;
      if (!whole(word, f) || !decode_input(rest, fr.state)) return bad("not a line of a recording");
      if (f <= last_frame) return bad("frames out of order");
      last_frame = fr.frame = f;
      r.input.push_back(std::move(fr));
    }
  }
  if (!have_seed) {
    error = "'" + path + "' has no seed";
    return false;
  }
  out = std::move(r);
  return true;
}

bool replay_options(const Options& cl, const Recording& rec, Options& out, std::string& error) {
  if (!cl.recorded_args.empty() || cl.seed || !cl.record.empty()) {
    error = "--replay plays the recording's own seed and options; leave out " +
            (cl.recorded_args.empty() ? std::string(cl.seed ? "--seed" : "--record") : cl.recorded_args.front());
    return false;
  }
  std::vector<const char*> argv{"korvinelda"};
  for (const std::string& a : rec.args) argv.push_back(a.c_str());
  Options o;
  if (!parse_options(static_cast<int>(argv.size()), argv.data(), o, error)) {
    error = "the recording's options: " + error;
    return false;
  }
  if (o.recorded_args.size() != rec.args.size()) {
    error = "the recording's options hold more than game options";
    return false;
  }
  o.seed = rec.seed;
  o.headless = cl.headless;
  o.screenshot = cl.screenshot;
  o.trace = cl.trace;
  o.replay = cl.replay;
  o.frames = rec.frames < 0 ? cl.frames : (cl.frames < 0 ? rec.frames : std::min(cl.frames, rec.frames));
  out = std::move(o);
  return true;
}

void TraceDigest::line(const std::string& l) {
  long f = frame_of(l);
  if (f != frame_) {
    finish();
    frame_ = f;
    hash_ = kFnvStart;
  }
  hash_ = fnv(hash_, l);
  hash_ = fnv(hash_, "\n");
}

const std::vector<std::pair<long, std::uint64_t>>& TraceDigest::finish() {
  if (frame_ >= 0 || hash_ != 0) done_.emplace_back(frame_, hash_);
  frame_ = -1;
  hash_ = 0;
  return done_;
}

ReplaySession::ReplaySession(const Options& o, const Recording* replaying) : options_(o), replaying_(replaying) {
  if (o.record.empty()) return;
  file_.open(o.record);
  if (!file_) {
    error_ = "cannot write the recording '" + o.record + "'";
    return;
  }
  file_ << kMagic << "\nseed " << (o.seed ? *o.seed : 0) << '\n';
  for (const std::string& a : o.recorded_args) file_ << "arg " << a << '\n';
}

InputSource* ReplaySession::input(InputSource* device) {
  if (replaying_) {
    wrapper_ = std::make_unique<InputPlayback>(device, replaying_->input);
    return wrapper_.get();
  }
  if (file_.is_open()) {
    wrapper_ = std::make_unique<InputRecorder>(*device, file_);
    return wrapper_.get();
  }
  return device;
}

void ReplaySession::attach(Game& game) {
  if (!replaying_ && !file_.is_open()) return;
  Services& s = services(game);
  bool online = replaying_ ? replaying_->online : s.online();
  connectivity_ = std::make_unique<FixedConnectivity>(online);
  s.connectivity = connectivity_.get();
  if (replaying_) {
    // A replay opens no pages and shows no banner: it only watches.
    s.links = nullptr;
    s.ads = nullptr;
  }
  if (file_.is_open()) file_ << "online " << (online ? 1 : 0) << '\n';
  game.trace().listen([this](const std::string& l) { digest_.line(l); });
}

bool ReplaySession::finish(Game& game) {
  const auto& got = digest_.finish();
  if (file_.is_open()) {
    char hex[20];
    for (const auto& [f, h] : got) {
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
      file_ << "t " << f << ' ' << hex << '\n';
    }
    file_ << "end " << game.frame_count() << '\n';
    file_.flush();
    if (!file_) {
      error_ = "cannot write the recording '" + options_.record + "'";
      return false;
    }
    return true;
  }
  if (!replaying_) return true;
  // Only the frames this run reached are compared (a replay may stop early).
  const auto& want = replaying_->digests;
  const long played = game.frame_count();
  std::size_t i = 0;
  for (; i < want.size() && i < got.size(); ++i)
    if (want[i] != got[i]) break;
  bool want_more = i < want.size() && want[i].first < played;
  bool got_more = i < got.size();
  if (want_more || got_more) {
    long f = want_more && got_more ? std::min(want[i].first, got[i].first) : want_more ? want[i].first : got[i].first;
    error_ = "the replay's match log differs from the recording's from frame " + std::to_string(f);
    return false;
  }
  return true;
}

}  // namespace korv::app
