/*
 * Tests how a package reaches a terminal: reading the file under a size cap, turning the UTF-16
 * path box into UTF-8, printing the request with the bytes in Base64 and a sequence number per
 * package kind, and sending it over a session. UploadWire and UploadAnswer build the expected
 * request and reply texts, and BitwiseCrc32 with Hex8 gives the checksum a simulated terminal
 * reports back. PackageBytes makes the same bytes for the same size, so both sides can regenerate
 * a package instead of keeping it. The rule checked throughout is that refused packages take no
 * sequence number, while a send that fails for want of a connection does.
 */
#include "models/upload/package_upload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

#include "common/child_process.h"
#include "common/connected_session.h"
#include "common/fifo.h"
#include "common/file_helpers.h"
#include "common/sim_session.h"
#include "common/wire_text.h"
#include "support/file_read.h"
#include "support/text_encoding.h"

namespace {

using ovtest::TempDir;
using ovtest::WithNul;
using ovtest::WriteFileBytes;

// Expected request text with the Base64 given as the single "data" member.
std::string UploadWire(const char* type, int seq, const std::string& base64) {
  return ovtest::RequestWire(type, seq, {ovtest::StringMember("data", base64)});
}

// CRC-32 as zlib computes it, bit by bit: the simulator's table-driven one is
// checked against this.
uint32_t BitwiseCrc32(const std::string& bytes) {
  // The register starts as all ones and is inverted at the end, so an empty input gives 0. Each
  // step shifts right and XORs in the reflected CRC-32 polynomial only when the dropped bit was 1:
  // 0u - (crc & 1u) is all ones or zero, so no branch is needed.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string Hex8(uint32_t value) {
  // Nine bytes hold eight zero-padded lowercase hex digits and the terminator, for example 0 gives
  // 00000000.
  char text[9];
  snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Every byte value, in an order that repeats only after a long while.
std::string PackageBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    // A linear congruential step, wrapping modulo 2^32 through unsigned overflow. The top byte is
    // used because the low bits of such a generator repeat after short periods. The fixed seed
    // means a given size always yields the same bytes.
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::string UploadAnswer(const char* type, int seq, const std::string& bytes) {
  // Expected reply: the request type with _rsp, code 0, the byte count, and the CRC-32 as eight
  // lowercase hex digits.
  return std::string("{\"type\":\"") + type + "_rsp\",\"seq\":" + std::to_string(seq) +
         ",\"code\":0,\"size\":" + std::to_string(bytes.size()) + ",\"crc32\":\"" +
         Hex8(BitwiseCrc32(bytes)) + "\"}";
}

TEST(PackageChecksum, TheTestsCrcIsZlibs) {
  // 123456789 is the standard CRC-32 check input. Empty input gives zero because the all-ones
  // start is inverted back.
  EXPECT_EQ(Hex8(BitwiseCrc32("123456789")), "cbf43926");
  EXPECT_EQ(Hex8(BitwiseCrc32("")), "00000000");
}

TEST(ReadPackageFile, SizesUpToOneByteShortOfOneMebibyteAreRead) {
  TempDir dir;
  struct Case {
    size_t size;
    const char* refusal;
  };
  // 1048575 bytes is read and 1048576 is refused, so the cap is strictly below one mebibyte. A
  // refused result carries no bytes.
  const Case cases[] = {{0, nullptr},
                        {1, nullptr},
                        {1048575, nullptr},
                        {1048576, "res file is more than 1MB"},
                        {1048577, "res file is more than 1MB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = dir.File(std::to_string(c.size) + ".zip");
    const std::string bytes = PackageBytes(c.size);
    WriteFileBytes(path, bytes);
    const PackageFile package = ReadPackageFile(path);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(package.Ok());
      EXPECT_EQ(package.bytes, bytes);
    } else {
      EXPECT_STREQ(package.refusal, c.refusal);
      EXPECT_EQ(package.bytes, "");
    }
  }
}

TEST(ReadPackageFile, WhatCannotBeOpenedIsRefusedWithTheSystemsReason) {
  TempDir dir;
  // Every failed open shares one refusal, and the reason carries the system's error text. A
  // directory and /dev/null can be opened but are turned away as not regular files.
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("missing.zip"), "No such file or directory"},
      {"", "No such file or directory"},
      {dir.Path(), "not a regular file"},
      {"/dev/null", "not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    const PackageFile package = ReadPackageFile(path);
    EXPECT_STREQ(package.refusal, "res file open failed") << path;
    EXPECT_EQ(package.reason, reason) << path;
  }
}

TEST(ReadPackageFile, AFifoIsRefusedWithoutWaitingForAWriter) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.zip");
  ASSERT_TRUE(ovtest::MakeFifo(fifo));
  PackageFile package;
  // Opening a FIFO for reading would normally block until a writer appears; the helper checks that
  // the read returns without one.
  EXPECT_TRUE(ovtest::EndsWithoutWaitingOnFifo(fifo, [&] { package = ReadPackageFile(fifo); }));
  EXPECT_STREQ(package.refusal, "res file open failed");
}

TEST(ReadPackageFile, AFileTheUserMayOnlyReadIsRead) {
  TempDir dir;
  // The directory is opened up so the unprivileged child can reach the file. The child returns 2
  // if opening read-write does not fail with EACCES, 1 if the read-only read fails, and 0 on
  // success.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string path = dir.File("app.zip");
  WriteFileBytes(path, "PK\3\4");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const int result = ovtest::RunUnprivileged([&] {
    // Opened for writing as well, as it once was, the package would be refused.
    if (ReadRegularFile(path, kPackageMaxBytes, FileAccess::ReadWrite).errorNumber != EACCES)
      return 2;
    const PackageFile package = ReadPackageFile(path);
    return package.Ok() && package.bytes == std::string("PK\3\4") ? 0 : 1;
  });
  if (result == ovtest::kCannotRunUnprivileged)
    GTEST_SKIP() << "could not switch to an unprivileged user";
  EXPECT_EQ(result, 0);
}

TEST(PackagePathFromBox, TheBoxHoldsAtMost511CharactersAsUtf8) {
  EXPECT_EQ(PackagePathFromBox(u"/tmp/应用.zip"), "/tmp/\xE5\xBA\x94\xE7\x94\xA8.zip");
  const std::u16string longest = u"/" + std::u16string(510, u'\u5E94');
  // 511 UTF-16 units are accepted: "/" plus 510 characters of three UTF-8 bytes each gives 1531
  // bytes. One more unit yields nullopt.
  EXPECT_EQ(PackagePathFromBox(longest)->size(), 1u + 510 * 3);
  EXPECT_EQ(PackagePathFromBox(longest + u"x"), std::nullopt);
}

TEST(PrintPackageRequest, TheFileInBase64AsDataAndTheCounterMovesOn) {
  SequenceCounter counter;
  // Each call takes the next number from the counter (0, 1, 2), and Peek shows 3 without taking
  // it. Four bytes leave one byte over, hence the == padding.
  EXPECT_EQ(PrintPackageRequest(kApplicationPackage, "abc", counter),
            UploadWire("update_3rd_app", 0, "YWJj"));
  EXPECT_EQ(PrintPackageRequest(kUiResourcePackage, "", counter),
            UploadWire("update_ui_res", 1, ""));
  EXPECT_EQ(PrintPackageRequest(kUiResourcePackage, std::string("\xFF\xFE\xFD\0", 4), counter),
            UploadWire("update_ui_res", 2, "//79AA=="));
  EXPECT_EQ(counter.Peek(), 3);
}

// The request text is put together around the Base64 for speed: it must be
// what cJSON prints for the whole object, byte for byte.
TEST(PrintPackageRequest, IsWhatCjsonPrintsForTheWholeRequest) {
  // Sizes 0 to 3 cover each Base64 padding case, and the largest package covers the cap. The
  // counter is advanced 12 times so both sides print seq 12.
  for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{1000}, kPackageMaxBytes}) {
    SCOPED_TRACE(size);
    const std::string bytes = PackageBytes(size);
    SequenceCounter counter;
    for (int i = 0; i < 12; ++i)
      counter.Take();
    JsonPtr whole = CreateRequestEnvelope("update_ui_res", 12);
    AddMember(whole.get(), "data",
              cJSON_CreateString(Base64Encode(bytes.data(), static_cast<int32_t>(size)).c_str()));
    EXPECT_EQ(PrintPackageRequest(kUiResourcePackage, bytes, counter), PrintRequest(whole.get()));
  }
}

class UploadPackageTest : public ovtest::ConnectedSession {
 protected:
  // Each byte of the path becomes one UTF-16 unit.
  std::u16string Box(const std::string& path) { return std::u16string(path.begin(), path.end()); }
  TempDir dir;
  SequenceCounter appCounter;
  SequenceCounter uiCounter;
};

TEST_F(UploadPackageTest, EachKindCountsOnItsOwnAndRefusalsTakeNoSeq) {
  const std::string a = dir.File("a.zip");
  const std::string b = dir.File("b.zip");
  WriteFileBytes(a, "abc");
  WriteFileBytes(b, "ab");
  // The missing file and the empty path are refused between the two application uploads, which
  // still get seq 0 and 1, while the UI counter runs on its own. "ab" encodes as YWI=.
  UploadPackage(session, kApplicationPackage, Box(a), appCounter);
  UploadPackage(session, kUiResourcePackage, Box(b), uiCounter);
  UploadPackage(session, kApplicationPackage, Box(dir.File("missing.zip")), appCounter);
  UploadPackage(session, kApplicationPackage, u"", appCounter);
  UploadPackage(session, kApplicationPackage, Box(b), appCounter);
  UploadPackage(session, kUiResourcePackage, Box(a), uiCounter);
  const std::string expected = WithNul(UploadWire("update_3rd_app", 0, "YWJj")) +
                               WithNul(UploadWire("update_ui_res", 0, "YWI=")) +
                               WithNul(UploadWire("update_3rd_app", 1, "YWI=")) +
                               WithNul(UploadWire("update_ui_res", 1, "YWJj"));
  EXPECT_EQ(Received(expected), expected);
  // As the pane has always shown them: no line break after these messages.
  EXPECT_EQ(Pane(), "res file open failedres file open failed");
}

TEST_F(UploadPackageTest, TooLargeTooLongAPathOrNoMemorySendNothingAndTakeNoSeq) {
  const std::string big = dir.File("big.zip");
  // Exactly 1 MiB is refused, 512 units overflow the path box, and a reader throwing bad_alloc
  // gives the memory message. None of these takes a number, so the next good upload still gets seq
  // 0.
  WriteFileBytes(big, std::string(1048576, 'x'));
  UploadPackage(session, kApplicationPackage, Box(big), appCounter);
  EXPECT_EQ(Pane(), "res file is more than 1MB");
  pane.Clear();
  UploadPackage(session, kApplicationPackage, std::u16string(512, u'a'), appCounter);
  EXPECT_EQ(Pane(), "res file open failed");
  pane.Clear();
  UploadPackage(session, kApplicationPackage, u"/any.zip", appCounter,
                [](const std::string&) -> PackageFile { throw std::bad_alloc(); });
  EXPECT_EQ(Pane(), "malloc 1M buff failed");
  EXPECT_EQ(appCounter.Peek(), 0);

  const std::string small = dir.File("small.zip");
  WriteFileBytes(small, "a");
  UploadPackage(session, kApplicationPackage, Box(small), appCounter);
  const std::string expected = WithNul(UploadWire("update_3rd_app", 0, "YQ=="));
  EXPECT_EQ(Received(expected), expected);
}

// The terminal must get exactly the printed request and its NUL, whatever the
// size, up to the largest package.
TEST_F(UploadPackageTest, TheWireCarriesExactlyThePrintedRequest) {
  // Sizes 0 to 5 vary the Base64 padding, the middle sizes exceed the socket buffers, and the last
  // two straddle the cap. A separate counter prints the same sequence numbers for the expected
  // text.
  const size_t sizes[] = {0, 1, 2, 3, 4, 5, 98304, 314159, kPackageMaxBytes - 1, kPackageMaxBytes};
  std::string expected;
  SequenceCounter printing;
  for (const size_t size : sizes)
    expected += WithNul(PrintPackageRequest(kApplicationPackage, PackageBytes(size), printing));
  // More than the socket buffers hold: the terminal reads while the uploads go out.
  std::thread uploads([&] {
    for (const size_t size : sizes)
      EXPECT_TRUE(SendPackage(session, kApplicationPackage, PackageBytes(size), appCounter));
  });
  const std::string received = Received(expected);
  uploads.join();
  // Equal counters show that each SendPackage took exactly one number.
  EXPECT_EQ(appCounter.Peek(), printing.Peek());
  ASSERT_EQ(received.size(), expected.size());
  // Comparing with == rather than EXPECT_EQ keeps a failure from printing megabytes of text.
  EXPECT_TRUE(received == expected);
}

// A hung terminal that accepts but no longer reads: the window's thread must
// not wait for it for good. Once nothing has been taken for a while the
// connection is dropped and the pane says so.
TEST_F(UploadPackageTest, ATerminalThatStopsReadingCannotHoldTheUploadForGood) {
  const std::string path = dir.File("large.zip");
  WriteFileBytes(path, PackageBytes(kPackageMaxBytes));
  const auto start = std::chrono::steady_clock::now();
  bool failed = false;
  // The peer does not read here, so the uploads fill the buffers until one send gives up. Each
  // upload must return within 20 s, and "send failed" must appear within 60 s overall.
  for (int upload = 0; upload < 200 && !failed; ++upload) {
    const auto before = std::chrono::steady_clock::now();
    UploadPackage(session, kApplicationPackage, Box(path), appCounter);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    failed = Pane().find("send failed\r\n") != std::string::npos;
  }
  EXPECT_TRUE(failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  // The terminal sees its connection end (well before the read's own 10 s
  // deadline) after the bytes it was sent.
  const auto readStart = std::chrono::steady_clock::now();
  // The read stops at end of connection, well short of its 1 GiB limit. More than one full package
  // must have arrived before the connection was dropped.
  const std::string sent = peer.ReadBytes(size_t{1} << 30);
  EXPECT_LT(std::chrono::steady_clock::now() - readStart, std::chrono::seconds(8));
  EXPECT_GT(sent.size(), kPackageMaxBytes);
}

TEST(UploadPackageOffline, NotConnectedIsLoggedAndTheCounterHasMovedOn) {
  TempDir dir;
  WriteFileBytes(dir.File("a.zip"), "a");
  QueueExecutor owner;
  // The session is never connected. The "not connected" line reaches the pane only through the
  // owner executor, hence RunPending, and the counter shows the number was taken before the send
  // failed.
  DeviceSession session(owner);
  ovtest::PaneRecorder pane;
  session.SetHooks(pane.Hooks());
  SequenceCounter counter;
  const std::string path = dir.File("a.zip");
  UploadPackage(session, kUiResourcePackage, std::u16string(path.begin(), path.end()), counter);
  owner.RunPending();
  EXPECT_EQ(pane.Text(), "not connected\r\n");
  EXPECT_EQ(counter.Peek(), 1);
}

// The terminal decodes what it got and sums it: size and checksum of the file.
TEST(UploadPackageToTerminal, TheTerminalGetsTheFileByteForByte) {
  TempDir dir;
  // The simulated terminal decodes each upload and answers with its size and CRC-32.
  ovtest::SimSession terminal;
  ASSERT_TRUE(terminal.Connected());
  SequenceCounter appCounter;
  SequenceCounter uiCounter;
  auto upload = [&](const PackageKind& kind, const std::string& path, SequenceCounter& counter) {
    UploadPackage(terminal.session, kind, std::u16string(path.begin(), path.end()), counter);
  };

  const std::string largest = PackageBytes(1048575);
  WriteFileBytes(dir.File("largest.zip"), largest);
  WriteFileBytes(dir.File("empty.zip"), "");
  WriteFileBytes(dir.File("too-large.zip"), PackageBytes(1048576));
  const std::string readOnly = PackageBytes(4097);
  WriteFileBytes(dir.File("read-only.zip"), readOnly);
  ASSERT_EQ(chmod(dir.File("read-only.zip").c_str(), 0444), 0);

  upload(kApplicationPackage, dir.File("largest.zip"), appCounter);
  EXPECT_EQ(terminal.NextAnswer(), UploadAnswer("update_3rd_app", 0, largest));
  upload(kUiResourcePackage, dir.File("empty.zip"), uiCounter);
  EXPECT_EQ(terminal.NextAnswer(), UploadAnswer("update_ui_res", 0, ""));
  // The too-large file gets no answer, so the next answer belongs to the UI upload that follows,
  // with UI seq 1.
  upload(kApplicationPackage, dir.File("too-large.zip"), appCounter);
  upload(kUiResourcePackage, dir.File("largest.zip"), uiCounter);
  EXPECT_EQ(terminal.NextAnswer(), UploadAnswer("update_ui_res", 1, largest));
  upload(kApplicationPackage, dir.File("read-only.zip"), appCounter);
  EXPECT_EQ(terminal.NextAnswer(), UploadAnswer("update_3rd_app", 1, readOnly));
  // The refusal message reaches the pane only once the owner executor runs its queue.
  terminal.owner.RunPending();
  EXPECT_NE(terminal.pane.Text().find("res file is more than 1MB"), std::string::npos);
}

}  // namespace
