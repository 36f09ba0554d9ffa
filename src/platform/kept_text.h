// Texts the game keeps between runs for the player: its settings and the match in
// progress. On a desktop each is a file in the game's XDG base directory of its kind
// ($XDG_CONFIG_HOME/korvinelda for settings, $XDG_STATE_HOME/korvinelda for the match,
// ~/.config and ~/.local/state when unset); in a browser, an item of the page's local
// storage. A whole write never leaves half a text behind: it goes to a new file beside
// the old one, is forced to the disk and renamed over it.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "runtime/settings.h"

namespace korv::platform {

enum class UserDir { Config, State };

// The game's directory of that kind ("/home/ann/.config/korvinelda"); none, saying why in
// `problem`, when neither the XDG variable (an absolute path) nor $HOME gives one.
std::optional<std::string> user_dir(UserDir kind, std::string& problem);

class KeptText final : public SettingsStorage {
 public:
  // The text `name` of the user's directory `kind`; none (with `problem`) when there is no
  // such directory. `max_bytes`: a longer text reads as damaged.
  static std::unique_ptr<KeptText> open(UserDir kind, const std::string& name, std::size_t max_bytes,
                                        std::string& problem);
  // A file of the desktop at `path` (tests, and the setting-aside of a damaged text).
  KeptText(std::string path, std::size_t max_bytes) : path_(std::move(path)), max_bytes_(max_bytes) {}

  // The text, or none: nothing kept yet (empty `problem`), or unreadable, not a plain file,
  // too long (`problem` says which).
  std::optional<std::string> read(std::string& problem) override;
  // Replaces the whole text in one step, making the directories on the way if need be.
  bool write(const std::string& text, std::string& problem) override;
  // Adds to the end of the text, handed to the system at once (not forced to the disk).
  bool append(const std::string& text, std::string& problem);
  bool remove(std::string& problem);  // nothing kept counts as removed
  // Keeps the text under another name beside this one (a damaged match set aside).
  bool rename_to(const std::string& name, std::string& problem);
  std::string where() const override { return path_; }

 private:
  std::string path_;  // a desktop file, or in a browser the storage item's name
  std::size_t max_bytes_;
};

// A browser page that leaves the game to continue a kept match loads itself again: it
// asks first, and the page that loads takes the request (once). A desktop keeps its window
// and asks nothing.
void ask_resume_after_reload();
bool take_resume_request();

}  // namespace korv::platform
