/*
 * Turns argv into an Options by walking one static table, whose rows pair an option's name with a
 * function that checks and stores its value. Each value is judged as it is read, but clashes
 * between options only after the last argument, so those checks do not depend on the order given.
 * The first error ends the parse with a message, and what was stored before it stays stored. The
 * help text is built from the same table, so a new row shows up there too.
 */
#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "net/protocol.h"
#include "net_client/ws_url.h"

namespace korv::app {

namespace {

// What each number may be: enough for any use of the option, never enough to run the machine
// out of memory or threads, or a number out of its place on the screen.
constexpr long kMaxFrames = 100'000'000;   // 19 days at 60 frames a second
constexpr long kMaxMatches = 1'000'000;    // days of simulation on a big machine
constexpr long kMaxJobs = 256;
// --rounds takes any count in this range; a hosted room allows fewer, which parse_options checks
// at its end.
constexpr int kMinRounds = 3, kMaxRounds = 30;  // what the match setup offers

// Answers "" and stores the number, or answers the complaint and leaves `out` as it was. With 3 to
// 30, "12" is stored, "12x" is refused because the parse stops before the x, and "31" because of
// the range.
template <class T>
std::string parse_number(const std::string& v, T& out, T min, T max) {
  T n{};
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // from_chars skips no spaces and takes no plus sign, nor a minus for an unsigned type, so a seed
  // of "-1" is refused instead of wrapping round to a huge number. A number too big for T comes
  // back as an error in ec.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < min || n > max)
    return "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not '" + v + "'";
  out = n;
  return "";
}

// Refuses what "--trace=" or an empty argument would give. An empty string in Options means that
// the option was not given, so storing one would make the option vanish without a word.
std::string non_empty(const std::string& v, std::string& out) {
  if (v.empty()) return "needs a value";
  out = v;
  return "";
}

// One of the listed digits, stored as its number.
std::string one_of(const std::string& v, std::initializer_list<const char*> allowed, int& out) {
  std::string list;
  for (const char* a : allowed) {
    if (v == a) {
      // Only text equal to a listed entry gets here, so stoi cannot throw as long as every entry
      // in the list is a number.
      out = std::stoi(v);
      return "";
    }
    // Gathers the entries passed over, so that by the time nothing has matched the message has
    // them all: "0|1|2".
    list += list.empty() ? a : std::string("|") + a;
  }
  return "needs " + list + ", not '" + v + "'";
}

// A person's name as a match shows it: 1 to 16 characters, no control characters, no
// space at either end.
std::string person_name(const std::string& v, std::string& out) {
  if (!net::valid_name(v)) return "needs a name of 1 to 16 characters, without spaces at its ends, not '" + v + "'";
  out = v;
  return "";
}

// Takes the exact lower-case word and keeps it as text. The message spells the colours out by
// hand, so a new colour goes into both the loop and the message.
std::string tank_colour(const std::string& v, std::string& out) {
  for (const char* c : {"navy", "yellow", "red", "green", "white"})
    if (v == c) {
      out = v;
      return "";
    }
  return "needs navy, yellow, red, green or white, not '" + v + "'";
}

}  // namespace

// Built on the first call and the same vector ever after, so pointers to its rows stay good. A row
// that leaves out its last value is recorded, the default in OptionSpec; a tool option has to end
// in false. The setters capture nothing, which is what lets them be plain function pointers.
const std::vector<OptionSpec>& option_table() {
  static const std::vector<OptionSpec> table = {
      {"--seed", "N", "seed of the game's random source (the same seed plays the same game)",
       [](Options& o, const std::string& v) {
         // Parsed into a plain integer first, since o.seed is optional: it is set only by a good
         // value, and a seed of 0 stays distinct from none given.
         std::uint64_t s = 0;
         std::string e = parse_number<std::uint64_t>(v, s, 0, std::numeric_limits<std::uint64_t>::max());
         if (e.empty()) o.seed = s;
         return e;
       },
       false},
      {"--headless", nullptr, "no window and no sound device; runs as fast as it can",
       [](Options& o, const std::string&) { o.headless = true; return std::string(); }, false},
      {"--frames", "N", "stop after N frames",
       [](Options& o, const std::string& v) { return parse_number<long>(v, o.frames, 0, kMaxFrames); }, false},
      {"--screenshot", "FILE.png", "render the last frame on the software renderer to FILE.png",
       [](Options& o, const std::string& v) { return non_empty(v, o.screenshot); }, false},
      {"--screen", "NAME", "start on the screen NAME",
       [](Options& o, const std::string& v) { return non_empty(v, o.screen); }},
      {"--trace", "FILE", "write the match log to FILE, one JSON object a line",
       [](Options& o, const std::string& v) { return non_empty(v, o.trace); }, false},
      {"--record", "FILE", "keep the seed, the options and every frame's input in FILE",
       [](Options& o, const std::string& v) { return non_empty(v, o.record); }, false},
      {"--simulate", "N", "play N whole autoplay matches headless (seeds --seed, --seed + 1, ...) and sum them up",
       [](Options& o, const std::string& v) { return parse_number<long>(v, o.simulate, 1, kMaxMatches); }, false},
      {"--jobs", "K", "with --simulate: play the matches on K threads",
       [](Options& o, const std::string& v) { return parse_number<long>(v, o.jobs, 1, kMaxJobs); }, false},
      {"--replay", "FILE", "play a recording again and check that it comes out the same",
       [](Options& o, const std::string& v) { return non_empty(v, o.replay); }, false},
      {"--stats", nullptr, "in the window, a line a second on the frames run, shown and late and their times",
       [](Options& o, const std::string&) { o.stats = true; return std::string(); }, false},
      {"--autoplay", nullptr, "the computer plays the player's side too, through the same controls",
       [](Options& o, const std::string&) { o.autoplay = true; return std::string(); }},
      {"--rounds", "N", "rounds of the match autoplay sets up, 3 to 30 (default 3), else the setup's preset",
       [](Options& o, const std::string& v) { return parse_number<int>(v, o.rounds, kMinRounds, kMaxRounds); }},
      {"--difficulty", "0|1|2", "the computer's level: easy, medium, hard (default 1); presets the setup too",
       [](Options& o, const std::string& v) { return one_of(v, {"0", "1", "2"}, o.difficulty); }},
      {"--wind", "0|1", "wind off or on in that match (default 0); presets the setup too",
       [](Options& o, const std::string& v) { return one_of(v, {"0", "1"}, o.wind); }},
      {"--opponent", "WHO", "who plays the right tank: computer (default) or person, a second player on this device",
       [](Options& o, const std::string& v) {
         if (v != "computer" && v != "person") return "needs computer or person, not '" + v + "'";
         o.opponent = v;
         return std::string();
       }},
      {"--autoplay-buy", "RULE", "autoplay's store rule: varied (default) or spread",
       [](Options& o, const std::string& v) {
         if (v != "varied" && v != "spread") return "needs varied or spread, not '" + v + "'";
         o.autoplay_buy = v;
         return std::string();
       }},
      {"--icon", "N", "with --screenshot FILE.png: write the game's icon, N x N pixels (16 to 1024), and stop",
       [](Options& o, const std::string& v) { return parse_number<int>(v, o.icon, 16, 1024); }, false},
      {"--continue", nullptr, "continue the interrupted match at once, as the main menu's \"Continue match\" does",
       [](Options& o, const std::string&) { o.continue_match = true; return std::string(); }, false},
      {"--name", "NAME", "the left person's name in a match opened straight away; this device's in an online room",
       [](Options& o, const std::string& v) { return person_name(v, o.name); }},
      {"--colour", "COLOUR", "the left person's tank: navy, yellow, red, green or white (as --name)",
       [](Options& o, const std::string& v) { return tank_colour(v, o.colour); }},
      {"--name2", "NAME", "the right person's name in a match opened straight away against a person",
       [](Options& o, const std::string& v) { return person_name(v, o.name2); }},
      {"--colour2", "COLOUR", "the right person's tank (as --name2)",
       [](Options& o, const std::string& v) { return tank_colour(v, o.colour2); }},
      {"--online-match", nullptr,
       "a match opened straight away is an online duel's: two people apart, with --rounds and --wind",
       [](Options& o, const std::string&) { o.online_match = true; return std::string(); }},
      {"--server", "URL", "the online server to play through, ws://HOST:PORT (the window remembers it)",
       [](Options& o, const std::string& v) {
         // Parsed only to check it: the parts are dropped and the text is kept as typed.
         net::WsUrl url;
         if (!net::parse_ws_url(v, url)) return "needs a ws://HOST:PORT address, not '" + v + "'";
         o.server = v;
         return std::string();
       },
       false},
      {"--host-room", nullptr, "make a room on the server and play whoever joins it; prints its code first",
       [](Options& o, const std::string&) { o.host_room = true; return std::string(); }, false},
      {"--join", "CODE", "join the room with this code on the server and play its maker",
       [](Options& o, const std::string& v) {
         std::string code;
         // Raises a to z by hand, whatever the locale, so "ab2cd" is checked and stored as
         // "AB2CD". Other characters pass unchanged for valid_code to judge.
         for (char c : v) code += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
         if (!net::valid_code(code)) return "needs a room code of 5 letters and digits, not '" + v + "'";
         o.join = code;
         return std::string();
       },
       false},
      {"--speed", "X", "an online match from the command line plays up to X times real time (the server must allow it)",
       [](Options& o, const std::string& v) {
         char* end = nullptr;
         const double x = std::strtod(v.c_str(), &end);
         // *end is not zero when text follows the number. An empty value needs its own test, as
         // strtod leaves end on the terminator there too. The range is written as a negated
         // "inside" because strtod reads "nan", which fails every comparison and so is refused
         // here; x < 0.1 || x > 10000 would let it in.
         if (v.empty() || *end || !(x >= 0.1 && x <= 10000)) return "needs a number from 0.1 to 10000, not '" + v + "'";
         o.speed = x;
         return std::string();
       },
       false},
      {"--no-save", nullptr, "the window neither reads nor writes the remembered settings and match",
       [](Options& o, const std::string&) { o.no_save = true; return std::string(); }, false},
      {"--help", nullptr, "show this help", [](Options& o, const std::string&) { o.help = true; return std::string(); },
       false},
      {"--version", nullptr, "show the version",
       [](Options& o, const std::string&) { o.version = true; return std::string(); }, false},
  };
  return table;
}

// Does not reset `out`: values land on top of what it holds and recorded_args grows, so the caller
// passes a fresh Options. After a failure it may be partly filled.
bool parse_options(int argc, const char* const* argv, Options& out, std::string& error) {
  const auto& table = option_table();
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i], value;
    bool inline_value = false;
    // Only a word that starts with "--" is split, and at its first '=', so "--trace=a=b" gives the
    // value "a=b".
    if (auto eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = word.substr(eq + 1);
      word = word.substr(0, eq);
      inline_value = true;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : table)
      if (word == s.name) spec = &s;
    if (!spec) {
      // By now the word has lost any "=value", so the message names the option alone.
      error = word.rfind("-", 0) == 0 ? "unknown option '" + word + "'" : "unexpected argument '" + word + "'";
      return false;
    }
    // Tests inline_value, not the value's text, so "--headless=" is refused as well.
    if (!spec->arg && inline_value) {
      error = "option " + word + " takes no value";
      return false;
    }
    if (spec->arg && !inline_value) {
      if (i + 1 >= argc) {
        error = "option " + word + " needs a value " + spec->arg;
        return false;
      }
      // The next word is the value whatever it looks like: "--rounds -5" reaches the setter and
      // gets its message about the range, and "--trace --headless" names a file "--headless".
      value = argv[++i];
    }
    // An option given twice runs its setter twice, and the later value stands.
    std::string e = spec->set(out, value);
    if (!e.empty()) {
      error = "option " + word + ": " + e;
      return false;
    }
    // Kept only once the setter has accepted it, and always as one word: "--rounds 5" and
    // "--rounds=5" both become "--rounds=5". A repeated option is kept each time, in order, so
    // parsing the list again ends on the same value.
    if (spec->recorded) out.recorded_args.push_back(spec->arg ? word + "=" + value : word);
  }
  if (out.simulate) {
    // Whatever it would not use is refused, so that nobody waits for a file it never writes.
    const char* unused = !out.record.empty() ? "--record" : !out.replay.empty() ? "--replay"
                         : !out.screenshot.empty() ? "--screenshot" : !out.trace.empty() ? "--trace"
                         : !out.screen.empty() ? "--screen" : out.frames >= 0 ? "--frames" : nullptr;
    // Names the first clash in the order above, one at a time. frames is compared with 0 because
    // -1 means not given, so even --frames 0 is refused.
    if (unused) {
      error = std::string("--simulate plays whole matches from the start and writes only its summary: leave out ") + unused;
      return false;
    }
    const std::uint64_t first = out.seed.value_or(1);
    // The last seed is first + simulate - 1, a sum that could wrap, so the room above `first` is
    // compared instead. With `first` 2 below the maximum, 3 matches just fit (2 < 2 is false) and
    // 4 do not (2 < 3). The setter takes nothing below 1, so simulate - 1 is never negative here.
    if (std::numeric_limits<std::uint64_t>::max() - first < static_cast<std::uint64_t>(out.simulate - 1)) {
      error = "--simulate " + std::to_string(out.simulate) + " from --seed " + std::to_string(first) +
              " runs past the last seed, " + std::to_string(std::numeric_limits<std::uint64_t>::max());
      return false;
    }
  } else if (out.jobs) {
    // jobs is 0 unless given, so even --jobs 1 needs --simulate.
    error = "--jobs goes with --simulate";
    return false;
  }
  if (out.continue_match && (out.headless || !out.replay.empty() || !out.record.empty() || out.no_save || out.autoplay)) {
    error = "--continue plays the player's own interrupted match in the window: leave out --headless, --replay, --record, "
            "--no-save and --autoplay";
    return false;
  }
  // 0 means not given, as the setter takes nothing under 16.
  if (out.icon && out.screenshot.empty()) {
    error = "--icon writes the icon to the file --screenshot names";
    return false;
  }
  const bool online = out.host_room || !out.join.empty();
  if (out.host_room && !out.join.empty()) {
    error = "--host-room and --join go one at a time";
    return false;
  }
  if (online && (out.simulate || !out.replay.empty() || out.continue_match || !out.screen.empty() || out.online_match)) {
    error = "--host-room and --join play a match through the server: leave out --simulate, --replay, --continue, "
            "--screen and --online-match";
    return false;
  }
  // With a window an empty server passes, since it stands for the remembered one.
  if (online && out.headless && out.server.empty()) {
    error = "a headless game online needs the server's address: --server ws://HOST:PORT";
    return false;
  }
  // The setter lets 7 through, and it is stopped here. Only the maker of a room is checked, as
  // joining one passes no rounds.
  if (out.host_room && !net::valid_rounds(out.rounds)) {
    error = "an online room plays 3, 5, 10, 15 or 30 rounds, not " + std::to_string(out.rounds);
    return false;
  }
  if (!out.record.empty() && !out.replay.empty()) {
    error = "--record and --replay go one at a time";
    return false;
  }
  return true;
}

std::string usage() {
  std::string s = "Usage: korvinelda [options]\nA turn-based artillery duel. No option is needed to play.\n\nOptions:\n";
  for (const OptionSpec& o : option_table()) {
    std::string left = std::string("  ") + o.name + (o.arg ? std::string(" ") + o.arg : "");
    // Lines the help up at column 26: "  --seed N" is 10 characters and gets 16 spaces. A left
    // part of 26 or more is not cut, only set off by two spaces.
    if (left.size() < 26) left.resize(26, ' ');
    else left += "  ";
    s += left + o.help + "\n";
  }
  return s;
}

}  // namespace korv::app
