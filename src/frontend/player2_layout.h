// Where the second player's card puts its parts, in screen pixels: shared by the card that
// presses them and the art painted to them.
#pragma once

namespace korv::player2_layout {

inline constexpr double kX = 180, kY = 100, kW = 440, kH = 262;
inline constexpr double kFieldLeft = 290, kFieldTop = kY + 38, kFieldW = 300, kFieldH = 46;
inline constexpr double kTileLeft = 290, kTileTop = kY + 98, kTileStep = 60, kTileW = 51, kTileH = 48;
inline constexpr double kOkX = 313, kOkY = kY + 186, kOkW = 174, kOkH = 50;
inline constexpr double kGuideLeft = 262, kGuideRight = 284;  // the dotted guides from the captions

}  // namespace korv::player2_layout
