/*
 * Tests how PanePrinter writes log text and results to a stdio file, starting with a table of
 * cases for ShowControlsVisibly. Each printer then writes to a temporary file or to /dev/full, and
 * the test checks what reached the file and which error the printer reports. With
 * ControlBytes::ShowVisibly, control bytes arrive as escaped text; with PassThrough, every byte
 * arrives unchanged. Log text goes through SplitLogText and Print and appears only after
 * SetPrinting(true), while Write and WriteText write without it.
 */
#include "cli/pane_printer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "session/log_split.h"

namespace {

// One table row: name labels the generated test, keepFinalReturn is passed as
// ShowControlsVisibly's second argument, and shown is the expected result for text.
struct VisibleCase {
  const char* name;
  std::string text;
  bool keepFinalReturn;
  std::string shown;
};

// Lets gtest name a row by its name instead of printing its fields, which may hold control bytes.
void PrintTo(const VisibleCase& c, std::ostream* out) {
  *out << c.name;
}

class ShowControlsVisiblyTest : public testing::TestWithParam<VisibleCase> {};

TEST_P(ShowControlsVisiblyTest, ShowsWhatAConsoleWouldActOn) {
  EXPECT_EQ(ShowControlsVisibly(GetParam().text, GetParam().keepFinalReturn), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShowControlsVisiblyTest,
    testing::Values(
        VisibleCase{"PlainText", "mac 02:4F", false, "mac 02:4F"},
        VisibleCase{"LineFeedAndTabStay", "a\tb\nc", false, "a\tb\nc"},
        VisibleCase{"Escape", "\x1b[2J\x1b]0;owned\x07", false, "\\x1b[2J\\x1b]0;owned\\x07"},
        VisibleCase{"NulAndOtherC0", std::string("\0\x01\x08\x0b\x0c\x1f", 6), false,
                    "\\x00\\x01\\x08\\x0b\\x0c\\x1f"},
        VisibleCase{"Delete",
                    "a\x7f"
                    "b",
                    false, "a\\x7fb"},
        VisibleCase{"LoneCarriageReturn", "ok\rfail", false, "ok\\x0dfail"},
        VisibleCase{"ReturnBeforeTheLineBreakStays", "line\r", true, "line\r"},
        VisibleCase{"OnlyTheFinalReturnStays", "a\rb\r", true, "a\\x0db\r"},
        VisibleCase{"FinalReturnWithoutALineBreak", "line\r", false, "line\\x0d"},
        VisibleCase{"C1ControlInUtf8",
                    "a\xc2\x9b"
                    "31m",
                    false, "a\\u009b31m"},
        VisibleCase{"OtherTwoByteCharactersStay", "\xc2\xa0\xc3\xa9", false, "\xc2\xa0\xc3\xa9"},
        VisibleCase{"ChineseStays", "校准成功", false, "校准成功"}),
    [](const testing::TestParamInfo<VisibleCase>& info) { return info.param.name; });

// A printer writing to a temporary file, and what arrived there.
class PrinterFile {
 public:
  // tmpfile may fail and leave file_ null; the destructor checks for that.
  PrinterFile() : file_(tmpfile()) {}
  // Skips fclose once MarkClosed says a printer's Close has taken the stream, so it is never
  // closed twice.
  ~PrinterFile() {
    if (file_ != nullptr && !closed_)
      fclose(file_);
  }
  FILE* File() { return file_; }
  void MarkClosed() { closed_ = true; }
  std::string Contents() {
    // Flushes first so bytes still in the stream's buffer are counted, then rewinds to read the
    // file from its start.
    fflush(file_);
    std::string out;
    rewind(file_);
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file_)) > 0)
      out.append(chunk, got);
    return out;
  }

 private:
  FILE* file_;
  bool closed_ = false;
};

// Mixes an escape byte, a carriage return just before a line break and a 0x07 byte, so both modes
// can be compared on one text.
constexpr const char* kHostileText = "red \x1b[31mtext\r\nnext\x07\n";

TEST(PanePrinter, ConsoleSeesControlsAsText) {
  PrinterFile out;
  PanePrinter printer(out.File(), ControlBytes::ShowVisibly);
  printer.SetPrinting(true);
  printer.Print(SplitLogText(kHostileText));
  printer.Finish();
  // The \r before \n stays because it ends a line, while the escape byte and 0x07 become \x1b and
  // \x07.
  EXPECT_EQ(out.Contents(), "red \\x1b[31mtext\r\nnext\\x07\n");
  EXPECT_EQ(printer.WriteError(), 0);
}

TEST(PanePrinter, RedirectedOutputKeepsEveryByte) {
  PrinterFile out;
  PanePrinter printer(out.File(), ControlBytes::PassThrough);
  printer.SetPrinting(true);
  printer.Print(SplitLogText(kHostileText));
  printer.Finish();
  EXPECT_EQ(out.Contents(), "red \x1b[31mtext\r\nnext\x07\n");
}

TEST(PanePrinter, WriteIsUnchangedAndIndependentOfPrinting) {
  PrinterFile out;
  PanePrinter printer(out.File(), ControlBytes::ShowVisibly);
  // Print before SetPrinting(true) writes nothing, and Write passes tabs and line breaks unchanged
  // even on a console printer.
  printer.Print(SplitLogText("not printed\n"));
  printer.Write("{\n\t\"a\":\t1\n}\n");
  EXPECT_EQ(out.Contents(), "{\n\t\"a\":\t1\n}\n");
}

TEST(PanePrinter, WriteTextShowsControlsOnAConsoleOnly) {
  const std::string listing = "127.8.0.1  evil\x1b]0;title\x07\n";
  PrinterFile console;
  PanePrinter onConsole(console.File(), ControlBytes::ShowVisibly);
  onConsole.WriteText(listing);
  EXPECT_EQ(console.Contents(), "127.8.0.1  evil\\x1b]0;title\\x07\n");
  PrinterFile file;
  PanePrinter redirected(file.File(), ControlBytes::PassThrough);
  redirected.WriteText(listing);
  EXPECT_EQ(file.Contents(), listing);
}

TEST(PanePrinter, FinishEndsAnOpenLine) {
  PrinterFile out;
  PanePrinter printer(out.File(), ControlBytes::PassThrough);
  printer.SetPrinting(true);
  printer.Print(SplitLogText("ab"));
  printer.Print(SplitLogText("cd"));
  // The first Finish adds the missing line break after "abcd"; the second adds nothing more.
  printer.Finish();
  printer.Finish();
  EXPECT_EQ(out.Contents(), "abcd\n");
}

TEST(PanePrinter, FullDeviceIsAWriteError) {
  // /dev/full fails every write with ENOSPC; the error is expected right after Print, and a failed
  // Close keeps reporting it.
  FILE* full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  PanePrinter printer(full, ControlBytes::PassThrough);
  printer.SetPrinting(true);
  printer.Print(SplitLogText("answer\n"));
  EXPECT_EQ(printer.WriteError(), ENOSPC);
  EXPECT_FALSE(printer.Close());
  EXPECT_EQ(printer.WriteError(), ENOSPC);
}

TEST(PanePrinter, ResultOnAFullDeviceIsAWriteError) {
  FILE* full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // With a 64 KiB buffer the failed write of "{}\n" surfaces only when Close flushes it, so Close
  // itself must report it.
  setvbuf(full, nullptr, _IOFBF, 1 << 16);  // as a redirected standard output is
  PanePrinter printer(full, ControlBytes::PassThrough);
  printer.Write("{}\n");
  EXPECT_FALSE(printer.Close());
  EXPECT_EQ(printer.WriteError(), ENOSPC);
}

TEST(PanePrinter, CloseSucceedsWhenEverythingArrived) {
  PrinterFile out;
  FILE* file = out.File();
  PanePrinter printer(file, ControlBytes::PassThrough);
  printer.Write("done\n");
  // Close takes over the FILE, so PrinterFile must not close it again.
  out.MarkClosed();
  EXPECT_TRUE(printer.Close());
  EXPECT_EQ(printer.WriteError(), 0);
}

TEST(PanePrinter, RedirectedOutputIsNoConsole) {
  PrinterFile out;
  // A temporary file is no terminal, so ControlBytesFor chooses PassThrough.
  EXPECT_EQ(ControlBytesFor(out.File()), ControlBytes::PassThrough);
}

}  // namespace
