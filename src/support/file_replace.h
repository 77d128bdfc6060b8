// Writing files so that a user's file is never lost: a regular file's content
// is replaced whole (the new content goes to a temporary file in the same
// directory, is flushed to disk and renamed over the old file, so the file
// holds either all of the old content or all of the new), and an output that
// is no file at all (a device, a FIFO, the terminal) is written through, as a
// shell redirection would, never replaced.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

// Writes bytes over the file at path (which is created when missing). The new
// file takes the permission bits, and for root the owner, of like (or of the
// file it replaces when like is nullptr; 0666 less the umask for a new file).
// On failure the old file is untouched, no temporary file is left, and *error
// (when given) says why. A temporary file that a writer killed in the middle
// left beside the file is removed by the next replacement (one another process
// is still writing stays).
//
// When no temporary file can be made beside it (a folder the user may not
// write to, or on a read-only mount) but the file itself exists, the file is
// written in place instead: its content, then its new length, then a flush to
// disk, each step checked. A failure then can leave the file part old, part new.
bool ReplaceFileContent(const std::string& path, std::string_view bytes, const struct stat* like,
                        std::string* error);

// Writes bytes to path as an output file the user named (`--out FILE`):
// - a regular file is replaced as ReplaceFileContent does, keeping its
//   permission bits; one the user may not write to is refused;
// - a symbolic link stays a link: the file it points to takes the content
//   (and is created when missing);
// - a device, a FIFO or a terminal is opened without being created or replaced
//   and written through; a FIFO that no process reads from fails at once
//   instead of waiting for a reader;
// - a file that is this process's standard output or error (`/dev/stdout`
//   while standard output goes to a file) is written through that descriptor,
//   at its position, so a redirection (`>` or `>>`) keeps its meaning.
// Every write is checked; on failure *error (when given) says why.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* error);

// Appends bytes to the regular file at path (created when missing): opened,
// written and closed again in this call, so the file is complete whenever the
// program stops. The open never waits: a FIFO without a reader fails at once,
// and a FIFO with one, a device or a folder is closed again unwritten. False
// when nothing or not everything could be written.
bool AppendToRegularFile(const std::string& path, std::string_view bytes);

// Whether something that is not a regular file (a folder, a FIFO, a device, a
// socket) exists at path, symbolic links followed.
bool ExistsAsOtherThanRegularFile(const std::string& path);
