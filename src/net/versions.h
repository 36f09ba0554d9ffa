// The two numbers a client and the server compare before anything else: the protocol's
// version (the messages and their layout) and the rules' version (how the game plays). A
// device whose numbers differ from the server's is refused with a message saying which.
#pragma once
#include <cstdint>

namespace korv::net {

// Raised whenever a message changes its layout or meaning.
inline constexpr std::uint16_t kProtocolVersion = 1;

// The version of the game's rules: two builds with the same number play the same match from
// the same seed and inputs, frame for frame. Raised with every change to how a match plays.
// This is the one place online play reads it from.
inline constexpr std::uint32_t kRulesVersion = 1;

}  // namespace korv::net
