/*
 * Keeps settings as their written text and checks each new value against its key's row before
 * taking it. Keys have to be defined before keep_in reads the stored text, because a line whose
 * key is unknown at that moment is set aside as foreign rather than turned into a value. From then
 * on assign marks the store dirty and counts the change, settle watches that count frame by frame,
 * and save hands the whole text to the storage. A text is parsed completely before the first value
 * moves, so a refused one leaves the store as it was.
 */
#include "runtime/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "runtime/image.h"

namespace korv {

namespace {

// read compares this whole line, so changing the number at its end makes every text written before
// unreadable.
constexpr const char* kHeader = "korvinelda-settings 1";
constexpr const char* kEnd = "end";
constexpr std::size_t kLongestText = 16 * 1024;  // far more than any settings text
// A change is written once nothing more has changed for this many frames (a third of a
// second): a slider dragged across its track is written once, when it comes to rest.
constexpr long kSettleFrames = 20;

// The first space ends a key in the text, so a key may not contain one.
bool key_name(const std::string& s) {
  if (s.empty() || s.size() > 40) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The whole string has to be consumed, so "80x" gives none. Leading zeros pass: "080" is 80. A
// number too large for long gives none through ec.
std::optional<long> whole_number(const std::string& s) {
  long n = 0;
  if (s.empty() || s.size() > 18 || s[0] == '+') return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// Printable UTF-8, at most `max_chars` characters.
bool printable_text(const std::string& s, std::size_t max_chars) {
  // Refusing codes below 0x20 also refuses newlines, which keeps a value on its own line in the
  // text. An empty string passes, whatever the limit.
  std::size_t i = 0, chars = 0;
  while (i < s.size()) {
    const std::size_t at = i;
    const char32_t c = next_utf8(s, i);
    if (c == 0xFFFD && s.compare(at, 3, "\xEF\xBF\xBD") != 0) return false;  // a malformed byte
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    if (++chars > max_chars) return false;
  }
  return true;
}

// With a word list the length limit is not consulted, so word_key can leave it at 0. Without one,
// a limit of 0 admits just the empty text.
bool allowed(const SettingKey& k, const std::string& written) {
  if (k.kind == SettingKey::Kind::Text)
    return k.words.empty() ? printable_text(written, k.max_chars)
                           : std::find(k.words.begin(), k.words.end(), written) != k.words.end();
  std::optional<long> n = whole_number(written);
  if (!n || *n < k.min || *n > k.max) return false;
  return k.only.empty() || std::find(k.only.begin(), k.only.end(), *n) != k.only.end();
}

}  // namespace

SettingKey number_key(const char* name, long min, long max, long fallback) {
  SettingKey k;
  k.name = name;
  k.min = min;
  k.max = max;
  k.fallback = std::to_string(fallback);
  return k;
}

// Needs at least one value, since the smallest and largest are read from the list.
SettingKey choice_key(const char* name, std::initializer_list<long> values, long fallback) {
  SettingKey k = number_key(name, *std::min_element(values.begin(), values.end()),
                            *std::max_element(values.begin(), values.end()), fallback);
  k.only = values;
  return k;
}

SettingKey text_key(const char* name, std::size_t max_chars, const char* fallback) {
  SettingKey k;
  k.name = name;
  k.kind = SettingKey::Kind::Text;
  k.max_chars = max_chars;
  k.fallback = fallback;
  return k;
}

SettingKey word_key(const char* name, std::initializer_list<const char*> words, const char* fallback) {
  SettingKey k = text_key(name, 0, fallback);
  for (const char* w : words) k.words.emplace_back(w);
  return k;
}

void SettingsStore::define(const std::vector<SettingKey>& keys) {
  for (const SettingKey& k : keys)
    if (!find(k.name)) entries_.push_back({k, k.fallback});
}

const SettingsStore::Entry* SettingsStore::find(const std::string& key) const {
  for (const Entry& e : entries_)
    if (e.key.name == key) return &e;
  return nullptr;
}

SettingsStore::Entry* SettingsStore::find(const std::string& key) {
  for (Entry& e : entries_)
    if (e.key.name == key) return &e;
  return nullptr;
}

long SettingsStore::number(const std::string& key) const {
  const Entry* e = find(key);
  if (!e || e->key.kind != SettingKey::Kind::Number) return 0;
  return whole_number(e->value).value_or(0);
}

// The static empty string gives an unknown key something to refer to after the call returns. A
// reference to a known value shows later changes to it, and define may invalidate it by growing
// the table.
const std::string& SettingsStore::text(const std::string& key) const {
  static const std::string none;
  const Entry* e = find(key);
  return e ? e->value : none;
}

bool SettingsStore::valid(const std::string& key, const std::string& written) const {
  const Entry* e = find(key);
  return e && allowed(e->key, written);
}

bool SettingsStore::assign(const std::string& key, const std::string& value) {
  Entry* e = find(key);
  if (!e || !allowed(e->key, value)) return false;
  // Setting the value already held succeeds without causing a write. The comparison is by text, so
  // "080" and "80" count as different.
  if (e->value != value) {
    e->value = value;
    dirty_ = true;
    ++changes_;
  }
  return true;
}

bool SettingsStore::set(const std::string& key, long value) {
  const Entry* e = find(key);
  return e && e->key.kind == SettingKey::Kind::Number && assign(key, std::to_string(value));
}

bool SettingsStore::set(const std::string& key, const std::string& value) {
  const Entry* e = find(key);
  return e && e->key.kind == SettingKey::Kind::Text && assign(key, value);
}

std::vector<std::pair<std::string, std::string>> SettingsStore::values() const {
  std::vector<std::pair<std::string, std::string>> v;
  for (const Entry& e : entries_) v.emplace_back(e.key.name, e.value);
  return v;
}

std::string SettingsStore::write() const {
  std::string s = std::string(kHeader) + "\n";
  for (const Entry& e : entries_) s += e.key.name + " " + e.value + "\n";
  for (const std::string& line : foreign_) s += line + "\n";
  return s + kEnd + "\n";
}

bool SettingsStore::read(const std::string& text, std::string& problem, std::vector<std::string>& fallbacks) {
  if (text.size() > kLongestText) {
    problem = "it is too long";
    return false;
  }
  if (text.rfind(std::string(kHeader) + "\n", 0) != 0) {
    problem = "it is not a settings file of this game";
    return false;
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      problem = "it is cut short";  // every line, the end line too, ends with a newline
      return false;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  // The header and end line alone make a good text with no values, which puts every key at its
  // default.
  if (lines.size() < 2 || lines.back() != kEnd) {
    problem = "it is cut short";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> seen;
  for (std::size_t n = 1; n + 1 < lines.size(); ++n) {
    const std::string& line = lines[n];
    // Only the first space separates: "name Big Al" gives the key "name" and the value "Big Al".
    const std::size_t sp = line.find(' ');
    std::string key = line.substr(0, sp);
    std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (sp == std::string::npos || !key_name(key) || !printable_text(value, kLongestText)) {
      problem = "line " + std::to_string(n + 1) + " is not 'name value'";
      return false;
    }
    if (std::any_of(seen.begin(), seen.end(), [&](const auto& kv) { return kv.first == key; })) {
      problem = "'" + key + "' is there twice";
      return false;
    }
    seen.emplace_back(std::move(key), std::move(value));
  }
  // Nothing can be refused from here on, so the old state may go. Keys the text doesn't mention
  // return to their defaults.
  fallbacks.clear();
  foreign_.clear();
  for (Entry& e : entries_) e.value = e.key.fallback;
  for (const auto& [key, value] : seen) {
    Entry* e = find(key);
    if (!e) foreign_.push_back(key + " " + value);
    else if (allowed(e->key, value)) e->value = value;
    else fallbacks.push_back(key);
  }
  return true;
}

void SettingsStore::keep_in(SettingsStorage* storage) {
  storage_ = storage;
  dirty_ = false;
  if (!storage_) return;
  std::string problem;
  std::optional<std::string> text = storage_->read(problem);
  // No text and no problem means nothing has been kept yet, which is no cause for a message.
  if (!text) {
    if (!problem.empty())
      std::fprintf(stderr, "korvinelda: cannot read the settings %s (%s); playing with the defaults\n",
                   storage_->where().c_str(), problem.c_str());
    return;
  }
  std::vector<std::string> fallbacks;
  // A refused text stays in the storage until a later change is saved over it.
  if (!read(*text, problem, fallbacks)) {
    std::fprintf(stderr, "korvinelda: the settings %s are ignored: %s; playing with the defaults\n",
                 storage_->where().c_str(), problem.c_str());
    return;
  }
  if (!fallbacks.empty()) {
    std::string names;
    for (const std::string& f : fallbacks) names += (names.empty() ? "" : ", ") + f;
    std::fprintf(stderr, "korvinelda: the settings %s hold values out of range for %s; their defaults are used\n",
                 storage_->where().c_str(), names.c_str());
    // The mended text is written out at the next save.
    dirty_ = true;
    ++changes_;
  }
}

void SettingsStore::settle(long frame) {
  if (!dirty_ || !storage_) return;
  // Each new change restarts the wait. Changes seen at frames 100 and 110 are written at frame
  // 130, when 130 - 110 reaches kSettleFrames.
  if (changes_ != seen_changes_) {
    seen_changes_ = changes_;
    seen_at_ = frame;
    return;
  }
  if (frame - seen_at_ >= kSettleFrames) save();
}

void SettingsStore::save() {
  if (!dirty_ || !storage_) return;
  std::string problem;
  if (storage_->write(write(), problem)) {
    dirty_ = false;
    write_failed_ = false;
    return;
  }
  // Said once: the game goes on, and the next change tries again.
  if (!write_failed_)
    std::fprintf(stderr, "korvinelda: cannot keep the settings in %s (%s)\n", storage_->where().c_str(),
                 problem.c_str());
  write_failed_ = true;
  // Left dirty, the store would be written again on every settle, since the quiet time has already
  // passed.
  dirty_ = false;
}

}  // namespace korv
