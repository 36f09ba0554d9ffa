// korvinelda-server's command line and the limits it runs with.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace korv::server {

struct Config {
  bool lan = false;           // listen on every interface, not only this machine's
  int port = 8080;            // 0: any free port (the first line of output names it)
  std::string web;            // the folder served over HTTP
  int max_connections = 1000;  // WebSocket connections at once
  int max_rooms = 500;         // rooms at once, waiting or playing
  double idle_seconds = 60;    // a connection that says nothing this long is closed
  double room_seconds = 900;   // a room nobody joins closes after this long
  // How many times faster than real time a match may run (the limits on frames ahead of the
  // match's clock and on messages a second scale with it). 1 for play; tests and benchmarks that play faster than a
  // person raise it.
  double speed = 1;
  std::optional<std::uint64_t> match_seed;  // tests and benchmarks: every match plays this seed
  int replay_threads = 1;      // threads replaying finished matches
  int io_threads = 0;          // threads running the connections (0: as many as there are cores, up to 4)
  // Where rooms and matches are kept: "sqlite" (a database file in `data`), "memory"
  // (nothing survives the process), or a Redis server shared by several processes
  // ("redis://HOST:PORT" or "redis+unix:///PATH").
  std::string store = "sqlite";
  std::string data;            // the database's folder
  double rejoin_seconds = 300;  // a seat waits this long for its player to come back
  double reserve_mb = 64;      // space kept back on the data's disk for the matches under way
  std::int64_t max_db_bytes = 0;  // the database grows no larger than this (0: as the disk allows)
  bool help = false, version = false;
};

// Fills `out` from argv; false with `error` on a bad command line.
bool parse_config(int argc, const char* const* argv, Config& out, std::string& error);
std::string config_usage();
// The sqlite store's folder unless --data names another: $XDG_STATE_HOME/korvinelda-server,
// else ~/.local/state/korvinelda-server.
std::string default_data_dir();

}  // namespace korv::server
