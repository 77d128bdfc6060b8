#include "support/file_replace.h"

#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <dirent.h>
#include <sys/file.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/error_text.h"
#include "support/file_read.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <atomic>
#endif

namespace {

#ifdef _WIN32
// Binary, or the C library would write "\n" as "\r\n"; not inherited by child
// processes. Windows has no FIFOs or terminals to guard against.
constexpr int kOpenFlags = O_BINARY | O_NOINHERIT;
constexpr const char* kSeparators = "/\\";
#else
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr const char* kSeparators = "/";
#endif

// The directory part of a path, "." for a bare name.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

#ifndef _WIN32
// The temporary file's name beside path, before mkstemp fills in the Xs.
std::string TemporaryPattern(const std::string& path) {
  return DirectoryOf(path) + "/." + BaseNameOf(path) + ".XXXXXX";
}

// A replacement that was killed before its rename leaves its temporary file
// behind. The writer holds an exclusive lock on its temporary file for as long
// as the file exists, and the kernel drops the lock when the writer dies: a
// temporary file whose lock can be taken belongs to nobody and goes. One that
// another process is still writing stays.
void RemoveAbandonedTemporaries(const std::string& path) {
  const std::string folder = DirectoryOf(path);
  const std::string prefix = "." + BaseNameOf(path) + ".";
  constexpr size_t kRandomPart = 6;  // mkstemp's six characters
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr)
    return;
  // readdir shares no state between directory streams, and this stream is
  // this call's own; readdir_r, which cppcheck would have, is deprecated.
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name(entry->d_name);
    if (name.size() != prefix.size() + kRandomPart || name.substr(0, prefix.size()) != prefix)
      continue;
    const std::string candidate = folder + "/" + std::string(name);
    const int fd = open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(candidate.c_str());
    close(fd);
  }
  closedir(directory);
}
#endif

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
    *error = ErrorText(code != 0 ? code : EIO);
  return false;
}

bool Fail(std::string* error, const char* reason) {
  if (error != nullptr)
    *error = reason;
  return false;
}

// Closes fd and turns the outcome of the writes before into the result; a
// failing close counts as a failed write.
bool CloseAfter(int fd, bool ok, std::string* error) {
  const int failure = ok ? 0 : errno;
  if (close(fd) != 0 && ok)
    return Fail(error, errno);
  return ok ? true : Fail(error, failure);
}

// A temporary file cannot be made beside the file for a reason that does not
// stop the file itself from being written.
bool FolderRefusesNewFiles(int code) {
  return code == EACCES || code == EROFS || code == EPERM;
}

bool TruncateTo(int fd, size_t length) {
#ifdef _WIN32
  return _chsize_s(fd, static_cast<long long>(length)) == 0;
#else
  return ftruncate(fd, static_cast<off_t>(length)) == 0;
#endif
}

bool FlushToDisk(int fd) {
#ifdef _WIN32
  return _commit(fd) == 0;
#else
  return fsync(fd) == 0;
#endif
}

#ifdef _WIN32
// The errno value closest to a Windows error, so that reasons read the same
// on every platform.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

// Paths come in the ANSI code page (WideToFileName); the wide calls take them
// converted by the system itself.
std::wstring WidePath(const std::string& path) {
  const int units =
      MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) {
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), units);
  }
  return wide;
}

// A new, empty file beside path that nobody else has, open for writing; its
// name in *temporary. -1 with errno set when none can be made.
int CreateTemporaryBeside(const std::string& path, std::string* temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".%lu.%u", GetCurrentProcessId(), counter++);
    *temporary = DirectoryOf(path) + "\\." + BaseNameOf(path) + suffix;
    const int fd =
        _open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}
#endif

// The file's own content rewritten where it stands. The new bytes go over the
// old ones before the length is cut, so a shorter content never needs new
// blocks on a full disk.
bool WriteInPlace(const std::string& path, std::string_view bytes, int folderFailure,
                  std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | kOpenFlags);
  if (fd < 0) {
    // A file that is not there cannot be made in that folder either.
    return Fail(error, errno == ENOENT ? folderFailure : errno);
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Fail(error, "not a regular file");
  }
  bool ok = lseek(fd, 0, SEEK_SET) == 0;
  ok = ok && WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && TruncateTo(fd, bytes.size());
  ok = ok && FlushToDisk(fd);
  return CloseAfter(fd, ok, error);
}

#ifndef _WIN32

// Whether info describes the file open on the descriptor standard.
bool SameFileAs(const struct stat& info, int standard) {
  struct stat other {};
  return fstat(standard, &other) == 0 && other.st_dev == info.st_dev && other.st_ino == info.st_ino;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* error,
                     int linksLeft);

// A link whose target does not exist yet: the target is created, the link stays.
bool WriteThroughDanglingLink(const std::string& path, std::string_view bytes, std::string* error,
                              int linksLeft) {
  char target[PATH_MAX];
  const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
  if (length < 0)
    return Fail(error, errno);
  target[length] = '\0';
  const std::string next =
      target[0] == '/' ? std::string(target) : DirectoryOf(path) + "/" + std::string(target);
  return WriteOutputFile(next, bytes, error, linksLeft - 1);
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* error,
                     int linksLeft) {
  if (linksLeft <= 0)
    return Fail(error, ELOOP);
  // Neither created nor truncated here, and a FIFO without a reader fails with
  // ENXIO instead of waiting for one for ever.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int failure = errno;
    struct stat link {};
    if (failure == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return WriteThroughDanglingLink(path, bytes, error, linksLeft);
    if (failure == ENOENT)
      return ReplaceFileContent(path, bytes, nullptr, error);
    struct stat info {};
    if (failure == ENXIO && stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
      return Fail(error, "no process reads from this FIFO");
    return Fail(error, failure);
  }

  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int failure = errno;
    close(fd);
    return Fail(error, failure);
  }
  if (!S_ISREG(info.st_mode)) {
    // Written through like a shell redirection: a full pipe waits for its
    // reader as it would for a shell.
    const int flags = fcntl(fd, F_GETFL);
    bool ok = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    ok = ok && WriteAll(fd, bytes.data(), bytes.size());
    return CloseAfter(fd, ok, error);
  }
  close(fd);

  const int standardDescriptors[] = {STDOUT_FILENO, STDERR_FILENO};
  for (int standard : standardDescriptors) {
    if (!SameFileAs(info, standard))
      continue;
    // What this process already printed there goes first.
    if (fflush(standard == STDOUT_FILENO ? stdout : stderr) != 0)
      return Fail(error, errno);
    if (!WriteAll(standard, bytes.data(), bytes.size()))
      return Fail(error, errno);
    return true;
  }

  // A link stays a link: the file it points to is the one replaced.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return Fail(error, errno);
  const std::string target(resolved);
  free(resolved);
  return ReplaceFileContent(target, bytes, &info, error);
}

#endif  // !_WIN32

}  // namespace

#ifdef _WIN32
// The temporary file takes the content and is flushed, then MoveFileExW puts it
// in the old file's place in one step, itself written through to the disk. The
// only permission Windows shows through stat is the read-only attribute; the
// new file takes it from like.
bool ReplaceFileContent(const std::string& path, std::string_view bytes, const struct stat* like,
                        std::string* error) {
  std::string temporary;
  const int fd = CreateTemporaryBeside(path, &temporary);
  if (fd < 0) {
    const int failure = errno;
    if (FolderRefusesNewFiles(failure))
      return WriteInPlace(path, bytes, failure, error);
    return Fail(error, failure);
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && FlushToDisk(fd);
  int failure = ok ? 0 : errno;
  ok = (close(fd) == 0) && ok;
  const std::wstring from = WidePath(temporary);
  if (ok && like != nullptr && (like->st_mode & _S_IWRITE) == 0)
    SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_READONLY);
  if (ok && !MoveFileExW(from.c_str(), WidePath(path).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    failure = ErrnoOf(GetLastError());
  }
  if (!ok) {
    SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(from.c_str());
    return Fail(error, failure != 0 ? failure : EIO);
  }
  return true;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* error) {
  struct stat info {};
  const bool device = IsDevicePath(path);
  if (!device && stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT)
      return ReplaceFileContent(path, bytes, nullptr, error);
    return Fail(error, errno);
  }
  if (S_ISDIR(info.st_mode))
    return Fail(error, EISDIR);
  // A device (NUL, CON, a serial port) is written through, never replaced;
  // a regular file the user may not write to is refused.
  const int fd = open(path.c_str(), O_WRONLY | kOpenFlags);
  if (fd < 0)
    return Fail(error, errno);
  if (device || !S_ISREG(info.st_mode))
    return CloseAfter(fd, WriteAll(fd, bytes.data(), bytes.size()), error);
  close(fd);
  return ReplaceFileContent(path, bytes, &info, error);
}
#else
bool ReplaceFileContent(const std::string& path, std::string_view bytes, const struct stat* like,
                        std::string* error) {
  struct stat existing {};
  if (like == nullptr && stat(path.c_str(), &existing) == 0)
    like = &existing;

  RemoveAbandonedTemporaries(path);
  std::string temporary = TemporaryPattern(path);
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    const int failure = errno;
    if (FolderRefusesNewFiles(failure))
      return WriteInPlace(path, bytes, failure, error);
    return Fail(error, failure);
  }
  // Held until the descriptor closes, after the rename: the file is in use (see
  // RemoveAbandonedTemporaries). Only another process's clean-up can hold it
  // already, and that one removes the file; where the file system has no such
  // locks, the file is written without one.
  bool ok = flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
  ok = ok && WriteAll(fd, bytes.data(), bytes.size());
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
  // Renamed while still locked, so no clean-up takes the finished file away.
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    close(fd);
    return Fail(error, failure != 0 ? failure : EIO);
  }
  // The content reached the disk with the fsync above; a failing close loses nothing.
  close(fd);
  // The rename itself reaches the disk with the directory.
  const int directory = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    (void)fsync(directory);
    close(directory);
  }
  return true;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* error) {
  // As many links as the system itself follows.
  constexpr int kLinksFollowed = 40;
  return WriteOutputFile(path, bytes, error, kLinksFollowed);
}

#endif  // _WIN32

bool AppendToRegularFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | kOpenFlags, 0666);
  if (fd < 0)
    return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  for (size_t written = 0; ok && written < bytes.size();) {
    const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR)
      continue;
    ok = count > 0;
    if (ok)
      written += static_cast<size_t>(count);
  }
  close(fd);
  return ok;
}

bool ExistsAsOtherThanRegularFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return IsDevicePath(path);
  return !S_ISREG(info.st_mode);
}
