// Small file helpers for tests that look at what a program left on disk
// (ReadFileBytes and TempDir are declared in sim_process.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ovtest {

// Writes bytes as the whole content of the file at path; fails the test when
// that is not possible.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> DirectoryEntries(const std::string& directory);

// Whether this process is refused when it opens the file at path for writing:
// for a read-only file, not so for root, nor under wine run by root (wine keeps
// the read-only attribute as a mode that root passes).
bool WritingIsRefused(const std::string& path);

// The text of the symbolic link at path, or "<no link>".
std::string LinkTarget(const std::string& path);

}  // namespace ovtest
