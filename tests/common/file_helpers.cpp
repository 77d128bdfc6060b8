/*
 * Implements file helpers for setting up and inspecting disk state: writing and reading whole
 * files, listing a folder, probing write access and links. It also implements TempDir, a uniquely
 * named folder removed with all it holds when the object is destroyed. Failures to write or to
 * make the folder are reported as gtest failures, not by return value.
 */
#include "common/file_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#endif

#include "common/sim_process.h"

namespace ovtest {
namespace {

// Turns the XXXXXX at the end of pattern into a name nobody has and makes
// that folder; false with errno set when it cannot.
bool MakeUniqueFolder(std::string& pattern) {
#ifdef _WIN32
  // _mktemp_s only picks a name, so another process may make that folder first. Up to 100 names
  // are tried, each from a fresh copy of the pattern, because _mktemp_s overwrites the XXXXXX.
  const std::string base = pattern;
  for (int attempt = 0; attempt < 100; ++attempt) {
    pattern = base;
    if (_mktemp_s(pattern.data(), pattern.size() + 1) != 0)
      return false;
    if (_mkdir(pattern.c_str()) == 0)
      return true;
    if (errno != EEXIST)
      return false;
  }
  return false;
#else
  // mkdtemp picks the name and creates the folder in one step.
  return mkdtemp(pattern.data()) != nullptr;
#endif
}

}  // namespace

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  // ASSERT_NE returns from this void function on failure, so nothing is written through a null
  // file.
  ASSERT_NE(file, nullptr) << path;
  EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size()) << path;
  EXPECT_EQ(fclose(file), 0) << path;
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr)
    return {"<cannot list " + directory + ">"};
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool WritingIsRefused(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0)
    return true;
  close(fd);
  return false;
}

std::string LinkTarget(const std::string& path) {
#ifdef _WIN32
  (void)path;  // the tests make no links there
  return "<no link>";
#else
  char target[4096];
  const ssize_t length = readlink(path.c_str(), target, sizeof target);
  // readlink adds no NUL, so the string is built from the returned length.
  return length < 0 ? std::string("<no link>") : std::string(target, static_cast<size_t>(length));
#endif
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TempDir::TempDir() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "ovtest-XXXXXX").string();
  if (error)
    pattern = "/tmp/ovtest-XXXXXX";
  if (!MakeUniqueFolder(pattern)) {
    ADD_FAILURE() << "cannot make a folder from " << pattern << ": " << strerror(errno);
    // path_ stays empty, which makes the destructor skip removal.
    return;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty())
    return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

const std::string& TempDir::Path() const {
  return path_;
}

std::string TempDir::File(const std::string& name) const {
  return path_ + "/" + name;
}

}  // namespace ovtest
