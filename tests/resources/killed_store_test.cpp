// "set config" killed at random points: a child process stores two forms in
// turn into the defaults file until it is killed with SIGKILL after a random
// time. The file then always holds one of the two stored contents whole, and
// the next store leaves no temporary file beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/file_helpers.h"
#include "common/sim_process.h"
#include "models/settings/settings_file.h"
#include "process_resources.h"

namespace {

using ovtest::DirectoryEntries;
using ovtest::ReadFileBytes;
using ovtest::TempDir;
using ovtest::WriteFileBytes;

constexpr int kKills = 100;
// The random delay before the kill: up to a few stores' time, so kills land in
// every step of a store (the read, the temporary file's write and flush, the
// rename, the folder's flush).
constexpr int kLongestDelayUs = 20000;

ConfigForm FormWithServer(const char16_t* serverIp) {
  ConfigForm form = InitialConfigForm();
  form.serverIp = serverIp;
  form.serverPort = u"13202";
  form.deviceName = u"door";
  return form;
}

TEST(KilledStore, DefaultsFileIsAlwaysOldOrNewWholeAndNoTemporaryStays) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  const ConfigForm first = FormWithServer(u"10.0.0.1");
  const ConfigForm second = FormWithServer(u"10.0.0.222");
  ValidatedConfig values;
  values.openDoorType = 0;

  // The two contents the file may hold: each form stored over the other's.
  WriteFileBytes(path, "");
  ASSERT_STREQ(StoreFormDefaults(first, values, path), kStoreDefaultsSuccess);
  ASSERT_STREQ(StoreFormDefaults(second, values, path), kStoreDefaultsSuccess);
  const std::string secondContent = ReadFileBytes(path);
  ASSERT_STREQ(StoreFormDefaults(first, values, path), kStoreDefaultsSuccess);
  const std::string firstContent = ReadFileBytes(path);
  ASSERT_NE(firstContent, secondContent);
  ASSERT_EQ(firstContent.back(), '\0');

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, kLongestDelayUs);
  SCOPED_TRACE("seed " + std::to_string(seed));
  int killedWhileStoring = 0;
  for (int kill = 1; kill <= kKills; ++kill) {
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (bool one = false;; one = !one) {
        // Compared as text: each translation unit may hold its own copy of the literal.
        if (strcmp(StoreFormDefaults(one ? first : second, values, path), kStoreDefaultsSuccess) !=
            0)
          _exit(1);
      }
    }
    // The random point of the kill; the child is not waited for.
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << ": the child stopped on its own, status "
                                     << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    const std::string content = ReadFileBytes(path);
    ASSERT_TRUE(content == firstContent || content == secondContent)
        << "kill " << kill << ": the file holds " << content.size() << " bytes:\n"
        << content;
    if (DirectoryEntries(dir.Path()).size() > 1)
      ++killedWhileStoring;

    ASSERT_STREQ(StoreFormDefaults(first, values, path), kStoreDefaultsSuccess);
    ASSERT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"DefaultValue.json"})
        << "kill " << kill;
    ASSERT_EQ(ReadFileBytes(path), firstContent);
  }
  // Some kills have to land between the temporary file's creation and its
  // rename, or the clean-up was never put to the test.
  EXPECT_GT(killedWhileStoring, 0);
}

}  // namespace
