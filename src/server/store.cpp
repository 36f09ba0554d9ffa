/*
 * Keeps each match's record and batches in a map by id and answers through callbacks, with false
 * when the match is missing or, for open, already there.
 */
#include "server/store.h"

#include <algorithm>

namespace korv::server {

void MemoryStore::open(const MatchRecord& match, Done done) {
  const bool fresh = matches_.emplace(match.id, Entry{match, {}}).second;
  done(fresh);
}

void MemoryStore::append(std::uint64_t match, const net::Frames& batch, Done done) {
  auto it = matches_.find(match);
  if (it == matches_.end()) return done(false);
  it->second.batches.push_back(batch);
  done(true);
}

void MemoryStore::fetch(std::uint64_t match, std::uint32_t from, Fetched done) {
  auto it = matches_.find(match);
  if (it == matches_.end()) return done(false, {});
  // The search needs batches in frame order: with 0-9 and 10-19 kept, 12 starts at the second, and
  // 20 answers true with an empty list.
  const auto& all = it->second.batches;
  // The first batch that reaches `from`.
  auto first = std::lower_bound(all.begin(), all.end(), from,
                                [](const net::Frames& b, std::uint32_t f) { return b.last() < f; });
  done(true, std::vector<net::Frames>(first, all.end()));
}

void MemoryStore::close(std::uint64_t match, const std::string&, Done done) {
  done(matches_.erase(match) == 1);
}

}  // namespace korv::server
