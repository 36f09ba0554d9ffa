/*
 * Turns the command line into a Config through one table of options, which parse_config searches
 * and config_usage prints, so an option's name, help and check sit in one place. Each entry's
 * setter checks its own value and returns an error text, empty when it took the value.
 * parse_config fills a Config of its own, defaults first, and hands it over only once the whole
 * line has been accepted.
 */
#include "server/config.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <vector>

#ifndef KORV_WEB_DIST
// A relative folder, so without a build setting the result depends on the directory the server is
// started in.
#define KORV_WEB_DIST "web/dist"
#endif

namespace korv::server {

namespace {

// Reads the whole of v as one T and writes out only on success. from_chars skips no spaces and
// takes no plus sign, so " 80" and "+80" are refused, and "80x" is because end stops before the x.
// With limits 0 and 65535, "70000" parses but fails the range test, and the option's name is put
// before the text returned here.
template <class T>
std::string number(const std::string& v, T& out, T min, T max) {
  T n{};
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < min || n > max)
    return "needs a number from " + std::to_string(min) + " to " + std::to_string(max) + ", not '" + v + "'";
  out = n;
  return "";
}

// One option. A null arg marks a switch: it refuses a value, and its setter is called with an
// empty string that it ignores.
struct Spec {
  const char* name;
  const char* arg;
  std::string help;
  std::function<std::string(Config&, const std::string&)> set;
};

// Built at the first call and kept, so the data folder shown in the help is the one the
// environment gave at that moment.
const std::vector<Spec>& specs() {
  static const std::vector<Spec> table = {
      {"--port", "N", "the port to listen on (default 8080; 0 takes any free one)",
       [](Config& c, const std::string& v) { return number(v, c.port, 0, 65535); }},
      {"--lan", nullptr, "listen on every network interface (default: this machine only, 127.0.0.1)",
       [](Config& c, const std::string&) { c.lan = true; return std::string(); }},
      {"--web", "DIR", "the browser build to serve over HTTP (default: the build's web/dist)",
       [](Config& c, const std::string& v) {
         if (v.empty()) return std::string("needs a folder");
         c.web = v;
         return std::string();
       }},
      {"--max-connections", "N", "WebSocket connections at once (default 1000)",
       [](Config& c, const std::string& v) { return number(v, c.max_connections, 1, 100000); }},
      {"--max-rooms", "N", "rooms at once, waiting or playing (default 500)",
       [](Config& c, const std::string& v) { return number(v, c.max_rooms, 1, 100000); }},
      {"--idle", "SECONDS", "close a connection that says nothing this long (default 60)",
       [](Config& c, const std::string& v) { return number(v, c.idle_seconds, 1.0, 86400.0); }},
      {"--room-time", "SECONDS", "close a room nobody joins after this long (default 900)",
       [](Config& c, const std::string& v) { return number(v, c.room_seconds, 1.0, 86400.0); }},
      {"--speed", "X", "let matches run X times faster than real time (tests and benchmarks; default 1)",
       [](Config& c, const std::string& v) { return number(v, c.speed, 1.0, 10000.0); }},
      {"--match-seed", "N", "every match plays the seed N (tests and benchmarks; default: a random seed each)",
       [](Config& c, const std::string& v) {
         std::uint64_t s = 0;
         // T is named because 0 and ~0ull have different types and could not be deduced as one.
         // The number goes into a local first, so match_seed stays empty on an error and a given 0
         // still counts as a seed.
         std::string e = number<std::uint64_t>(v, s, 0, ~0ull);
         if (e.empty()) c.match_seed = s;
         return e;
       }},
      {"--replay-threads", "N", "threads that replay finished matches (default 1)",
       [](Config& c, const std::string& v) { return number(v, c.replay_threads, 1, 64); }},
      {"--io-threads", "N", "threads that carry the connections (default: one a core, up to 4)",
       [](Config& c, const std::string& v) { return number(v, c.io_threads, 1, 64); }},
      {"--store", "STORE",
       "where rooms and matches are kept: sqlite (default: a database in the data folder), memory (lost when "
       "the server stops), or a Redis server several server processes share: redis://HOST:PORT or "
       "redis+unix:///PATH",
       [](Config& c, const std::string& v) {
         // rfind with position 0 can match only at the start, so this is a prefix test. What
         // follows the prefix is not examined here.
         if (v != "sqlite" && v != "memory" && v.rfind("redis://", 0) != 0 && v.rfind("redis+unix://", 0) != 0)
           return std::string("needs sqlite, memory, redis://HOST:PORT or redis+unix:///PATH, not '" + v + "'");
         c.store = v;
         return std::string();
       }},
      {"--data", "DIR", "the folder of the sqlite store (default: " + default_data_dir() + ")",
       [](Config& c, const std::string& v) {
         if (v.empty()) return std::string("needs a folder");
         c.data = v;
         return std::string();
       }},
      {"--rejoin-time", "SECONDS", "how long a match waits for a player whose connection was lost (default 300)",
       [](Config& c, const std::string& v) { return number(v, c.rejoin_seconds, 1.0, 86400.0); }},
      {"--reserve", "MB",
       "disk space the sqlite store keeps back for the matches under way, refusing new ones once it is needed "
       "(default 64)",
       [](Config& c, const std::string& v) { return number(v, c.reserve_mb, 0.0, 1e6); }},
      {"--max-db-bytes", "N", "the sqlite store's database grows no larger than N bytes (default: no limit)",
       [](Config& c, const std::string& v) { return number<std::int64_t>(v, c.max_db_bytes, 0, std::int64_t{1} << 50); }},
      {"--help", nullptr, "this help", [](Config& c, const std::string&) { c.help = true; return std::string(); }},
      {"--version", nullptr, "the server's version and the protocol and rules versions it speaks",
       [](Config& c, const std::string&) { c.version = true; return std::string(); }},
  };
  return table;
}

}  // namespace

// A variable that is set but empty counts as unset. With no XDG_STATE_HOME and HOME=/srv/k the
// answer is /srv/k/.local/state/korvinelda-server; with neither it is a folder relative to the
// working directory.
std::string default_data_dir() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return std::string(state) + "/korvinelda-server";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/state/korvinelda-server";
  return "korvinelda-data";
}

bool parse_config(int argc, const char* const* argv, Config& out, std::string& error) {
  Config c;
  c.web = KORV_WEB_DIST;
  c.data = default_data_dir();
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i], value;
    bool inline_value = false;
    // Splits at the first '=' only, so "--web=a=b" gives the folder "a=b". "--port=" counts as an
    // inline empty value, so the next word is not taken in its place.
    if (auto eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = word.substr(eq + 1);
      word.resize(eq);
      inline_value = true;
    }
    const Spec* spec = nullptr;
    for (const Spec& s : specs())
      if (word == s.name) spec = &s;
    if (!spec) {
      error = "unknown option '" + word + "'";
      return false;
    }
    if (spec->arg && !inline_value) {
      if (i + 1 >= argc) {
        error = word + " needs " + spec->arg;
        return false;
      }
      // The next word is the value whatever it looks like, and moving i past it keeps it from
      // being read as an option.
      value = argv[++i];
    } else if (!spec->arg && inline_value) {
      error = word + " takes no value";
      return false;
    }
    // Setters overwrite, so when an option is repeated the last one holds.
    if (std::string e = spec->set(c, value); !e.empty()) {
      error = word + " " + e;
      return false;
    }
  }
  out = std::move(c);
  return true;
}

std::string config_usage() {
  std::string s =
      "Usage: korvinelda-server [options]\n"
      "Serves Korvinelda's online matches over WebSocket and its browser build over HTTP, on one port.\n\n";
  for (const Spec& sp : specs()) {
    std::string left = std::string("  ") + sp.name + (sp.arg ? std::string(" ") + sp.arg : "");
    // Pads the left column to 26 characters so the help texts line up; a longer one would be kept
    // whole and push its help to the right.
    if (left.size() < 26) left.resize(26, ' ');
    s += left + " " + sp.help + "\n";
  }
  return s;
}

}  // namespace korv::server
