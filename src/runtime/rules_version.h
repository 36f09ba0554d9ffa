// The version of the game's rules, as far as a match is concerned. Raise it by one whenever
// the match log of the same seed and the same input can come out different: a rule, a
// weapon, the computer's play, the order of random draws or of the frame, the math under
// them. Recordings name it, and one made under another version is refused rather than
// replayed into a silent divergence.
#pragma once

namespace korv {

inline constexpr int kRulesVersion = 2;

}  // namespace korv
