// Where the server keeps each match: its setup and its input log, in order. Every call
// answers through a callback, so a store may be a map in memory (MemoryStore, answering at
// once), an embedded database committing to disk, or a shared one across the network.
// Callbacks run on the server's own thread, in the order of the calls that led to them.
// The server relays an input batch to the other device only once the store has kept it,
// so what a device has seen is always in the store: a rejoin fetches from frame 0.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace korv::server {

struct MatchRecord {
  std::uint64_t id = 0;
  std::string code;
  std::uint64_t seed = 0;
  net::CreateRoom setup;
  net::Player left, right;
};

class MatchStore {
 public:
  using Done = std::function<void(bool ok)>;
  using Fetched = std::function<void(bool ok, std::vector<net::Frames> batches)>;
  virtual ~MatchStore() = default;

  // A new match, before any of its input.
  virtual void open(const MatchRecord& match, Done done) = 0;
  // The next batch of the match's input, already checked (contiguous, from the owner).
  virtual void append(std::uint64_t match, const net::Frames& batch, Done done) = 0;
  // The match's input from frame `from` on (0: all of it), as batches in order; the first
  // batch may start before `from`.
  virtual void fetch(std::uint64_t match, std::uint32_t from, Fetched done) = 0;
  // The match is over: `summary` is the result line the server computed.
  virtual void close(std::uint64_t match, const std::string& summary, Done done) = 0;
};

// Keeps open matches in memory and forgets a match once it is closed.
class MemoryStore final : public MatchStore {
 public:
  void open(const MatchRecord& match, Done done) override;
  void append(std::uint64_t match, const net::Frames& batch, Done done) override;
  void fetch(std::uint64_t match, std::uint32_t from, Fetched done) override;
  void close(std::uint64_t match, const std::string& summary, Done done) override;
  std::size_t matches() const { return matches_.size(); }

 private:
  struct Entry {
    MatchRecord record;
    std::vector<net::Frames> batches;
  };
  std::map<std::uint64_t, Entry> matches_;
};

}  // namespace korv::server
