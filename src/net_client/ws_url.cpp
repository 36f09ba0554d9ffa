#include "net_client/ws_url.h"

#include <cctype>

namespace korv::net {

bool parse_ws_url(const std::string& url, WsUrl& out) {
  const std::string scheme = "ws://";
  if (url.rfind(scheme, 0) != 0) return false;
  std::string rest = url.substr(scheme.size());
  WsUrl u;
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    u.path = rest.substr(slash);
    rest.resize(slash);
  }
  std::string hostport = rest;
  // Brackets keep an IPv6 address's own colons apart from the port's: [::1]:8080 gives host ::1
  // and port 8080.
  if (!hostport.empty() && hostport[0] == '[') {
    auto close = hostport.find(']');
    if (close == std::string::npos) return false;
    u.host = hostport.substr(1, close - 1);
    hostport = hostport.substr(close + 1);
    if (!hostport.empty() && hostport[0] != ':') return false;
    if (!hostport.empty()) u.port = hostport.substr(1);
  } else if (auto colon = hostport.rfind(':'); colon != std::string::npos) {
    u.host = hostport.substr(0, colon);
    u.port = hostport.substr(colon + 1);
  } else {
    u.host = hostport;
  }
  if (u.host.empty() || u.port.empty() || u.port.size() > 5) return false;
  for (char c : u.port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  for (char c : u.host + u.path)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  out = u;
  return true;
}

}  // namespace korv::net
