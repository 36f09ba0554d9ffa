// Sizes and places of the results screen's and the store's art, shared by the sprites
// that are painted to them and the objects that place and press them.
#pragma once

namespace korv::layout {

// Results screen.
inline constexpr double kScorePanelX = 108, kScorePanelY = 40;
inline constexpr int kScorePanelW = 584, kScorePanelH = 420;
inline constexpr int kScoreButtonW = 188, kScoreButtonH = 60;  // spr_score_accept
inline constexpr double kScoreMainX = 202, kScoreMainY = 386;
inline constexpr double kScoreShopX = 410, kScoreShopY = 386;
inline constexpr int kScoreTankW = 96, kScoreTankH = 56;  // spr_score_tank, origin at its centre
inline constexpr int kWinnerSize = 64;                    // spr_winner, origin at its centre

// Store.
inline constexpr int kStoreRows = 8;
inline constexpr double kStoreRowTop = 48, kStoreRowStep = 50;
inline constexpr double kStorePriceX = 380, kStoreBuyX = 475, kStoreStockX = 546;
// spr_store_board is the whole page without what differs between pages: spr_store1..4 hold
// a page's tabs and weapon icons (the page's left strip, kStoreStripW x kStoreStripH from
// kStoreStripY down; their origin puts them in place when drawn at the page's origin), and
// the weapon names are written at kStoreNameX in the row's middle.
inline constexpr int kStoreStripY = 44, kStoreStripW = 108, kStoreStripH = 408;
inline constexpr double kStoreNameX = 118;
// button_buy, button_notok: placed at the row's top, the face sits in the row's middle.
inline constexpr int kBuyButtonW = 64, kBuyButtonH = 48, kBuyFaceTop = 8, kBuyFaceH = 32;
inline constexpr double kStoreTabRight = 50;              // tabs: touch x < 50
struct TabSpan { double top, bottom; };                   // touch y strictly between
inline constexpr TabSpan kStoreTabs[4] = {{48, 144}, {148, 242}, {246, 340}, {344, 440}};
inline constexpr double kStorePlayerX = 644, kStorePlayerY = 50;  // spr_store_player
inline constexpr double kStoreMoneyX = 644, kStoreMoneyY = 100;   // spr_store_button2
inline constexpr int kStorePanelW = 146, kStorePanelH = 42;
inline constexpr double kBattleX = 644, kBattleY = 392;  // spr_store_battle
inline constexpr int kBattleW = 146, kBattleH = 56;
// The hand-over between two people's shopping: a panel in the middle of the screen with its
// start key near its foot (relative to the panel's top-left).
inline constexpr double kHandoverX = 200, kHandoverY = 110;
inline constexpr int kHandoverW = 400, kHandoverH = 260;
inline constexpr double kHandoverKeyX = 110, kHandoverKeyY = 186;
inline constexpr int kHandoverKeyW = 180, kHandoverKeyH = 54;
// The store-page panel, anchored at the screen centre.
inline constexpr double kFullbuyX = 400, kFullbuyY = 240;
inline constexpr double kFullbuyArtX = 410, kFullbuyArtY = 250;  // top-left of spr_fullbuy
inline constexpr int kFullbuyW = 344, kFullbuyH = 126;

}  // namespace korv::layout
