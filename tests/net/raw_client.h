// A raw connection to a server on loopback, for the online tests: it says what the test
// tells it, honest or not, and keeps every message the server sent, decoded.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "net/protocol.h"
#include "net/transport.h"
#include "net/versions.h"
#include "support/online.h"

namespace korv::online {

// A raw connection to the server, for saying what no honest device says.
struct Raw {
  std::unique_ptr<net::Transport> t = net::make_websocket_transport();
  std::vector<net::ServerMessage> got;
  explicit Raw(const std::string& url) {
    t->connect(url);
    wait([&] { return t->state() != net::Transport::State::Connecting; });
  }
  template <class M>
  void say(const M& m) { t->send(net::encode(net::ClientMessage{m})); }
  void hello(std::uint16_t protocol = net::kProtocolVersion, std::uint32_t rules = net::kRulesVersion) {
    say(net::Hello{protocol, rules, "Mallory"});
    if (protocol == net::kProtocolVersion && rules == net::kRulesVersion) wait([&] { return count<net::Welcome>() > 0; });
  }
  void pump() {
    std::string m;
    while (t->receive(m)) {
      net::DecodedServer d = net::decode_server(m);
      ASSERT_TRUE(d.ok()) << d.error;
      got.push_back(d.message);
    }
  }
  template <class Fn>
  bool wait(Fn done, double seconds = 5) {
    const double give_up = steady_seconds() + seconds;
    while (steady_seconds() < give_up) {
      pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  template <class M>
  int count() const {
    int n = 0;
    for (const auto& m : got) n += std::holds_alternative<M>(m);
    return n;
  }
  // The connection closes; answers the Error it was given before.
  net::Error closed() {
    wait([&] { return t->state() == net::Transport::State::Closed; });
    pump();
    for (auto m = got.rbegin(); m != got.rend(); ++m)
      if (auto* e = std::get_if<net::Error>(&*m)) return *e;
    return net::Error{net::ErrorCode::Malformed, "<no error message>"};
  }
  bool is_closed() const { return t->state() == net::Transport::State::Closed; }
  // The last message of this kind that came, or null.
  template <class M>
  const M* last() const {
    for (auto m = got.rbegin(); m != got.rend(); ++m)
      if (auto* x = std::get_if<M>(&*m)) return x;
    return nullptr;
  }
  // x makes a room, y joins it: true once both have the match's Start.
  static bool pair(Raw& x, Raw& y) {
    x.hello();
    y.hello();
    x.say(net::CreateRoom{3, 0, 0});
    if (!x.wait([&] { return x.count<net::RoomCreated>() == 1; })) return false;
    y.say(net::JoinRoom{std::get<net::RoomCreated>(x.got.back()).code, 1});
    return x.wait([&] { return x.count<net::Start>() == 1; }) && y.wait([&] { return y.count<net::Start>() == 1; });
  }
};

}  // namespace korv::online
