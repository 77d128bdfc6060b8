#include "support/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/child_process.h"
#include "common/fifo.h"
#include "common/file_helpers.h"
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

TEST(ReadRegularFileTest, EmptyFileIsRead) {
  TempDir dir;
  WriteFileBytes(dir.File("f"), "");
  const FileReadResult result = ReadRegularFile(dir.File("f"), 10);
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.bytes, "");
}

TEST(ReadRegularFileTest, MissingFileGivesTheSystemsReason) {
  TempDir dir;
  const FileReadResult result = ReadRegularFile(dir.File("nothing"), 10);
  EXPECT_EQ(result.status, FileReadStatus::CannotOpen);
  EXPECT_EQ(result.errorNumber, ENOENT);
  EXPECT_EQ(result.Reason(), "No such file or directory");
}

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

TEST(ReadRegularFileTest, DevicesAndFoldersAreRefused) {
  TempDir dir;
  for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/null"), dir.Path()}) {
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
  const int result = ovtest::RunUnprivileged([&] {
    if (!ReadRegularFile(path, 10).Ok())
      return 3;
    const FileReadResult writable = ReadRegularFile(path, 10, FileAccess::ReadWrite);
    return writable.status == FileReadStatus::CannotOpen && writable.errorNumber == EACCES ? 0 : 1;
  });
  if (result == ovtest::kCannotRunUnprivileged)
    GTEST_SKIP() << "could not switch to an unprivileged user";
  EXPECT_EQ(result, 0);
}

}  // namespace
