// Rejoin secrets on the server's side: made from the system's random source, handed to the
// device once, and kept only as their SHA-256 hash, which is what the stores compare. A
// secret is a credential: it is never logged and never stored as it is.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/protocol.h"

namespace korv::server {

using SecretHash = std::array<std::uint8_t, 32>;

// A new secret from the operating system's random source (getrandom).
net::Secret new_secret();
SecretHash hash_secret(const net::Secret& secret);
// Compares two hashes in time that does not depend on where they differ.
bool same_hash(const SecretHash& a, const SecretHash& b);

// SHA-256 of any bytes.
SecretHash sha256(std::string_view bytes);
std::string to_hex(const SecretHash& h);

}  // namespace korv::server
