#include "server/journal.h"

#include <algorithm>

namespace korv::server {

std::uint64_t MemoryJournal::frames(std::uint64_t id, const net::Frames& batch, const std::string& bytes) {
  Log& log = logs_[id];
  log.index.emplace_back(batch.first, log.bytes.size());
  log.bytes += static_cast<char>(bytes.size() & 0xff);
  log.bytes += static_cast<char>(bytes.size() >> 8);
  log.bytes += bytes;
  return ++seq_;
}

std::uint64_t MemoryJournal::over(std::uint64_t id, const std::string&, const std::string&, double) {
  logs_.erase(id);
  return ++seq_;
}

void MemoryJournal::fetch(std::uint64_t id, std::uint32_t from, MatchStore::Fetched done) {
  std::vector<net::Frames> batches;
  auto it = logs_.find(id);
  if (it != logs_.end()) {
    const Log& log = it->second;
    // The last batch that starts at or before `from`: it holds `from`, or nothing does.
    auto at = std::upper_bound(log.index.begin(), log.index.end(), from,
                               [](std::uint32_t f, const auto& e) { return f < e.first; });
    if (at != log.index.begin()) --at;
    for (std::size_t p = at == log.index.end() ? log.bytes.size() : at->second; p + 2 <= log.bytes.size();) {
      const std::size_t n = static_cast<unsigned char>(log.bytes[p]) | static_cast<std::size_t>(static_cast<unsigned char>(log.bytes[p + 1])) << 8;
      net::DecodedClient d = net::decode_client(std::string_view(log.bytes).substr(p + 2, n));
      if (auto* f = std::get_if<net::Frames>(&d.message); d.ok() && f) batches.push_back(std::move(*f));
      p += 2 + n;
    }
  }
  post_([done = std::move(done), batches = std::move(batches)]() mutable { done(true, std::move(batches)); });
}

}  // namespace korv::server
