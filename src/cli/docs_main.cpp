// ovconfigctl_docs: fills the templates of ovconfigctl's man page and bash
// completion from the commands' declarations (run by the build, not installed).
//   ovconfigctl_docs man|completion TEMPLATE OUTPUT
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/command_docs.h"
#include "cli/commands.h"

namespace {

// Reads in binary mode so the template's bytes come back unchanged; a file that cannot be opened
// throws, which main reports with status 1.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const std::string& text) {
  // Closing before the check lets a failure while flushing the last buffered bytes also count as a
  // write error.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  // Anything other than exactly three arguments leaves kind empty, so the check below refuses it
  // with status 2.
  const std::string kind = argc == 4 ? argv[1] : "";
  if (kind != "man" && kind != "completion") {
    (void)fputs("usage: ovconfigctl_docs man|completion TEMPLATE OUTPUT\n", stderr);
    return 2;
  }
  try {
    const std::string filled =
        kind == "man" ? FillManPage(ReadWhole(argv[2]), GlobalCliOptions(), CliCommands())
                      : FillCompletion(ReadWhole(argv[2]), GlobalCliOptions(), CliCommands());
    // OUTPUT is opened only after the template has been read and filled, so a failure before this
    // point leaves OUTPUT untouched.
    WriteWhole(argv[3], filled);
  } catch (const std::exception& error) {
    (void)fprintf(stderr, "ovconfigctl_docs: %s\n", error.what());
    return 1;
  }
  return 0;
}
