#include "app/recording.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "frontend/remembered.h"
#include "runtime/rules_version.h"

namespace korv::app {

namespace {

constexpr std::string_view kKind = "korvinelda-recording ";
constexpr int kFormat = 3;  // 3 adds the settings to the head and the pad to the input
constexpr int kOldestFormat = 2;
constexpr long kMarkEvery = 180;  // 3 s at 60 frames a second
// A sync waits for the disk, which a frame cannot always afford: a power cut may cost the
// last seconds of a recording, never its consistency.
constexpr auto kSyncEvery = std::chrono::seconds(10);

// FNV-1a, 64 bits: the same on every machine.
std::uint64_t fnv(std::uint64_t h, std::string_view s) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

// The frame number that starts every log line: {"f":123,...
long frame_of(const std::string& line) {
  long f = -1;
  if (line.rfind("{\"f\":", 0) == 0) std::from_chars(line.data() + 5, line.data() + line.size(), f);
  return f;
}

// The whole of `s` is a number of T: no sign unless T has one, no space, nothing after.
template <class T>
std::errc number(std::string_view s, T& out) {
  if (s.empty()) return std::errc::invalid_argument;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc() && end != s.data() + s.size()) return std::errc::invalid_argument;
  return ec;
}

bool frame_number(std::string_view s, long& out) { return number(s, out) == std::errc() && out >= 0; }

bool hex_digest(std::string_view s, std::uint64_t& out) {
  if (s.size() != 16) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return true;
}

// "word rest": splits off the first word.
std::pair<std::string_view, std::string_view> split(std::string_view line) {
  auto sp = line.find(' ');
  if (sp == std::string_view::npos) return {line, {}};
  return {line.substr(0, sp), line.substr(sp + 1)};
}

// A digest line: "t <frame> <16 hex digits>".
std::string digest_line(long frame, std::uint64_t h) {
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return "t " + std::to_string(frame) + " " + hex + "\n";
}

}  // namespace

bool load_recording(const std::string& path, Recording& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the recording '" + path + "'";
    return false;
  }
  return read_recording(in, path, out, error);
}

bool read_recording(std::istream& in, const std::string& path, Recording& out, std::string& error) {
  std::string line;
  int n = 0;
  bool cut_line = false;  // the line just read has no newline: the file was cut in it
  auto next = [&] {
    if (!std::getline(in, line)) return false;
    ++n;
    cut_line = in.eof();
    return true;
  };
  auto bad = [&](const std::string& why) {
    error = path + ":" + std::to_string(n) + ": " + why;
    return false;
  };

  // The head: every line of it, in its order.
  if (!next() || line.rfind(kKind, 0) != 0) {
    error = "'" + path + "' is not a recording of this game";
    return false;
  }
  int format = 0;
  if (number(std::string_view(line).substr(kKind.size()), format) != std::errc() || format < kOldestFormat ||
      format > kFormat) {
    error = "'" + path + "' is a kind of recording this build does not read (" + line + "; it reads format " +
            std::to_string(kFormat) + ")";
    return false;
  }
  Recording r;
  auto head = [&](std::string_view word, std::string_view& value) {
    if (!next() || cut_line) return bad("the recording's head is cut short");
    auto [w, rest] = split(line);
    if (w != word) return bad("'" + std::string(word) + "' was expected here");
    value = rest;
    return true;
  };
  std::string_view value;
  if (!head("rules", value)) return false;
  if (number(value, r.rules) != std::errc()) return bad("a bad rules version");
  if (r.rules != kRulesVersion) {
    error = "'" + path + "' was played under the game's rules version " + std::to_string(r.rules) +
            ", and this build plays version " + std::to_string(kRulesVersion) + ": it cannot replay it";
    return false;
  }
  if (!head("seed", value)) return false;
  if (number(value, r.seed) != std::errc()) return bad("the seed is not a whole number from 0 to 18446744073709551615");
  for (;;) {
    if (!next() || cut_line) return bad("the recording's head is cut short");
    auto [w, rest] = split(line);
    if (w == "arg") {
      if (rest.empty()) return bad("an empty option");
      r.args.emplace_back(rest);
    } else if (w == "online") {
      if (rest != "0" && rest != "1") return bad("online is 0 or 1");
      r.online = rest == "1";
      break;
    } else {
      return bad("'arg' or 'online' was expected here");
    }
  }
  // The settings, each of the game's own and with a value the game allows, then the frames.
  static const SettingsStore known = [] {
    SettingsStore s;
    s.define(game_setting_keys());
    return s;
  }();
  bool in_head = true;

  // The frames, taken in as each mark vouches for them.
  std::vector<InputFrame> input;
  std::vector<std::pair<long, std::uint64_t>> digests;
  long last_input = -1, last_digest = -1;
  auto take = [&] {
    for (InputFrame& f : input) r.input.push_back(std::move(f));
    r.digests.insert(r.digests.end(), digests.begin(), digests.end());
    input.clear();
    digests.clear();
  };
  while (next()) {
    if (cut_line) {
      r.cut = "is cut short at line " + std::to_string(n);
      break;
    }
    if (r.complete) return bad("a line after the end");
    auto [word, rest] = split(line);
    if (word == "setting") {
      auto [key, written] = split(rest);
      if (!in_head || !known.valid(std::string(key), std::string(written)) || rest.find(' ') == std::string_view::npos)
        return bad("a bad setting");
      r.settings.emplace_back(key, written);
      continue;
    }
    if (word == "continue") {
      if (!in_head || rest != "1") return bad("a bad offer to continue");
      r.offer = true;
      continue;
    }
    in_head = false;
    if (word == "t") {
      auto [frame, hex] = split(rest);
      long f = 0;
      std::uint64_t h = 0;
      if (!frame_number(frame, f) || !hex_digest(hex, h)) return bad("a bad log digest (t <frame> <16 hex digits>)");
      if (f < r.frames || f <= last_digest) return bad("digests out of order");
      digests.emplace_back(f, h);
      last_digest = f;
    } else if (word == "upto") {
      long f = 0;
      if (!frame_number(rest, f)) return bad("a bad mark");
      if (f <= r.frames || f <= last_input || f <= last_digest) return bad("a mark out of order");
      if (f - r.frames > kMaxFramesBetweenMarks) return bad("a mark too far from the one before");
      take();
      r.frames = f;
    } else if (word == "end") {
      long f = 0;
      std::errc e = number(rest, f);
      if (e == std::errc::result_out_of_range || (e == std::errc() && f - r.frames > kMaxFramesBetweenMarks)) {
        // An end past any frame the file holds: what it holds is all there is.
        r.cut = "has an end line (line " + std::to_string(n) + ") past the frames it holds";
        break;
      }
      if (e != std::errc() || f < 0) return bad("a bad frame count");
      if (f < r.frames || f <= last_input || f < last_digest) return bad("an end before the frames it follows");
      take();
      r.frames = f;
      r.complete = true;
    } else {
      long f = 0;
      InputFrame fr;
      if (!frame_number(word, f) || !decode_input(std::string(rest), fr.state)) return bad("not a line of a recording");
      if (f < r.frames || f <= last_input) return bad("frames out of order");
      fr.frame = last_input = f;
      input.push_back(std::move(fr));
    }
  }
  if (!r.complete && r.cut.empty()) r.cut = "has no end line";
  out = std::move(r);
  return true;
}

void TraceDigest::line(const std::string& l) {
  // The line that opens a match says who plays it. A recording holds what decided that
  // (its options and the setup's input, which the replay plays again), so the digests leave
  // it out, and recordings of matches from before the line was written replay the same.
  if (l.find("\"ev\":\"match_start\"") != std::string::npos) return;
  long f = frame_of(l);
  if (open_ && f != frame_) finish();
  if (!open_) {
    open_ = true;
    frame_ = f;
    hash_ = kFnvStart;
  }
  hash_ = fnv(hash_, l);
  hash_ = fnv(hash_, "\n");
}

void TraceDigest::close_before(long frame) {
  if (open_ && frame_ < frame) finish();
}

void TraceDigest::finish() {
  if (!open_) return;
  open_ = false;
  done_(frame_, hash_);
}

bool TraceDigest::pending(long& frame, std::uint64_t& digest) const {
  frame = frame_;
  digest = hash_;
  return open_;
}

void RecordingWriter::begin(const Recording& head) {
  piece_ = std::string(kKind) + std::to_string(kFormat) + "\nrules " + std::to_string(kRulesVersion) + "\nseed " +
           std::to_string(head.seed) + "\n";
  for (const std::string& a : head.args) piece_ += "arg " + a + "\n";
  piece_ += head.online ? "online 1\n" : "online 0\n";
  for (const auto& [key, value] : head.settings) piece_ += "setting " + key + " " + value + "\n";
  if (head.offer) piece_ += "continue 1\n";
  commit();
}

void RecordingWriter::frame(long frame, const std::string& input_line) {
  if (frame > marked_ && (logged_ || frame - marked_ >= kMarkEvery)) mark(frame);
  if (!input_line.empty()) piece_ += std::to_string(frame) + " " + input_line + "\n";
}

void RecordingWriter::log_line(const std::string& line) {
  digest_.line(line);
  logged_ = true;
}

void RecordingWriter::digest(long frame, std::uint64_t h) { piece_ += digest_line(frame, h); }

void RecordingWriter::mark(long frames) {
  digest_.close_before(frames);
  piece_ += "upto " + std::to_string(frames) + "\n";
  marked_ = frames;
  logged_ = false;
  commit();
  // Written is safe from the process dying; synced, from the machine going off too.
  auto now = std::chrono::steady_clock::now();
  if (now - synced_ >= kSyncEvery) {
    file_.sync();
    synced_ = now;
  }
}

void RecordingWriter::commit() {
  file_.write(piece_);
  piece_.clear();
}

bool RecordingWriter::finish(long frames) {
  digest_.finish();
  piece_ += "end " + std::to_string(frames) + "\n";
  commit();
  file_.sync();
  return file_.close();
}

std::string RecordingWriter::so_far(long frames) const {
  std::string text = file_.written() + piece_;
  long f = 0;
  std::uint64_t h = 0;
  if (digest_.pending(f, h)) text += digest_line(f, h);
  return text + "end " + std::to_string(frames) + "\n";
}

}  // namespace korv::app
