// The Lua scripts the Redis store runs inside Redis, one per decision, so that each is
// atomic across every server process sharing the store: a room opening under a free code,
// a join, a seat taken back, the referee's checks on a batch of input (the owner, the next
// frame, the clock) with its append to the log, a digest compared with the other side's,
// an End, a player leaving, a time-out, a finished match recorded by the one process that
// replayed it, a dead process's seats given up. They are the same rules as Match and
// LocalStore, in Redis's own language.
#pragma once
#include <string>
#include <vector>

namespace korv::server {

struct RedisScript {
  const char* name;
  std::string source;
};

// Every script, by name: open, join, claim, release, frames, digest, end, leave, expire,
// finished, reap, adopt.
const std::vector<RedisScript>& redis_scripts();

}  // namespace korv::server
