#include "support/file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "support/error_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Binary, or the C library would read "\r\n" as "\n"; not inherited by
// child processes. There are no FIFOs or terminals to guard against.
constexpr int kOpenFlags = O_BINARY | O_NOINHERIT;
#else
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

FileReadResult Failed(FileReadResult result, FileReadStatus status, int errorNumber = 0) {
  result.status = status;
  result.errorNumber = errorNumber;
  return result;
}

char* Resize(std::string& bytes, size_t size) {
  bytes.resize(size);
  return bytes.data();
}

char* Resize(FileBytes& bytes, size_t size) {
  return bytes.Resize(size);
}

template <typename Bytes>
FileReadResult ReadInto(const std::string& path, size_t limit, FileAccess access, Bytes& bytes);

}  // namespace

char* FileBytes::Resize(size_t size) {
  if (size > capacity_) {
    // Doubled at least, so a file that grows while it is read costs few copies.
    const size_t capacity = std::max(size, capacity_ * 2);
    // Uninitialised on purpose: the reader writes every byte it keeps.
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (size_ > 0)
      std::memcpy(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = capacity;
  }
  size_ = size;
  return data_.get();
}

FileReadResult ReadRegularFile(const std::string& path, size_t limit, FileAccess access) {
  std::string bytes;
  FileReadResult result = ReadInto(path, limit, access, bytes);
  if (result.Ok())
    result.bytes = std::move(bytes);
  return result;
}

FileReadResult ReadRegularFile(const std::string& path, size_t limit, FileAccess access,
                               FileBytes& into) {
  FileReadResult result = ReadInto(path, limit, access, into);
  if (!result.Ok())
    into.Clear();
  return result;
}

std::string FileReadResult::Reason() const {
  switch (status) {
    case FileReadStatus::Read:
      return {};
    case FileReadStatus::NotRegularFile:
      return "not a regular file";
    case FileReadStatus::TooLarge:
      return "too large (more than " + std::to_string(limit) + " bytes)";
    case FileReadStatus::CannotOpen:
    case FileReadStatus::ReadFailed:
      break;
  }
  return ErrorText(errorNumber != 0 ? errorNumber : EIO);
}

bool IsDevicePath(const std::string& path) {
#ifdef _WIN32
  // Opened for no access at all, which has no effect on a device.
  const HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
#else
  (void)path;
  return false;
#endif
}

namespace {

template <typename Bytes>
FileReadResult ReadInto(const std::string& path, size_t limit, FileAccess access, Bytes& bytes) {
  FileReadResult result;
  result.limit = limit;

  // A FIFO would block the open until a writer comes, and opening a device can
  // have effects of its own: anything but a regular file is refused unopened.
  struct stat before {};
  if (stat(path.c_str(), &before) != 0) {
    const int failure = errno;
    if (IsDevicePath(path))
      return Failed(result, FileReadStatus::NotRegularFile);
    return Failed(result, FileReadStatus::CannotOpen, failure);
  }
  if (!S_ISREG(before.st_mode))
    return Failed(result, FileReadStatus::NotRegularFile);

  // Should the path be swapped for a FIFO in between, O_NONBLOCK still keeps
  // the open from waiting, and fstat below refuses it.
  const int flags = (access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY) | kOpenFlags;
  const int fd = open(path.c_str(), flags);
  if (fd < 0)
    return Failed(result, FileReadStatus::CannotOpen, errno);
  struct Closer {
    explicit Closer(int descriptor) : fd(descriptor) {}
    ~Closer() { close(fd); }
    int fd;
  } closer(fd);

  if (fstat(fd, &result.info) != 0)
    return Failed(result, FileReadStatus::ReadFailed, errno);
  if (!S_ISREG(result.info.st_mode))
    return Failed(result, FileReadStatus::NotRegularFile);
  if (result.info.st_size < 0 || static_cast<unsigned long long>(result.info.st_size) > limit)
    return Failed(result, FileReadStatus::TooLarge);

  // The size is a hint only: the file may grow while it is read, so reading
  // stops one byte past the limit.
  size_t size = static_cast<size_t>(result.info.st_size) + 1;
  char* data = Resize(bytes, size);
  size_t used = 0;
  for (;;) {
    if (used == size) {
      if (used > limit)
        return Failed(result, FileReadStatus::TooLarge);
      size = std::min(limit + 1, used + 4096);
      data = Resize(bytes, size);
    }
    const ssize_t got = read(fd, data + used, size - used);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return Failed(result, FileReadStatus::ReadFailed, errno);
    }
    if (got == 0)
      break;
    used += static_cast<size_t>(got);
  }
  if (used > limit)
    return Failed(result, FileReadStatus::TooLarge);
  Resize(bytes, used);
  result.status = FileReadStatus::Read;
  return result;
}

}  // namespace
