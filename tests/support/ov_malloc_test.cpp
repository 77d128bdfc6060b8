#include "support/ov_malloc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <regex>

#include "common/log_capture.h"
#include "support/ov_log.h"

// Under AddressSanitizer and ThreadSanitizer an impossible allocation must come
// back empty, as it does from the plain heap, instead of stopping the test program.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}
extern "C" const char* __tsan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

TEST(OvMalloc, ReturnsUsableBlockAndFreeAcceptsNothing) {
  auto* block = static_cast<unsigned char*>(ov_malloc(64, "test", __LINE__));
  ASSERT_NE(block, nullptr);
  block[0] = 1;
  block[63] = 2;
  ov_free(block, "test", __LINE__);
  ov_free(nullptr, "test", __LINE__);
}

// The allocation failure is fatal: it reports, dumps and ends the process with a
// non-zero status, so a supervisor sees a failure.
TEST(OvMallocDeathTest, FailureReportsDumpsAndExitsWithFailureStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto allocateTooMuch = [] {
    ovtest::ScopedEnvironment environment({{"OV_LOG_CONSOLE", "1"}, {"OV_LOG_MS", nullptr}});
    ov_log_set_writer([](std::string_view line) { fwrite(line.data(), 1, line.size(), stderr); });
    volatile size_t size = SIZE_MAX / 2;
    ov_malloc(size, "HugeCaller", 42);
  };
  const std::string ts = R"(\[[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\] )";
  // POSIX regular expressions know no "\n" escape: the newlines stand as they are.
  // Not anchored at the start: AddressSanitizer may say a word of its own first.
  const std::string expected =
      ts + R"(\[OV_ERROR\]: \[HugeCaller\]\[42\] malloc failed 9223372036854775807 )" + "\n" + ts +
      R"(\[OV_INFO\]: \[MEM DUMP\] total malloc 0)" + "\n" + ts +
      R"(\[OV_INFO\]: \[MEM DUMP\] start)" + "\n" + ts +
      R"(\[OV_INFO\]: \[MEM DUMP\]\[index\]\[    size\]\[      addr\]\[function line\])" + "\n" +
      ts + R"(\[OV_INFO\]: \[MEM DUMP\] end)" + "\n" + ts + R"(\[OV_ERROR\]: APP EXIT)" + "\n$";
#ifdef _WIN32
  // GoogleTest's own expressions on Windows know no classes or counts.
  const auto matches = testing::Truly([&expected](const std::string& text) {
    return std::regex_search(text, std::regex(expected));
  });
  EXPECT_EXIT(allocateTooMuch(), testing::ExitedWithCode(OV_MALLOC_EXIT_STATUS), matches);
#else
  EXPECT_EXIT(allocateTooMuch(), testing::ExitedWithCode(OV_MALLOC_EXIT_STATUS), expected);
#endif
  EXPECT_NE(OV_MALLOC_EXIT_STATUS, 0);
}

}  // namespace
