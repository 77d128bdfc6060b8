// The man page and bash completion made from the commands' declarations.
#include "cli/command_docs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "cli/commands.h"
#include "common/run_program.h"

namespace {

// A do-nothing run function, because each declared command needs a non-null run.
int NoRun(CliContext&, const CliArguments&) {
  return 0;
}

// --help's help text contains a newline, which the man page must turn into a space ("show the
// text").
const std::vector<CliOption>& TestGlobals() {
  static const std::vector<CliOption> globals = {
      {.name = "--terminal", .value = "ADDR", .help = "the ADDR to talk to"},
      {.name = "--help", .help = "show\nthe text"},
  };
  return globals;
}

// tag-set exercises each declaration kind: word and file completion, a repeated positional, a
// required option, a value without completion, and a flag. Its description names FILE, N and
// TERMINAL, so the page must italicise those whole words and leave FILEX and FILE.json plain.
const std::vector<CliCommand>& TestCommands() {
  static const std::vector<CliCommand> commands = {
      {.name = "ping", .summary = "s", .description = ".Ping it.", .run = &NoRun},
      {.name = "tag-set",
       .positionals = {{.name = "on|off", .completion = CliCompletion::Words, .words = "on off"},
                       {.name = "FILE", .completion = CliCompletion::Files},
                       {.name = "TERMINAL", .occurs = CliOccurs::Repeated}},
       .options = {{.name = "--format",
                    .value = "table|json",
                    .help = "how it looks",
                    .completion = CliCompletion::Words,
                    .words = "table json"},
                   {.name = "--out",
                    .value = "FILE",
                    .help = "into FILE.",
                    .required = true,
                    .completion = CliCompletion::Files},
                   {.name = "--jobs", .value = "N", .help = "N at once"},
                   {.name = "--core", .help = "the core"}},
       .summary = "s",
       .description =
           "Writes FILE to each TERMINAL, N at once (FILE.json is FILE's); FILEX is not.",
       .run = &NoRun},
  };
  return commands;
}

TEST(RoffText, EscapesHyphensBackslashesAndLeadingDots) {
  // A hyphen becomes \-, a backslash becomes \e, and a leading dot or apostrophe gets \& so roff
  // does not read the line as a request.
  EXPECT_EQ(RoffText("a-b\\x1b"), "a\\-b\\ex1b");
  EXPECT_EQ(RoffText(".start"), "\\&.start");
  EXPECT_EQ(RoffText("'quote"), "\\&'quote");
  EXPECT_EQ(RoffText("plain text"), "plain text");
}

TEST(FillManPage, PutsTheOptionsAndCommandsInPlaceOfTheirLines) {
  // Only lines that consist solely of @OPTIONS@ or @COMMANDS@ are replaced. The @COMMANDS@ inside
  // "see @COMMANDS@ above" must stay as it is.
  const std::string page = FillManPage(
      ".TH X 1\n.SH OPTIONS\n@OPTIONS@\n.SH COMMANDS\n@COMMANDS@\n"
      ".SH EXIT STATUS\nsee @COMMANDS@ above\n",
      TestGlobals(), TestCommands());
  // Names are bold and value names italic, and word alternatives are bold with '|' between them.
  // Optional options are bracketed, the required --out is not, and the repeated TERMINAL comes
  // last with "...". The option list is indented between .RS and .RE.
  EXPECT_EQ(page,
            ".TH X 1\n"
            ".SH OPTIONS\n"
            ".TP\n"
            "\\fB\\-\\-terminal\\fR \\fIADDR\\fR\n"
            "the \\fIADDR\\fR to talk to\n"
            ".TP\n"
            "\\fB\\-\\-help\\fR\n"
            "show the text\n"
            ".SH COMMANDS\n"
            ".TP\n"
            "\\fBping\\fR\n"
            "\\&.Ping it.\n"
            ".TP\n"
            "\\fBtag\\-set\\fR \\fBon\\fR|\\fBoff\\fR \\fIFILE\\fR "
            "[\\fB\\-\\-format\\fR \\fBtable\\fR|\\fBjson\\fR] \\fB\\-\\-out\\fR \\fIFILE\\fR "
            "[\\fB\\-\\-jobs\\fR \\fIN\\fR] [\\fB\\-\\-core\\fR] [\\fITERMINAL\\fR...]\n"
            "Writes \\fIFILE\\fR to each \\fITERMINAL\\fR, \\fIN\\fR at once (FILE.json is "
            "\\fIFILE\\fR's); FILEX is not.\n"
            ".RS\n"
            ".IP \"\\fB\\-\\-format\\fR \\fBtable\\fR|\\fBjson\\fR\" 4\n"
            "how it looks\n"
            ".IP \"\\fB\\-\\-out\\fR \\fIFILE\\fR\" 4\n"
            "into \\fIFILE\\fR.\n"
            ".IP \"\\fB\\-\\-jobs\\fR \\fIN\\fR\" 4\n"
            "\\fIN\\fR at once\n"
            ".IP \"\\fB\\-\\-core\\fR\" 4\n"
            "the core\n"
            ".RE\n"
            ".SH EXIT STATUS\n"
            "see @COMMANDS@ above\n");
}

TEST(FillManPage, RefusesATemplateWithoutItsLines) {
  // A template missing either placeholder line throws. So does one whose placeholders share a
  // line.
  EXPECT_THROW((void)FillManPage(".SH OPTIONS\n@OPTIONS@\n", TestGlobals(), TestCommands()),
               std::runtime_error);
  EXPECT_THROW((void)FillManPage("@OPTIONS@ @COMMANDS@\n", TestGlobals(), TestCommands()),
               std::runtime_error);
}

std::string ReadText(const char* path) {
  // A failure is only recorded, and the empty text that follows makes the later checks fail as
  // well.
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ovconfigctl's own table of commands: --help, the man page and the completion
// made from it each name every command.
TEST(CliCommands, HelpManPageAndCompletionEachListEveryCommand) {
  const std::string help = CliHelpText(CliCommands());
  const std::string page =
      FillManPage(ReadText(OV_MAN_TEMPLATE), GlobalCliOptions(), CliCommands());
  const std::string completion =
      FillCompletion(ReadText(OV_COMPLETION_TEMPLATE), GlobalCliOptions(), CliCommands());
  // 23 is the length of the marker _ovconfigctl_commands=" itself, so the substring starts at the
  // first command name.
  const size_t listStart = completion.find("_ovconfigctl_commands=\"");
  ASSERT_NE(listStart, std::string::npos);
  const size_t listEnd = completion.find('"', listStart + 23);
  // Padding with spaces lets each name be matched as a whole word, so "ping" cannot match inside
  // another command's name.
  const std::string offered =
      " " + completion.substr(listStart + 23, listEnd - listStart - 23) + " ";
  for (const CliCommand& command : CliCommands()) {
    SCOPED_TRACE(command.name);
    // A help line is two spaces, the synopsis, then two spaces before the summary.
    EXPECT_NE(help.find("\n  " + CommandSynopsis(command) + "  "), std::string::npos);
    // Each command heads its own .TP entry with its escaped name in bold.
    EXPECT_NE(page.find(".TP\n\\fB" + RoffText(command.name) + "\\fR"), std::string::npos);
    EXPECT_NE(offered.find(" " + std::string(command.name) + " "), std::string::npos) << offered;
  }
}

// The completion made for the test commands, sourced into bash and called the
// way bash calls it.
class FilledCompletion : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(OV_COMPLETION_TEMPLATE);
    ASSERT_TRUE(in) << OV_COMPLETION_TEMPLATE;
    const std::string scriptTemplate((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // A name of its own: ctest runs the tests of this suite at the same time.
    script_ = testing::TempDir() + "ovconfigctl_completion_" +
              testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
              std::to_string(getpid()) + ".bash";
    // The script is filled from the test tables, not the real commands, so the expected
    // completions stay fixed.
    std::ofstream out(script_);
    out << FillCompletion(scriptTemplate, TestGlobals(), TestCommands());
    ASSERT_TRUE(out.good());
  }
  // A failed removal is ignored, so cleanup never fails a test.
  void TearDown() override { (void)std::remove(script_.c_str()); }

  // What completing the last word offers, sorted, '|' between.
  std::string Complete(const std::vector<std::string>& words) {
    // Each word is put in single quotes for the bash array. The test words contain no quote
    // characters.
    std::string array;
    for (const std::string& word : words)
      array += " '" + word + "'";
    // The script path is bash's $1. The cd into its folder makes file completion look at the temp
    // folder. COMP_CWORD points at the last word, and the reply is sorted in the C locale and
    // joined with '|'.
    const ovtest::ProgramResult result = ovtest::RunProgram(
        "/bin/bash", {"-c",
                      "cd \"$(dirname \"$1\")\" && source \"$1\" && COMP_WORDS=(" + array +
                          ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _ovconfigctl && "
                          "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | paste -sd '|'",
                      "bash", script_});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    std::string out = result.out;
    // Strips the newline that paste ends its line with.
    if (!out.empty() && out.back() == '\n')
      out.pop_back();
    return out;
  }

  std::string script_;
};

TEST_F(FilledCompletion, OffersWhatTheDeclarationsSay) {
  EXPECT_EQ(Complete({"ovconfigctl", ""}), "ping|tag-set");
  EXPECT_EQ(Complete({"ovconfigctl", "--"}), "--help|--terminal");
  // --terminal's value declares no completion, so nothing is offered.
  EXPECT_EQ(Complete({"ovconfigctl", "--terminal", ""}), "");
  // "h" is taken as --terminal's value, so "t" is completed as a command name.
  EXPECT_EQ(Complete({"ovconfigctl", "--terminal", "h", "t"}), "tag-set");
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "--"}), "--core|--format|--jobs|--out");
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "--format", ""}), "json|table");
  // --jobs takes a value but declares no completion kind, so nothing is offered.
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "--jobs", ""}), "");
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "o"}), "off|on");
  // Option values are no positional arguments; a flag takes none.
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "--format", "json", "--core", "o"}), "off|on");
  // ping declares no options, so "--" offers none.
  EXPECT_EQ(Complete({"ovconfigctl", "ping", "--"}), "");
  // After "--" no word is an option.
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "on", "--", "--format", ""}), "");
  // After "--" the word still completes as the first positional.
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "--", "o"}), "off|on");
  // Per the parser's rule, a "--" before the command name also ends its options, so "--" after
  // tag-set offers none.
  EXPECT_EQ(Complete({"ovconfigctl", "--", "tag-set", "--"}), "");
  EXPECT_EQ(Complete({"ovconfigctl", "--", "tag-set", "o"}), "off|on");
}

TEST_F(FilledCompletion, OffersFilesWhereAFileGoes) {
  // The script also lives in TempDir and bash changes into it, so a bare stem completes to this
  // file's name.
  const std::string folder = testing::TempDir();
  const std::string stem = "completion_test_" + std::to_string(getpid());
  const std::string name = stem + ".json";
  std::ofstream(folder + name) << "{}";
  // "on" fills the first positional, so the stem is completed as FILE.
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "on", stem}), name);
  // --out declares file completion for its value.
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "--out", stem}), name);
  // The repeated TERMINAL after FILE offers nothing, however many there are.
  EXPECT_EQ(Complete({"ovconfigctl", "tag-set", "on", "f", "t1", "t2", stem}), "");
  (void)std::remove((folder + name).c_str());
}

}  // namespace
