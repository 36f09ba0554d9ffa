// The browser build's files as the server hands them out: a request's path resolved inside
// the web folder (never outside it: no "..", no encoded dots, no absolute paths, no
// symbolic links leading out), and the precompressed sibling (FILE.br, FILE.gz) chosen
// when the request accepts it.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace korv::server {

struct WebFile {
  int status = 200;                 // 200, or 400 / 403 / 404 with `path` empty
  std::filesystem::path path;       // the file to send
  std::string content_type;         // of the file asked for, not of its compressed form
  std::string content_encoding;     // "br", "gzip" or ""
};

// `target` is the request's target ("/index.js?v=2"); `accept_encoding` its header.
WebFile resolve_web_file(const std::filesystem::path& root, std::string_view target, std::string_view accept_encoding);

// Whether an Accept-Encoding header takes `coding` (a q of 0 refuses it).
bool accepts_encoding(std::string_view header, std::string_view coding);

std::string content_type_for(const std::filesystem::path& p);

}  // namespace korv::server
