/*
 * Writes one file through a POSIX descriptor, keeping the first error and refusing later writes.
 * After open(), either start() empties the file for write(), sync() and close(), or discard()
 * gives it up. fd_ is -1 while nothing is open.
 */
#include "runtime/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace korv {

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::fail() {
  // Reads errno, so it must run right after the failing call.
  if (error_.empty()) error_ = "cannot write " + what_ + " '" + path_ + "': " + std::strerror(errno);
  return false;
}

std::string OutputFile::written() const {
  std::ifstream in(path_, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool OutputFile::open(const std::string& path) {
  path_ = path;
  error_.clear();
  made_ = false;
  // Made here only if it was not there, so that a refused run knows what to take away.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ >= 0) {
    made_ = true;
  } else if (errno == EEXIST) {
    // No O_TRUNC here: the old contents last until start().
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  if (fd_ < 0) return fail();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return fail();
  regular_ = S_ISREG(st.st_mode);
  return true;
}

bool OutputFile::start() {
  if (fd_ < 0 || failed()) return false;
  if (regular_ && ::ftruncate(fd_, 0) != 0) return fail();
  return true;
}

void OutputFile::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (made_) ::unlink(path_.c_str());
}

bool OutputFile::write(std::string_view bytes) {
  if (fd_ < 0 || failed()) return false;
  while (!bytes.empty()) {
    // The system may take fewer bytes than asked: if 60 of 100 go, the loop sends the other 40.
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;  // a signal came; the game stops at its own pace
    if (n <= 0) {
      // A return of 0 sets no errno, so one is supplied for the message.
      if (n == 0) errno = EIO;
      return fail();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool OutputFile::sync() {
  if (fd_ < 0 || failed()) return false;
  if (regular_ && ::fdatasync(fd_) != 0) return fail();
  return true;
}

bool OutputFile::close() {
  if (fd_ < 0) return !failed();
  int fd = fd_;
  // Cleared even if closing fails, so the destructor never closes the same descriptor again.
  fd_ = -1;
  if (::close(fd) != 0) return fail();
  return !failed();
}

}  // namespace korv
