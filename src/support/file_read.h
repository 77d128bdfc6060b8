// Reading a small file that comes from outside (a defaults file, a form file, a
// package): the read never blocks on opening (a FIFO, a device or a folder is
// refused, not opened for reading), never takes more than a given number of
// bytes, and when it gives nothing it says why, so that every caller can
// report the truth.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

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
