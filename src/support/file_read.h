// Reading a small file that comes from outside (a defaults file, a form file, a
// package): the read never blocks on opening (a FIFO, a device or a folder is
// refused, not opened for reading), never takes more than a given number of
// bytes, and when it gives nothing it says why, so that every caller can
// report the truth.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

enum class FileReadStatus {
  Read,            // bytes holds the whole file
  CannotOpen,      // errorNumber says why: missing, no permission, a dangling link, ...
  NotRegularFile,  // a FIFO, a device, a folder or a socket; never read
  TooLarge,        // more than the limit; nothing read
  ReadFailed,      // errorNumber says why
};

struct FileReadResult {
  FileReadStatus status = FileReadStatus::CannotOpen;
  int errorNumber = 0;  // errno for CannotOpen and ReadFailed
  size_t limit = 0;     // the limit the file was read with
  std::string bytes;    // the content, when read
  struct stat info {};  // the file's status once opened (mode and owner for a rewrite)

  bool Ok() const { return status == FileReadStatus::Read; }
  // Why nothing was read, to follow "FILE: ": the system's text for errorNumber
  // ("No such file or directory"), "not a regular file" or "too large (more than
  // N bytes)". Empty when the file was read.
  std::string Reason() const;
};

enum class FileAccess {
  ReadOnly,
  // The file is opened for reading and writing: one that cannot be written is
  // refused like one that cannot be read (CannotOpen with the reason).
  ReadWrite,
};

// Whether path names a device (NUL, CON, COM1) or a pipe rather than a file on
// a disk. The C library's stat does not see devices on Windows; elsewhere stat
// tells, and this answers false.
bool IsDevicePath(const std::string& path);

// Reads the regular file at path (symbolic links followed) whole when it holds
// at most limit bytes.
FileReadResult ReadRegularFile(const std::string& path, size_t limit,
                               FileAccess access = FileAccess::ReadOnly);

// Storage for a file's bytes that is not cleared before the file is read into
// it: a package of a megabyte, read on the window's thread, is then written
// once rather than twice.
class FileBytes {
 public:
  // Room for size bytes, keeping those held; where they start.
  char* Resize(size_t size);
  void Clear() { size_ = 0; }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  operator std::string_view() const { return {data_.get(), size_}; }
  friend bool operator==(const FileBytes& bytes, std::string_view text) {
    return std::string_view(bytes) == text;
  }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The same into into, with the same checks; result.bytes stays empty. into
// holds the file when the result is Ok, nothing otherwise.
FileReadResult ReadRegularFile(const std::string& path, size_t limit, FileAccess access,
                               FileBytes& into);
