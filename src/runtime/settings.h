// What the game remembers between runs: a small typed key/value store. Each key is one row
// of a table (its name, its kind, the values it may take and its default); the store keeps
// the current value of every key, answers it by name and turns the whole into a short text
// and back. Where the text lives between runs (a file, a browser's storage) is the
// platform's business, behind SettingsStorage; a store without storage (tests, headless
// runs, replays) simply forgets everything when the game ends.
//
// The text, one key a line between a header and an end line, so that a cut-short or
// foreign file is told from a good one:
//   korvinelda-settings 1
//   volume 80
//   name Big Al
//   end
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace korv {

struct SettingKey {
  enum class Kind { Number, Text };
  std::string name;
  Kind kind = Kind::Number;
  long min = 0, max = 0;     // a number's range, ends included
  std::vector<long> only;    // a number's allowed values, when not all of the range
  std::size_t max_chars = 0; // a text's longest, in characters (no control characters)
  std::vector<std::string> words;  // a text's allowed values, when not any text
  std::string fallback;      // the default, as written in the text
};

// One-line key rows.
SettingKey number_key(const char* name, long min, long max, long fallback);
SettingKey choice_key(const char* name, std::initializer_list<long> values, long fallback);
SettingKey text_key(const char* name, std::size_t max_chars, const char* fallback);
SettingKey word_key(const char* name, std::initializer_list<const char*> words, const char* fallback);

// Where the store's text is kept between runs.
class SettingsStorage {
 public:
  virtual ~SettingsStorage() = default;
  // The text kept, or none when nothing is kept yet. On a failure to read answers none
  // and says why in `problem`.
  virtual std::optional<std::string> read(std::string& problem) = 0;
  // Replaces the kept text as one step (never half written); false with `problem` on failure.
  virtual bool write(const std::string& text, std::string& problem) = 0;
  // Where it is kept, for messages ("/home/ann/.config/korvinelda/settings").
  virtual std::string where() const = 0;
};

class SettingsStore {
 public:
  // Adds keys (a name defined twice keeps its first row). Every key starts at its default.
  void define(const std::vector<SettingKey>& keys);

  long number(const std::string& key) const;
  // A text key's value; for a number, the number as written.
  const std::string& text(const std::string& key) const;
  // Sets a key; a value the key does not allow, or an unknown key, is ignored. Answers
  // whether the value was taken.
  bool set(const std::string& key, long value);
  bool set(const std::string& key, const std::string& value);
  // Sets a key from its value as written in the text, whatever its kind.
  bool assign(const std::string& key, const std::string& written);
  bool valid(const std::string& key, const std::string& written) const;
  // Every key as written, in table order: (name, value).
  std::vector<std::pair<std::string, std::string>> values() const;

  // The whole store as text. Lines of keys this build does not know, read from a newer
  // build's text, are written back as they came.
  std::string write() const;
  // Takes the values of a text. A text that is not one (no header, no end line, a line
  // that is not "key value", a key twice, too long) changes nothing and answers false with
  // the reason in `problem`. A known key whose value it does not allow keeps its default
  // and is named in `fallbacks`.
  bool read(const std::string& text, std::string& problem, std::vector<std::string>& fallbacks);

  // --- keeping it between runs ---
  // Reads the storage's text now (every problem goes to standard error, one line, and the
  // defaults stay), and from then on writes every change there.
  void keep_in(SettingsStorage* storage);
  bool kept() const { return storage_ != nullptr; }
  // Writes the text out when something changed and nothing has changed for a little
  // while (`frame` is the game's frame counter), so a dragged slider writes once.
  void settle(long frame);
  // Writes the text out now if anything changed since the last write.
  void save();

 private:
  struct Entry {
    SettingKey key;
    std::string value;
  };
  const Entry* find(const std::string& key) const;
  Entry* find(const std::string& key);

  std::vector<Entry> entries_;
  std::vector<std::string> foreign_;  // "key value" lines of keys this build does not know
  SettingsStorage* storage_ = nullptr;
  bool dirty_ = false;       // changed since the last write
  long changes_ = 0;         // every change counts one
  long seen_changes_ = 0, seen_at_ = 0;  // what settle saw last, and in which frame
  bool write_failed_ = false;  // said once on standard error until a write succeeds again
};

}  // namespace korv
