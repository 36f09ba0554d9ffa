// A token bucket: `rate` tokens a second, at most `burst` saved up.
#pragma once
#include <algorithm>

namespace korv::server {

class TokenBucket {
 public:
  TokenBucket(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}
  // Takes `n` tokens at time `now` (seconds); false when there are not that many.
  bool take(double now, double n = 1) {
    tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
    last_ = now;
    if (tokens_ < n) return false;
    tokens_ -= n;
    return true;
  }

 private:
  double rate_, burst_, tokens_, last_ = 0;
};

}  // namespace korv::server
