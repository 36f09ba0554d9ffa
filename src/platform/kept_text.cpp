/*
 * Keeps a named text between runs: a file on the desktop, a local storage entry in the browser.
 * KeptText::open joins the directory from user_dir with the name, and the other methods work on
 * that path, with reasons for failure going into `problem`. On the desktop, write replaces the
 * whole text through a temporary file and a rename, while append adds to the existing file in
 * place. Apart from these, a one-time flag in session storage carries a wish to resume across a
 * page reload.
 */
#include "platform/kept_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korv::platform {

namespace {

// "a" gives ".", "/a" gives "/" and "/a/b" gives "/a". The root is a case of its own because
// cutting at position 0 would leave an empty string.
std::string dir_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

#ifdef __EMSCRIPTEN__

// The page's local storage; a browser that refuses it (private mode, full) answers null.
EM_JS(int, korv_storage_length, (const char* key), {
  try {
    var v = localStorage.getItem(UTF8ToString(key));
    // Counted in UTF-8 bytes without the ending zero, as the caller sizes its buffer by it; a
    // JavaScript string's own length counts UTF-16 units. -1 means no such entry, -2 that storage
    // was refused.
    return v === null ? -1 : lengthBytesUTF8(v);
  } catch (e) {
    return -2;
  }
});
EM_JS(void, korv_storage_copy, (const char* key, char* out, int size), {
  try {
    // stringToUTF8 writes at most `size` bytes, the ending zero included, so `size` must be one
    // more than the length reported before.
    stringToUTF8(localStorage.getItem(UTF8ToString(key)) || "", out, size);
  } catch (e) {
    stringToUTF8("", out, size);
  }
});
EM_JS(int, korv_storage_set, (const char* key, const char* text, int append), {
  try {
    var k = UTF8ToString(key);
    var v = UTF8ToString(text);
    // Local storage has no append: the old value is read, joined and stored whole again, a missing
    // one counting as empty.
    if (append) v = (localStorage.getItem(k) || "") + v;
    localStorage.setItem(k, v);
    return 1;
  } catch (e) {
    return 0;
  }
});
EM_JS(void, korv_storage_remove, (const char* key), {
  try {
    localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});
EM_JS(int, korv_storage_rename, (const char* from, const char* to), {
  try {
    var v = localStorage.getItem(UTF8ToString(from));
    // The new entry is stored before the old one goes, so if setItem throws, the text is still
    // under its old key.
    if (v !== null) localStorage.setItem(UTF8ToString(to), v);
    localStorage.removeItem(UTF8ToString(from));
    return 1;
  } catch (e) {
    return 0;
  }
});

#else

std::string error_text() { return std::strerror(errno); }

// Makes every missing directory of `dir`, private to the user.
bool make_dirs(const std::string& dir, std::string& problem) {
  // Goes from the top down, since mkdir makes one level at a time: "/a/b" gives "" (skipped),
  // "/a", then "/a/b".
  std::string partial;
  std::size_t i = 0;
  while (i <= dir.size()) {
    std::size_t slash = dir.find('/', i);
    if (slash == std::string::npos) slash = dir.size();
    partial = dir.substr(0, slash);
    i = slash + 1;
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      problem = "cannot make " + partial + ": " + error_text();
      return false;
    }
  }
  // mkdir also answers EEXIST when a plain file has the name, so the full path is checked to be a
  // directory.
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    problem = dir + " is not a directory";
    return false;
  }
  return true;
}

// A single write may take only part of the text or be interrupted by a signal, so each round goes
// on from the first byte not yet written.
bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

#endif

}  // namespace

std::optional<std::string> user_dir(UserDir kind, std::string& problem) {
#ifdef __EMSCRIPTEN__
  (void)kind;
  (void)problem;
  // Only a prefix for the storage keys here; no directory is made.
  return std::string("korvinelda");
#else
  const char* var = kind == UserDir::Config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME";
  const char* under_home = kind == UserDir::Config ? "/.config" : "/.local/state";
  // A relative path in the variable is no directory at all, by the XDG rules.
  if (const char* v = std::getenv(var); v && v[0] == '/') return std::string(v) + "/korvinelda";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::string(home) + under_home + "/korvinelda";
  problem = std::string("neither $") + var + " nor $HOME names a directory";
  return std::nullopt;
#endif
}

std::unique_ptr<KeptText> KeptText::open(UserDir kind, const std::string& name, std::size_t max_bytes,
                                         std::string& problem) {
  std::optional<std::string> dir = user_dir(kind, problem);
  if (!dir) return nullptr;
  return std::make_unique<KeptText>(*dir + "/" + name, max_bytes);
}

#ifdef __EMSCRIPTEN__

std::optional<std::string> KeptText::read(std::string& problem) {
  const int n = korv_storage_length(path_.c_str());
  // Nothing kept yet is not a failure: `problem` stays untouched, which lets the caller tell the
  // two apart.
  if (n == -1) return std::nullopt;
  if (n < 0) {
    problem = "the page may not use its local storage";
    return std::nullopt;
  }
  if (static_cast<std::size_t>(n) > max_bytes_) {
    problem = "it is too long";
    return std::nullopt;
  }
  // One byte more for the ending zero that the copy writes, cut off again below.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  korv_storage_copy(path_.c_str(), text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

bool KeptText::write(const std::string& text, std::string& problem) {
  if (korv_storage_set(path_.c_str(), text.c_str(), 0)) return true;
  problem = "the page's local storage refused it";
  return false;
}

bool KeptText::append(const std::string& text, std::string& problem) {
  if (korv_storage_set(path_.c_str(), text.c_str(), 1)) return true;
  problem = "the page's local storage refused it";
  return false;
}

bool KeptText::remove(std::string&) {
  korv_storage_remove(path_.c_str());
  return true;
}

bool KeptText::rename_to(const std::string& name, std::string& problem) {
  if (korv_storage_rename(path_.c_str(), (dir_of(path_) + "/" + name).c_str())) return true;
  problem = "the page's local storage refused it";
  return false;
}

#else

std::optional<std::string> KeptText::read(std::string& problem) {
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file leaves `problem` untouched, unlike every other way to get no text.
    if (errno != ENOENT) problem = error_text();
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::string> text;
  if (fstat(fd, &st) != 0) {
    problem = error_text();
  } else if (!S_ISREG(st.st_mode)) {
    problem = "it is not a plain file";
  } else if (static_cast<std::size_t>(st.st_size) > max_bytes_) {
    problem = "it is too long";
  } else {
    std::string s;
    char buf[8192];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = error_text();
        break;
      }
      if (n == 0) {
        // Set only at the end of the file, so a read that fails midway returns nothing rather than
        // a part.
        text = std::move(s);
        break;
      }
      s.append(buf, static_cast<std::size_t>(n));
      // Checked again while reading, because the file may have grown since fstat.
      if (s.size() > max_bytes_) {
        problem = "it is too long";
        break;
      }
    }
  }
  ::close(fd);
  return text;
}

bool KeptText::write(const std::string& text, std::string& problem) {
  const std::string dir = dir_of(path_);
  if (!make_dirs(dir, problem)) return false;
  // Beside the target, so the rename stays within one file system and swaps the file in one step:
  // a reader finds the old text or the new, never half of one.
  std::string temp = path_ + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    problem = "cannot write in " + dir + ": " + error_text();
    return false;
  }
  // The contents must reach the disk before the rename does, or a crash could leave the name on an
  // incomplete file.
  bool ok = write_all(fd, text) && fsync(fd) == 0;
  if (!ok) problem = error_text();
  // close can report a late write error; an earlier reason in `problem` is kept.
  if (::close(fd) != 0 && ok) {
    ok = false;
    problem = error_text();
  }
  if (ok && std::rename(temp.c_str(), path_.c_str()) != 0) {
    ok = false;
    problem = error_text();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the directory.
  int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new text is already in place by now, so failing to open the directory does not fail the
  // write.
  if (d >= 0) {
    fsync(d);
    ::close(d);
  }
  return true;
}

bool KeptText::append(const std::string& text, std::string& problem) {
  // Without O_CREAT the file must already exist, for instance from an earlier write; a missing one
  // is reported as a failure.
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    problem = error_text();
    return false;
  }
  bool ok = write_all(fd, text);
  if (!ok) problem = error_text();
  if (::close(fd) != 0 && ok) {
    ok = false;
    problem = error_text();
  }
  return ok;
}

bool KeptText::remove(std::string& problem) {
  // A file that is already gone counts as removed.
  if (::unlink(path_.c_str()) == 0 || errno == ENOENT) return true;
  problem = error_text();
  return false;
}

bool KeptText::rename_to(const std::string& name, std::string& problem) {
  if (std::rename(path_.c_str(), (dir_of(path_) + "/" + name).c_str()) == 0) return true;
  problem = error_text();
  return false;
}

#endif

#ifdef __EMSCRIPTEN__

// Session storage outlives a reload but belongs to the one tab, so other tabs do not see the
// request.
void ask_resume_after_reload() {
  EM_ASM({
    try {
      sessionStorage.setItem('korvinelda/continue', '1');
    } catch (e) {
    }
  });
}

bool take_resume_request() {
  return EM_ASM_INT({
           try {
             var asked = sessionStorage.getItem('korvinelda/continue') === '1';
             // Cleared as it is read, so one request is answered once and a later reload gets
             // false.
             sessionStorage.removeItem('korvinelda/continue');
             return asked ? 1 : 0;
           } catch (e) {
             return 0;
           }
         }) == 1;
}

#else

void ask_resume_after_reload() {}
bool take_resume_request() { return false; }

#endif

}  // namespace korv::platform
