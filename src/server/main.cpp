// korvinelda-server: online matches over WebSocket and the browser build over HTTP, on one
// port. Logs one line per connection, room and match end on standard output; the first
// line names the address it listens on.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "net/versions.h"
#include "server/config.h"
#include "server/server.h"

namespace {

void log_line(const std::string& line) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::printf("%s %s\n", stamp, line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  korv::server::Config config;
  std::string error;
  if (!korv::server::parse_config(argc, argv, config, error)) {
    std::fprintf(stderr, "korvinelda-server: %s\nTry 'korvinelda-server --help'.\n", error.c_str());
    return 2;
  }
  if (config.help) {
    std::fputs(korv::server::config_usage().c_str(), stdout);
    return 0;
  }
  if (config.version) {
    std::printf("korvinelda-server %s (protocol %u, rules %u)\n", KORV_VERSION,
                static_cast<unsigned>(korv::net::kProtocolVersion), static_cast<unsigned>(korv::net::kRulesVersion));
    return 0;
  }
  korv::server::Server server(config, log_line);
  if (!server.listen(error)) {
    std::fprintf(stderr, "korvinelda-server: %s\n", error.c_str());
    return 1;
  }
  const std::string where = std::string(config.lan ? "0.0.0.0" : "127.0.0.1") + ":" + std::to_string(server.port());
  log_line("listening on " + where + " (the game at ws://" + where + "/, the browser build at http://" + where + "/)");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(config.web) / "index.html", ec))
    log_line("no browser build in " + config.web + " (web/build makes one): HTTP answers 404");
  server.run();
  log_line("server stopped");
  return 0;
}
