// The network side of korvinelda-server: one port for both HTTP (the browser build's
// files) and WebSocket (the game's protocol), on Boost.Beast over Boost.Asio. All game
// logic runs on the one network thread (Lobby); finished matches are replayed on threads
// of their own.
#pragma once
#include <memory>
#include <string>

#include "server/config.h"
#include "server/lobby.h"

namespace korv::server {

class Server {
 public:
  Server(const Config& config, LogLine log);
  ~Server();
  // Binds the port; false with `error` when it cannot.
  bool listen(std::string& error);
  int port() const;
  // Serves until stop(); answers when every connection is closed.
  void run();
  // Asks the server to stop: matches are stopped, connections closed. Safe from any thread.
  void stop();

  struct Impl;  // the sessions' view of the server; defined in server.cpp

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace korv::server
