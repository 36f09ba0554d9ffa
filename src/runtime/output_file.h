// A file a run writes (the match log, a recording, a screenshot), where no error goes
// unnoticed:
// - opened up front, so a bad path is known before the game starts, yet what an existing
//   file held stays until start(): a run refused on its options destroys nothing;
// - written in whole pieces, each handed to the system in one go, so a process killed in
//   the middle leaves the file ending where a piece ended (a power cut may lose what came
//   after the last sync(), never what came before);
// - every write, the sync and the close checked; the first error is kept, with the
//   system's reason, and later writes are refused.
#pragma once
#include <string>
#include <string_view>

namespace korv {

// Where a run's bytes go as it writes them: a file, or the match kept for the player.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(std::string_view bytes) = 0;  // all the bytes, or false
  virtual bool sync() = 0;                         // what was written survives a power cut
  virtual bool close() = 0;
  virtual bool failed() const = 0;
  virtual std::string written() const = 0;  // everything written so far
};

class OutputFile final : public ByteSink {
 public:
  // `what` names the file in messages: "the trace", "the recording".
  explicit OutputFile(std::string what) : what_(std::move(what)) {}
  ~OutputFile() override;  // closes, unchecked: call close() to hear about errors
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks that `path` can be written, making it if it is missing. False, with error(), if not.
  bool open(const std::string& path);
  // The run starts: empties the file of what it held before.
  bool start();
  // The run was refused: closes, and removes the file when open() made it.
  void discard();

  bool write(std::string_view bytes) override;  // all the bytes, or false
  bool sync() override;                         // what was written survives the machine's power going
  bool close() override;

  bool is_open() const { return fd_ >= 0; }
  bool failed() const override { return !error_.empty(); }
  std::string written() const override;  // read back from the file
  // "cannot write the trace 'out.log': No space left on device"
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  bool fail();  // keeps errno's reason; answers false

  std::string what_, path_, error_;
  int fd_ = -1;
  bool made_ = false;    // open() created the file
  bool regular_ = false;  // a plain file (not /dev/stdout or /dev/full): it can be emptied and synced
};

}  // namespace korv
