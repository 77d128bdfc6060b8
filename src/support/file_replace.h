// Replacing a file's content so that it is never left half written: the new
// content goes to a temporary file in the same directory, is flushed to disk
// and renamed over the old file, so the file holds either all of the old
// content or all of the new.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

// Writes bytes over the file at path (which is created when missing). The new
// file takes the permission bits, and for root the owner, of like (or of the
// file it replaces when like is nullptr; 0666 less the umask for a new file).
// On failure the old file is untouched, no temporary file is left, and *error
// (when given) says why.
bool ReplaceFileContent(const std::string& path, std::string_view bytes, const struct stat* like,
                        std::string* error);
