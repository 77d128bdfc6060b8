#include "support/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/file_helpers.h"
#ifndef _WIN32
#include "common/child_process.h"
#include "common/fifo.h"
#endif
#include "common/sim_process.h"

namespace {

using ovtest::TempDir;
using ovtest::WriteFileBytes;

TEST(ReadRegularFileTest, ReadsUpToTheLimitAndRefusesOneByteMore) {
  TempDir dir;
  const std::string path = dir.File("f");
  const std::string bytes("{\0}\xFF", 4);
  WriteFileBytes(path, bytes);

  const FileReadResult whole = ReadRegularFile(path, 4);
  EXPECT_TRUE(whole.Ok());
  EXPECT_EQ(whole.bytes, bytes);
  EXPECT_EQ(whole.Reason(), "");
  EXPECT_EQ(whole.info.st_size, 4);

  const FileReadResult over = ReadRegularFile(path, 3);
  EXPECT_EQ(over.status, FileReadStatus::TooLarge);
  EXPECT_EQ(over.bytes, "");
  EXPECT_EQ(over.Reason(), "too large (more than 3 bytes)");
}

// Line ends and Ctrl-Z come back as they stand: no text-mode translation.
TEST(ReadRegularFileTest, BytesComeBackUnchanged) {
  TempDir dir;
  const std::string bytes("a\r\nb\n\x1A\r\r\nc", 10);
  WriteFileBytes(dir.File("f"), bytes);
  const FileReadResult result = ReadRegularFile(dir.File("f"), 100);
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.bytes, bytes);
}

TEST(ReadRegularFileTest, EmptyFileIsRead) {
  TempDir dir;
  WriteFileBytes(dir.File("f"), "");
  const FileReadResult result = ReadRegularFile(dir.File("f"), 10);
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.bytes, "");
}

// One FileBytes read into again and again, larger and smaller files in turn:
// each time exactly the file, and nothing after a refusal.
TEST(ReadRegularFileTest, IntoFileBytesHoldsExactlyTheFileEachTime) {
  TempDir dir;
  FileBytes bytes;
  for (const size_t size : {size_t{100000}, size_t{1}, size_t{0}, size_t{4097}, size_t{200000}}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    for (size_t index = 0; index < size; ++index)
      content[index] = static_cast<char>(index * 7 + size);
    const std::string path = dir.File(std::to_string(size));
    WriteFileBytes(path, content);
    const FileReadResult result = ReadRegularFile(path, 200000, FileAccess::ReadOnly, bytes);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.bytes, "");
    ASSERT_EQ(bytes.size(), size);
    EXPECT_TRUE(bytes == content);
  }
  const FileReadResult over =
      ReadRegularFile(dir.File("200000"), 199999, FileAccess::ReadOnly, bytes);
  EXPECT_EQ(over.status, FileReadStatus::TooLarge);
  EXPECT_TRUE(bytes.empty());
  const FileReadResult missing =
      ReadRegularFile(dir.File("missing"), 10, FileAccess::ReadOnly, bytes);
  EXPECT_EQ(missing.Reason(), "No such file or directory");
  EXPECT_TRUE(bytes.empty());
}

#ifdef __linux__
// A regular file whose size says 0 but that holds more than a read step: the
// content is read in full, past the size it claimed, into either storage.
TEST(ReadRegularFileTest, AFileLargerThanItsSizeSaysIsReadInFull) {
  FileBytes bytes;
  const std::string cpuinfo = "/proc/cpuinfo";
  const FileReadResult text = ReadRegularFile(cpuinfo, size_t{1} << 20);
  ASSERT_TRUE(text.Ok());
  EXPECT_EQ(text.info.st_size, 0);
  EXPECT_NE(text.bytes.find("processor"), std::string::npos);
  ASSERT_TRUE(ReadRegularFile(cpuinfo, size_t{1} << 20, FileAccess::ReadOnly, bytes).Ok());
  EXPECT_TRUE(bytes == text.bytes);
}

// The same file over a limit it exceeds only past its claimed size: refused as
// too large, never taken cut at the limit.
TEST(ReadRegularFileTest, AFileLargerThanItsSizeSaysAndTheLimitIsTooLarge) {
  const std::string cpuinfo = "/proc/cpuinfo";
  const size_t limit = 16;
  ASSERT_GT(ReadRegularFile(cpuinfo, size_t{1} << 20).bytes.size(), limit);
  const FileReadResult text = ReadRegularFile(cpuinfo, limit);
  EXPECT_EQ(text.status, FileReadStatus::TooLarge);
  EXPECT_EQ(text.Reason(), "too large (more than 16 bytes)");
  EXPECT_EQ(text.bytes, "");
  FileBytes bytes;
  const FileReadResult into = ReadRegularFile(cpuinfo, limit, FileAccess::ReadOnly, bytes);
  EXPECT_EQ(into.status, FileReadStatus::TooLarge);
  EXPECT_TRUE(bytes.empty());
}
#endif

TEST(ReadRegularFileTest, MissingFileGivesTheSystemsReason) {
  TempDir dir;
  const FileReadResult result = ReadRegularFile(dir.File("nothing"), 10);
  EXPECT_EQ(result.status, FileReadStatus::CannotOpen);
  EXPECT_EQ(result.errorNumber, ENOENT);
  EXPECT_EQ(result.Reason(), "No such file or directory");
}

#ifndef _WIN32
// Windows has no FIFOs.
TEST(ReadRegularFileTest, FifoIsRefusedWithoutWaitingForAWriter) {
  TempDir dir;
  const std::string path = dir.File("f");
  ASSERT_TRUE(ovtest::MakeFifo(path));
  for (FileAccess access : {FileAccess::ReadOnly, FileAccess::ReadWrite}) {
    FileReadResult result;
    EXPECT_TRUE(ovtest::EndsWithoutWaitingOnFifo(
        path, [&] { result = ReadRegularFile(path, 10, access); }));
    EXPECT_EQ(result.status, FileReadStatus::NotRegularFile);
    EXPECT_EQ(result.Reason(), "not a regular file");
  }
}

#endif

TEST(ReadRegularFileTest, DevicesAndFoldersAreRefused) {
  TempDir dir;
#ifdef _WIN32
  const std::string devices[] = {"NUL", "\\\\.\\nul"};
#else
  const std::string devices[] = {"/dev/zero", "/dev/null"};
#endif
  for (const std::string& path : {devices[0], devices[1], dir.Path()}) {
    const FileReadResult result = ReadRegularFile(path, 10);
    EXPECT_EQ(result.status, FileReadStatus::NotRegularFile) << path;
    EXPECT_EQ(result.Reason(), "not a regular file") << path;
  }
}

// Asking to write as well refuses a file the user may only read (root may
// write any file, so that side runs as another user).
TEST(ReadRegularFileTest, ReadWriteRefusesAReadOnlyFile) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string path = dir.File("f");
  WriteFileBytes(path, "{}");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(ReadRegularFile(path, 10).Ok());
#ifdef _WIN32
  // The read-only attribute holds for every user, administrators included.
  if (!ovtest::WritingIsRefused(path)) {
    chmod(path.c_str(), 0666);
    GTEST_SKIP() << "this process may write a read-only file (wine run by root)";
  }
  const FileReadResult writable = ReadRegularFile(path, 10, FileAccess::ReadWrite);
  EXPECT_EQ(writable.status, FileReadStatus::CannotOpen);
  EXPECT_EQ(writable.errorNumber, EACCES);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);  // so that the folder can be removed
#else
  const int result = ovtest::RunUnprivileged([&] {
    if (!ReadRegularFile(path, 10).Ok())
      return 3;
    const FileReadResult writable = ReadRegularFile(path, 10, FileAccess::ReadWrite);
    return writable.status == FileReadStatus::CannotOpen && writable.errorNumber == EACCES ? 0 : 1;
  });
  if (result == ovtest::kCannotRunUnprivileged)
    GTEST_SKIP() << "could not switch to an unprivileged user";
  EXPECT_EQ(result, 0);
#endif
}

}  // namespace
