// The seat of an online match this device plays, kept on disk while the match lasts, so
// that a game closed or killed in the middle of it finds the match again when it starts:
// the server's address, the match and the seat's rejoin secret, and this person's name.
//
// The secret is what lets a device take the seat back: it is kept in a file of the
// user's state directory that only the user may read (the file is made private, as every
// text the game keeps), never printed or logged, and removed as the match ends. It is not
// enciphered: without a key store of the system's there is nowhere safer to keep a key.
#pragma once
#include <optional>
#include <string>

#include "net/protocol.h"
#include "runtime/settings.h"

namespace korv::app {

struct KeptSeat {
  std::string server;
  net::Seat seat;
  std::string name;
};

// The seat kept in `store`, if a whole and well-formed one is there.
std::optional<KeptSeat> read_seat(SettingsStorage& store);
// Keeps it (replacing any); false when it could not be written.
bool keep_seat(SettingsStorage& store, const KeptSeat& seat);
// Nothing kept any more (the match is over).
void forget_seat(SettingsStorage& store);

}  // namespace korv::app
