/*
 * Packs each match's input into one string of length-prefixed messages with an index beside it,
 * and decodes them again on request. MemoryJournal makes a match's log at its first batch, drops
 * it when the match is over, and hands fetched batches to post_.
 */
#include "server/journal.h"

#include <algorithm>

namespace korv::server {

// The index entry must come first: it takes the string's size as the place where the prefix will
// start. The length goes low byte first, so 300 is written as 44, 1, 0, 0.
void BatchLog::add(std::uint32_t first, const std::string& bytes, std::uint64_t seq) {
  index_.push_back(Entry{first, bytes_.size(), seq});
  const std::uint32_t n = static_cast<std::uint32_t>(bytes.size());
  for (int shift = 0; shift < 32; shift += 8) bytes_ += static_cast<char>((n >> shift) & 0xff);
  bytes_ += bytes;
}

// With batches starting at 0, 10 and 20, frame 12 finds 20 and steps back to 10, so the first
// batch may begin before `from`.
bool BatchLog::read(std::uint32_t from, std::uint64_t upto, std::vector<net::Frames>& out) const {
  // The last batch that starts at or before `from`: it holds `from`, or nothing does.
  auto at = std::upper_bound(index_.begin(), index_.end(), from, [](std::uint32_t f, const Entry& e) { return f < e.first; });
  if (at != index_.begin()) --at;
  for (; at != index_.end() && at->seq <= upto; ++at) {
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at->at + i])) << (8 * i);
    net::DecodedClient d = net::decode_client(std::string_view(bytes_).substr(at->at + 4, n));
    auto* f = std::get_if<net::Frames>(&d.message);
    if (!d.ok() || !f) return false;
    out.push_back(std::move(*f));
  }
  return true;
}

std::uint64_t MemoryJournal::frames(std::uint64_t id, const net::Frames& batch, const std::string& bytes) {
  logs_[id].add(batch.first, bytes, ++seq_);
  return seq_;
}

std::uint64_t MemoryJournal::over(std::uint64_t id, const std::string&, const std::string&, double) {
  logs_.erase(id);
  return ++seq_;
}

void MemoryJournal::fetch(std::uint64_t id, std::uint32_t from, MatchStore::Fetched done) {
  std::vector<net::Frames> batches;
  if (auto it = logs_.find(id); it != logs_.end()) it->second.read(from, seq_, batches);
  post_([done = std::move(done), batches = std::move(batches)]() mutable { done(true, std::move(batches)); });
}

}  // namespace korv::server
