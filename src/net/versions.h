// The two numbers a client and the server compare before anything else: the protocol's
// version (the messages and their layout) and the rules' version (how the game plays). A
// device whose numbers differ from the server's is refused with a message saying which.
#pragma once
#include <cstdint>

#include "runtime/rules_version.h"

namespace korv::net {

// Raised whenever a message changes its layout or meaning.
inline constexpr std::uint16_t kProtocolVersion = 3;  // 2: the gamepad in the input; 3: rejoin

// The version of the game's rules (the one recordings name too): two builds with the same
// number play the same match from the same seed and inputs, frame for frame.
inline constexpr std::uint32_t kRulesVersion = static_cast<std::uint32_t>(::korv::kRulesVersion);

}  // namespace korv::net
