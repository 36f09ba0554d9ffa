/*
 * Traces each request for the store page before handing the address to an opener.
 */
#include "between_rounds/store_link.h"

namespace korv {

void open_store_page(Game& game) {
  game.trace().event(game.frame_count(), "store_page", {{"address", kStorePageAddress}});
  if (auto& open = game.state<StoreLink>().open) open(kStorePageAddress);
}

}  // namespace korv
