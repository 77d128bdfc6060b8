#include "support/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The directory part of a path, "." for a bare name.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

bool Fail(std::string* error, int code) {
  if (error != nullptr)
    *error = strerror(code);
  return false;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view bytes, const struct stat* like,
                        std::string* error) {
  struct stat existing {};
  if (like == nullptr && stat(path.c_str(), &existing) == 0)
    like = &existing;

  std::string temporary = DirectoryOf(path) + "/." + BaseNameOf(path) + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0)
    return Fail(error, errno);
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  if (like != nullptr) {
    // Root may replace a file that belongs to someone else; it should stay
    // theirs. Others cannot give a file away, and keep the new file as their own.
    if (ok && (like->st_uid != geteuid() || like->st_gid != getegid())) {
      (void)!fchown(fd, like->st_uid, like->st_gid);
    }
    ok = ok && fchmod(fd, like->st_mode & 07777) == 0;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    ok = ok && fchmod(fd, 0666 & ~mask) == 0;
  }
  ok = ok && fsync(fd) == 0;
  int failure = ok ? 0 : errno;
  ok = (close(fd) == 0) && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return Fail(error, failure != 0 ? failure : EIO);
  }
  // The rename itself reaches the disk with the directory.
  const int directory = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    (void)fsync(directory);
    close(directory);
  }
  return true;
}
