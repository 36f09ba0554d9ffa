/*
 * Turns a request's target into a file on disk, or into an error status. The query is cut off, the
 * rest is split into decoded words, and these are joined to the canonical root. The result is then
 * resolved through its links and compared with that root, which catches what the words alone can't
 * show. A compressed sibling must pass the same check before it replaces the plain file.
 */
#include "server/web_files.h"

#include <cctype>
#include <system_error>
#include <vector>

namespace korv::server {

namespace fs = std::filesystem;

namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path's words after percent-decoding, or false when the path is not one we serve:
// bad escapes, control bytes, backslashes, and any word that starts with a dot ("..",
// ".", hidden files).
bool path_words(std::string_view path, std::vector<std::string>& words) {
  std::string word;
  // Empty words are dropped, so "//a/" gives just "a". The dot test sees the decoded word, so
  // "%2e%2e" fails like "..".
  auto end_word = [&] {
    if (!word.empty() && word[0] == '.') return false;
    if (!word.empty()) words.push_back(word);
    word.clear();
    return true;
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '%') {
      // Both digits must lie inside the path: in "/%4" i is 1, and 1 + 2 reaches the size 3.
      if (i + 2 >= path.size()) return false;
      const int hi = hex(path[i + 1]), lo = hex(path[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
      if (c == '/') return false;  // an encoded separator is no separator
    } else if (c == '/') {
      if (!end_word()) return false;
      continue;
    }
    // Runs after decoding, so "%5c" and "%00" are refused too. Without the cast, UTF-8 bytes would
    // be negative where char is signed and count as control bytes.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return false;
    word += c;
  }
  // The last word has no slash after it, so it is checked and stored here.
  return end_word();
}

// The regular file at `p`, if it is one and lies inside `root` once every link is followed.
bool inside(const fs::path& root, const fs::path& p, fs::path& real) {
  std::error_code ec;
  real = fs::canonical(p, ec);
  if (ec || !fs::is_regular_file(real, ec) || ec) return false;
  // Whole path components are compared, so with root /srv/web the file /srv/web2/a is outside.
  // `root` must already be canonical.
  auto r = root.begin(), q = real.begin();
  for (; r != root.end(); ++r, ++q)
    if (q == real.end() || *r != *q) return false;
  return true;
}

}  // namespace

bool accepts_encoding(std::string_view header, std::string_view coding) {
  std::size_t at = 0;
  while (at <= header.size()) {
    std::size_t comma = header.find(',', at);
    std::string_view item = header.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    at = comma == std::string_view::npos ? header.size() + 1 : comma + 1;
    std::string_view name = item.substr(0, item.find(';'));
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    if (name.size() != coding.size()) continue;
    bool same = true;
    // Only the header's side is lowered, so `coding` must come in lower case.
    for (std::size_t i = 0; i < name.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(name[i])) != coding[i]) same = false;
    if (!same) continue;
    // "q=0", "q=0.0", "q=0.000" refuse it; anything else takes it.
    auto q = item.find("q=");
    if (q == std::string_view::npos) return true;
    std::string_view v = item.substr(q + 2);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    // "0.5" starts as zero until the 5 clears it; an empty value counts as acceptance.
    bool zero = !v.empty() && v[0] == '0';
    for (std::size_t i = 1; i < v.size() && zero; ++i)
      if (v[i] != '.' && v[i] != '0') zero = false;
    return !zero;
  }
  return false;
}

std::string content_type_for(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".webmanifest") return "application/manifest+json";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

WebFile resolve_web_file(const fs::path& root_dir, std::string_view target, std::string_view accept_encoding) {
  WebFile out;
  std::string_view path = target.substr(0, target.find_first_of("?#"));
  std::vector<std::string> words;
  if (path.empty() || path[0] != '/' || !path_words(path, words)) {
    out.status = 400;
    return out;
  }
  std::error_code ec;
  const fs::path root = fs::canonical(root_dir, ec);
  if (ec) {
    out.status = 404;
    return out;
  }
  fs::path asked = root;
  for (const std::string& w : words) asked /= w;
  // "/" leaves no words and so gets index.html, as does a folder named without its closing slash.
  if (path.back() == '/' || words.empty() || fs::is_directory(asked, ec)) asked /= "index.html";
  fs::path real;
  if (!inside(root, asked, real)) {
    // There but leading out of the web folder: refused, not merely missing.
    out.status = fs::exists(asked, ec) ? 403 : 404;
    return out;
  }
  // Taken from the name asked for, so a link's target with another extension doesn't change the
  // type.
  out.content_type = content_type_for(asked);
  out.path = real;
  // The order is the preference: with "gzip, br;q=0.1" br still wins if its file exists, since q
  // only refuses.
  for (const char* coding : {"br", "gzip"}) {
    fs::path sibling = asked;
    sibling += std::string(".") + (coding[0] == 'b' ? "br" : "gz");
    fs::path real_sibling;
    if (accepts_encoding(accept_encoding, coding) && inside(root, sibling, real_sibling)) {
      out.path = real_sibling;
      out.content_encoding = coding;
      break;
    }
  }
  return out;
}

}  // namespace korv::server
