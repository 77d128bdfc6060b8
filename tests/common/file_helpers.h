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

// The text of the symbolic link at path, or "<no link>".
std::string LinkTarget(const std::string& path);

}  // namespace ovtest
