// The parts of a "ws://HOST:PORT/PATH" address.
#pragma once
#include <string>

namespace korv::net {

struct WsUrl {
  std::string host;        // without brackets for an IPv6 address
  std::string port = "80";
  std::string path = "/";
};

// False for anything but a plain ws:// address with a host and, if given, a port of digits.
bool parse_ws_url(const std::string& url, WsUrl& out);

// In a browser, the page's own server as a WebSocket address ("ws://HOST:PORT/", "wss://"
// for a page served over https); elsewhere empty.
std::string page_server();

}  // namespace korv::net
