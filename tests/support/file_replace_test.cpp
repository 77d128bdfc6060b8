#include "support/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/file.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#ifndef _WIN32
#include "common/child_process.h"
#include "common/fifo.h"
#endif
#include "common/sim_process.h"

namespace {

using ovtest::DirectoryEntries;
using ovtest::LinkTarget;
using ovtest::ReadFileBytes;
using ovtest::TempDir;
using ovtest::WriteFileBytes;

const std::string kNew = "{\n\t\"checkbox_auto_ip\":\t1\n}\n";

#ifdef _WIN32
// Windows shows one permission through stat, the read-only attribute: a file
// that may be written reads as 0666 whatever mode it was given.
constexpr mode_t kWritableMode = 0666;
const char* const kNullDevice = "NUL";
#else
constexpr mode_t kWritableMode = 0;  // the mode itself is kept
const char* const kNullDevice = "/dev/null";
#endif

struct stat LinkStatus(const std::string& path) {
  struct stat info {};
#ifdef _WIN32
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;  // the tests make no links there
#else
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
#endif
  return info;
}

#ifndef _WIN32
// Windows guards folders with access lists, not mode bits, and has no
// unprivileged child to run these in; the in-place path is the same code.

// --- ReplaceFileContent where no temporary file can be made ----------------

// A folder that the (unprivileged) user may not write to, holding a file that
// everybody may write; the folder is made writable again at the end so that
// it can be removed.
class LockedFolder : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteFileBytes(file, std::string(300, 'o'));
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  }
  void TearDown() override { chmod(folder.c_str(), 0755); }

  // Runs write as an unprivileged user: 0 when it succeeded, 1 when it failed
  // with the message expectedError.
  int WriteUnprivileged(const std::function<bool(std::string*)>& write,
                        const std::string& expectedError = "") {
    return ovtest::RunUnprivileged([&] {
      std::string error;
      if (write(&error))
        return 0;
      return error == expectedError ? 1 : 2;
    });
  }

  TempDir dir;
  const std::string folder = dir.File("program");
  const std::string file = folder + "/DefaultValue.json";
  struct stat before {};
};

TEST_F(LockedFolder, ExistingFileIsWrittenInPlace) {
  const int result = WriteUnprivileged(
      [&](std::string* error) { return ReplaceFileContent(file, kNew, nullptr, error); });
  if (result == ovtest::kCannotRunUnprivileged)
    GTEST_SKIP() << "could not switch to an unprivileged user";
  EXPECT_EQ(result, 0);
  // The shorter new content cut the file to its own length.
  EXPECT_EQ(ReadFileBytes(file), kNew);
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(DirectoryEntries(folder), std::vector<std::string>{"DefaultValue.json"});
}

TEST_F(LockedFolder, OutputFileIsWrittenInPlace) {
  const int result =
      WriteUnprivileged([&](std::string* error) { return WriteOutputFile(file, kNew, error); });
  if (result == ovtest::kCannotRunUnprivileged)
    GTEST_SKIP() << "could not switch to an unprivileged user";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFileBytes(file), kNew);
  EXPECT_EQ(DirectoryEntries(folder), std::vector<std::string>{"DefaultValue.json"});
}

TEST_F(LockedFolder, MissingFileCannotBeMadeThere) {
  const std::string missing = folder + "/new.json";
  const int result = WriteUnprivileged(
      [&](std::string* error) { return ReplaceFileContent(missing, kNew, nullptr, error); },
      strerror(EACCES));
  if (result == ovtest::kCannotRunUnprivileged)
    GTEST_SKIP() << "could not switch to an unprivileged user";
  EXPECT_EQ(result, 1);
  EXPECT_EQ(DirectoryEntries(folder), std::vector<std::string>{"DefaultValue.json"});
}
#endif  // !_WIN32

// --- ReplaceFileContent after a writer that was killed -----------------------

#ifndef _WIN32
// A writer killed before its rename leaves ".NAME.XXXXXX" behind; the next
// replacement removes it, but not a temporary file another writer still holds
// locked, nor files of other names. (The clean-up rests on flock, which
// Windows lacks; the Windows replacement has its own temporary files.)
TEST(ReplaceFileContentTest, RemovesTemporaryFilesOfDeadWritersOnly) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  WriteFileBytes(path, "old");
  WriteFileBytes(dir.File(".DefaultValue.json.a1B2c3"), "half written");
  WriteFileBytes(dir.File(".DefaultValue.json.Zz9yX8"), "");
  WriteFileBytes(dir.File(".DefaultValue.json.inUse1"), "being written");
  WriteFileBytes(dir.File(".DefaultValue.json.long123"), "not ours");
  WriteFileBytes(dir.File(".Other.json.a1B2c3"), "not ours");
  ASSERT_EQ(mkdir(dir.File(".DefaultValue.json.folder").c_str(), 0700), 0);
  // A writer that is alive holds its temporary file locked.
  const int held = open(dir.File(".DefaultValue.json.inUse1").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  std::string error;
  ASSERT_TRUE(ReplaceFileContent(path, kNew, nullptr, &error)) << error;
  EXPECT_EQ(ReadFileBytes(path), kNew);
  EXPECT_EQ(DirectoryEntries(dir.Path()),
            (std::vector<std::string>{".DefaultValue.json.folder", ".DefaultValue.json.inUse1",
                                      ".DefaultValue.json.long123", ".Other.json.a1B2c3",
                                      "DefaultValue.json"}));
  EXPECT_EQ(ReadFileBytes(dir.File(".DefaultValue.json.inUse1")), "being written");
  close(held);
}
#endif  // !_WIN32

// --- WriteOutputFile: what stands at the path ------------------------------

TEST(WriteOutputFileTest, RegularFileIsReplacedWholeAndKeepsItsMode) {
  TempDir dir;
  const std::string path = dir.File("f.json");
  WriteFileBytes(path, std::string(10000, 'x'));
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  std::string error;
  ASSERT_TRUE(WriteOutputFile(path, kNew, &error)) << error;
  EXPECT_EQ(ReadFileBytes(path), kNew);
  EXPECT_EQ(LinkStatus(path).st_mode & 07777, kWritableMode != 0 ? kWritableMode : 0640u);
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"f.json"});
}

TEST(WriteOutputFileTest, MissingFileIsCreated) {
  TempDir dir;
  const std::string path = dir.File("f.json");
  const mode_t mask = umask(022);
  std::string error;
  const bool written = WriteOutputFile(path, kNew, &error);
  umask(mask);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(ReadFileBytes(path), kNew);
  EXPECT_EQ(LinkStatus(path).st_mode & 07777, kWritableMode != 0 ? kWritableMode : 0644u);
}

#ifndef _WIN32
// Links need a privilege on Windows, and there is no /dev/full there.

TEST(WriteOutputFileTest, LinkStaysALinkAndItsTargetTakesTheContent) {
  TempDir dir;
  WriteFileBytes(dir.File("real.json"), "old");
  const std::string link = dir.File("f.json");
  ASSERT_EQ(symlink("real.json", link.c_str()), 0);
  std::string error;
  ASSERT_TRUE(WriteOutputFile(link, kNew, &error)) << error;
  EXPECT_TRUE(S_ISLNK(LinkStatus(link).st_mode));
  EXPECT_EQ(LinkTarget(link), "real.json");
  EXPECT_EQ(ReadFileBytes(dir.File("real.json")), kNew);
  EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"f.json", "real.json"}));
}

TEST(WriteOutputFileTest, DanglingLinkStaysALinkAndItsTargetIsCreated) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  const std::string link = dir.File("f.json");
  ASSERT_EQ(symlink("sub/real.json", link.c_str()), 0);
  std::string error;
  ASSERT_TRUE(WriteOutputFile(link, kNew, &error)) << error;
  EXPECT_EQ(LinkTarget(link), "sub/real.json");
  EXPECT_EQ(ReadFileBytes(dir.File("sub/real.json")), kNew);
}

TEST(WriteOutputFileTest, LinkLoopFails) {
  TempDir dir;
  const std::string link = dir.File("f.json");
  ASSERT_EQ(symlink("f.json", link.c_str()), 0);
  std::string error;
  EXPECT_FALSE(WriteOutputFile(link, kNew, &error));
  EXPECT_EQ(error, strerror(ELOOP));
  EXPECT_EQ(LinkTarget(link), "f.json");
}

// Devices are reached through links in the test's folder: should a device
// ever be replaced, it is the link that goes, never the machine's /dev entry.
TEST(WriteOutputFileTest, DeviceIsWrittenThroughNotReplaced) {
  TempDir dir;
  const std::string link = dir.File("null.json");
  ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
  std::string error;
  ASSERT_TRUE(WriteOutputFile(link, kNew, &error)) << error;
  EXPECT_EQ(LinkTarget(link), "/dev/null");
  struct stat device {};
  ASSERT_EQ(stat("/dev/null", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"null.json"});
}

TEST(WriteOutputFileTest, FullDeviceFailsWithItsReason) {
  TempDir dir;
  const std::string link = dir.File("full.json");
  ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
  std::string error;
  EXPECT_FALSE(WriteOutputFile(link, kNew, &error));
  EXPECT_EQ(error, strerror(ENOSPC));
  EXPECT_EQ(LinkTarget(link), "/dev/full");
}

#endif  // !_WIN32

TEST(WriteOutputFileTest, FolderIsRefused) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteOutputFile(dir.Path(), kNew, &error));
  EXPECT_EQ(error, strerror(EISDIR));
  EXPECT_TRUE(S_ISDIR(LinkStatus(dir.Path()).st_mode));
}

#ifndef _WIN32
// Windows has no FIFOs, no /proc/self/fd and no fork.
TEST(WriteOutputFileTest, FifoWithAReaderGetsTheBytes) {
  TempDir dir;
  const std::string path = dir.File("pipe.json");
  ASSERT_TRUE(ovtest::MakeFifo(path));
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string error;
  bool written = false;
  EXPECT_TRUE(ovtest::EndsWithoutWaitingOnFifo(
      path, [&] { written = WriteOutputFile(path, kNew, &error); }));
  EXPECT_TRUE(written) << error;
  std::string got(kNew.size() + 10, '\0');
  const ssize_t count = read(reader, got.data(), got.size());
  close(reader);
  EXPECT_EQ(got.substr(0, count > 0 ? static_cast<size_t>(count) : 0), kNew);
  EXPECT_TRUE(S_ISFIFO(LinkStatus(path).st_mode));
}

// A shell would wait for a reader for ever; a clear failure at once serves a
// script better.
TEST(WriteOutputFileTest, FifoWithoutAReaderFailsAtOnce) {
  TempDir dir;
  const std::string path = dir.File("pipe.json");
  ASSERT_TRUE(ovtest::MakeFifo(path));
  std::string error;
  bool written = true;
  EXPECT_TRUE(ovtest::EndsWithoutWaitingOnFifo(
      path, [&] { written = WriteOutputFile(path, kNew, &error); }));
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "no process reads from this FIFO");
  EXPECT_TRUE(S_ISFIFO(LinkStatus(path).st_mode));
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"pipe.json"});
}

// /proc/self/fd/N and /dev/stdout name a descriptor of this process; behind a
// pipe (a shell's `| jq`) the bytes go into the pipe.
TEST(WriteOutputFileTest, DescriptorOfAPipeIsWrittenThrough) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  std::string error;
  const bool written = WriteOutputFile("/proc/self/fd/" + std::to_string(ends[1]), kNew, &error);
  close(ends[1]);
  EXPECT_TRUE(written) << error;
  std::string got;
  char chunk[256];
  ssize_t count;
  while ((count = read(ends[0], chunk, sizeof chunk)) > 0)
    got.append(chunk, static_cast<size_t>(count));
  close(ends[0]);
  EXPECT_EQ(got, kNew);
}

// Standard output redirected to a file: `--out /dev/stdout >> log` appends to
// the log, as the redirection says, instead of replacing it.
TEST(WriteOutputFileTest, StandardOutputRedirectedToAFileIsWrittenThroughItsDescriptor) {
  for (const char* name : {"/dev/stdout", "/proc/self/fd/1"}) {
    TempDir dir;
    const std::string log = dir.File("log.txt");
    WriteFileBytes(log, "header\n");
    struct stat before {};
    ASSERT_EQ(stat(log.c_str(), &before), 0);
    const int result = ovtest::RunInChildProcess([&] {
      const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
        return 3;
      printf("printed before\n");  // buffered: it must come first
      std::string error;
      return WriteOutputFile(name, kNew, &error) ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << name;
    EXPECT_EQ(ReadFileBytes(log), "header\nprinted before\n" + kNew) << name;
    struct stat after {};
    ASSERT_EQ(stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << name;
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"log.txt"}) << name;
  }
}

// A shell refuses `> file` for a file the user may not write; so does --out,
// rather than swapping the file for a new one behind its owner's back.
#endif  // !_WIN32

#ifdef _WIN32
// The read-only attribute holds for every user, administrators included.
TEST(WriteOutputFileTest, ReadOnlyFileIsRefused) {
  TempDir dir;
  const std::string path = dir.File("f.json");
  WriteFileBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  if (!ovtest::WritingIsRefused(path)) {
    chmod(path.c_str(), 0666);
    GTEST_SKIP() << "this process may write a read-only file (wine run by root)";
  }
  std::string error;
  EXPECT_FALSE(WriteOutputFile(path, kNew, &error));
  EXPECT_EQ(error, strerror(EACCES));
  EXPECT_EQ(ReadFileBytes(path), "old");
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"f.json"});
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
}
#else
TEST(WriteOutputFileTest, ReadOnlyFileIsRefusedForAnUnprivilegedUser) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string path = dir.File("f.json");
  WriteFileBytes(path, "keep");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const int result = ovtest::RunUnprivileged([&] {
    std::string error;
    if (WriteOutputFile(path, kNew, &error))
      return 0;
    return error == strerror(EACCES) ? 1 : 2;
  });
  ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
  if (result == ovtest::kCannotRunUnprivileged)
    GTEST_SKIP() << "could not switch to an unprivileged user";
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadFileBytes(path), "keep");
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"f.json"});
}

#endif  // _WIN32

// ---- AppendToRegularFile: the log file ----------------------------------------

TEST(AppendToRegularFileTest, AppendsToAFileAndCreatesAMissingOne) {
  TempDir dir;
  const std::string path = dir.File("pane.log");
  EXPECT_TRUE(AppendToRegularFile(path, "one\n"));
  EXPECT_TRUE(AppendToRegularFile(path, std::string("t\0o\r\n", 5)));
  EXPECT_EQ(ReadFileBytes(path), std::string("one\nt\0o\r\n", 9));
}

struct NotAFileCase {
  const char* name;
  bool fifo;           // a FIFO in the test's folder; otherwise path
  bool readerWaiting;  // someone reads from the FIFO
  const char* path;
};

void PrintTo(const NotAFileCase& c, std::ostream* out) {
  *out << c.name;
}

class AppendToNotAFileTest : public testing::TestWithParam<NotAFileCase> {};

// A FIFO would block the log (or feed the log to whoever reads it), a device
// would take it: nothing is written, and nothing waits.
TEST_P(AppendToNotAFileTest, WritesNothingAndNeverWaits) {
  TempDir dir;
#ifdef _WIN32
  // No FIFOs there; a device and a folder are refused all the same.
  const std::string path = GetParam().path != nullptr ? GetParam().path : dir.Path();
  EXPECT_FALSE(AppendToRegularFile(path, "line\n"));
#else
  const std::string path = GetParam().fifo ? dir.File("fifo") : GetParam().path;
  if (GetParam().fifo) {
    ASSERT_TRUE(ovtest::MakeFifo(path));
  }
  const int reader =
      GetParam().readerWaiting ? open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  bool appended = true;
  EXPECT_TRUE(ovtest::EndsWithoutWaitingOnFifo(
      path, [&] { appended = AppendToRegularFile(path, "line\n"); }));
  EXPECT_FALSE(appended);
  if (reader >= 0) {
    char byte = 0;
    EXPECT_EQ(read(reader, &byte, 1), 0);  // the writer came and went without a byte
    close(reader);
  }
#endif
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Paths, AppendToNotAFileTest,
                         testing::Values(NotAFileCase{"NullDevice", false, false, "NUL"},
                                         NotAFileCase{"Folder", false, false, nullptr}),
                         [](const testing::TestParamInfo<NotAFileCase>& info) {
                           return info.param.name;
                         });
#else
INSTANTIATE_TEST_SUITE_P(Paths, AppendToNotAFileTest,
                         testing::Values(NotAFileCase{"FifoWithoutReader", true, false, nullptr},
                                         NotAFileCase{"FifoWithReader", true, true, nullptr},
                                         NotAFileCase{"FullDevice", false, false, "/dev/full"},
                                         NotAFileCase{"NullDevice", false, false, "/dev/null"},
                                         NotAFileCase{"Folder", false, false, "/tmp"}),
                         [](const testing::TestParamInfo<NotAFileCase>& info) {
                           return info.param.name;
                         });
#endif

TEST(AppendToRegularFileTest, TellsWhatIsNoRegularFile) {
  TempDir dir;
  WriteFileBytes(dir.File("file"), "x");
  EXPECT_FALSE(ExistsAsOtherThanRegularFile(dir.File("file")));
  EXPECT_FALSE(ExistsAsOtherThanRegularFile(dir.File("missing")));
#ifndef _WIN32
  ASSERT_TRUE(ovtest::MakeFifo(dir.File("fifo")));
  EXPECT_TRUE(ExistsAsOtherThanRegularFile(dir.File("fifo")));
#endif
  EXPECT_TRUE(ExistsAsOtherThanRegularFile(dir.Path()));
  EXPECT_TRUE(ExistsAsOtherThanRegularFile(kNullDevice));
}

}  // namespace
