// Sound by name. The SDL2_mixer backend plays for real; the recording backend keeps a log
// and answers is_playing for each sound's real length in frames, so tests can hear.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace korv {

class Assets;

class Audio {
 public:
  virtual ~Audio() = default;
  virtual void play(const std::string& name) = 0;  // once
  virtual void loop(const std::string& name) = 0;  // until stopped
  virtual void stop(const std::string& name) = 0;  // every playing copy
  virtual void stop_all() = 0;
  virtual bool is_playing(const std::string& name) const = 0;
  virtual void set_master_volume(double v) = 0;  // 0..1
  virtual double master_volume() const = 0;
  // Called once per game frame; lets the recording backend keep time.
  virtual void advance_frame() {}
};

// Plays nothing, remembers everything: the log of calls and which sounds still sound. The
// log holds the calls that changed something (a volume set again to what it was is not one)
// and at most the last kLogKept of them, so a long headless run does not pile it up.
class RecordingAudio final : public Audio {
 public:
  struct Call {
    long frame;
    std::string what;  // "play", "loop", "stop", "stop_all", "volume"
    std::string name;
  };
  static constexpr std::size_t kLogKept = 8192;
  explicit RecordingAudio(const Assets* assets = nullptr) : assets_(assets) {}
  void play(const std::string& name) override;
  void loop(const std::string& name) override;
  void stop(const std::string& name) override;
  void stop_all() override;
  bool is_playing(const std::string& name) const override;
  void set_master_volume(double v) override;
  double master_volume() const override { return volume_; }
  void advance_frame() override;

  const std::vector<Call>& calls() const { return calls_; }  // oldest first
  int count(const std::string& what, const std::string& name) const;  // calls of that kind
  void clear_log() { calls_.clear(); }

 private:
  void log(const char* what, const std::string& name);

  const Assets* assets_;
  long frame_ = 0;
  double volume_ = 1;
  bool volume_logged_ = false;  // the game sets the volume every frame, mostly to the same value
  std::vector<Call> calls_;
  std::map<std::string, std::vector<long>> playing_;  // name -> end frame per copy (-1 = looping)
};

}  // namespace korv
