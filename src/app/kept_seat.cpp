/*
 * Turns a kept seat into a short text and back: a head line, then a "key value" line each for
 * server, match, secret and name. The writer and the reader share the head and the lowercase hex
 * of the secret, so they must change together. A text that fails a check yields no seat, not a
 * half-filled one.
 */
#include "app/kept_seat.h"

#include <sstream>

#include "platform/kept_text.h"

namespace korv::app {

namespace {

constexpr const char* kHead = "korvinelda-seat 1";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<KeptSeat> read_seat(SettingsStorage& store) {
  std::string problem;
  const std::optional<std::string> text = store.read(problem);
  if (!text || text->empty()) return std::nullopt;
  std::istringstream in(*text);
  std::string head, key;
  if (!std::getline(in, head) || head != kHead) return std::nullopt;
  KeptSeat k;
  std::string secret;
  bool server = false, match = false, name = false;
  for (std::string line; std::getline(in, line);) {
    const auto sp = line.find(' ');
    if (sp == std::string::npos) return std::nullopt;
    key = line.substr(0, sp);
    // Only the first space splits the line, so a name may hold spaces itself.
    const std::string value = line.substr(sp + 1);
    if (key == "server") {
      k.server = value;
      server = true;
    } else if (key == "match") {
      try {
        std::size_t used = 0;
        k.seat.match = std::stoull(value, &used);
        // std::stoull stops quietly at a stray character, so "12x" is caught by `used` being 2,
        // not 3; no digits or overflow throws.
        match = used == value.size() && k.seat.match != 0;
      } catch (...) {
        return std::nullopt;
      }
    } else if (key == "secret") {
      secret = value;
    } else if (key == "name") {
      k.name = value;
      name = net::valid_name(value);
    }
  }
  // The exact length keeps the pair indexing below within the string.
  if (!server || !match || !name || secret.size() != 2 * net::kSecretBytes) return std::nullopt;
  for (std::size_t i = 0; i < net::kSecretBytes; ++i) {
    const int hi = hex_digit(secret[2 * i]), lo = hex_digit(secret[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "a7" becomes 10 * 16 + 7 = 167.
    k.seat.secret[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return k;
}

bool keep_seat(SettingsStorage& store, const KeptSeat& k) {
  static const char* digits = "0123456789abcdef";
  std::string secret;
  for (std::uint8_t b : k.seat.secret) {
    secret += digits[b >> 4];
    secret += digits[b & 15];
  }
  std::string problem;
  return store.write(std::string(kHead) + "\nserver " + k.server + "\nmatch " + std::to_string(k.seat.match) +
                         "\nsecret " + secret + "\nname " + k.name + "\n",
                     problem);
}

void forget_seat(SettingsStorage& store) {
  std::string problem;
  if (auto* file = dynamic_cast<platform::KeptText*>(&store)) file->remove(problem);
  else store.write("", problem);
}

}  // namespace korv::app
