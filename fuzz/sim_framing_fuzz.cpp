// The simulator's receive framing: the messages do not depend on how the
// connection cuts the bytes. The first byte chooses the cut points.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sim/message_framer.h"

namespace {

struct Framed {
  std::string text;
  bool cut;
  bool operator==(const Framed&) const = default;
};

void Drain(ovsim::MessageFramer& framer, std::vector<Framed>& out) {
  while (auto message = framer.Next()) {
    FUZZ_CHECK(message->text.find('\0') == std::string_view::npos);
    FUZZ_CHECK(message->text.size() <= ovsim::MessageFramer::kMaxMessageBytes);
    FUZZ_CHECK(message->cut ==
               (message->text.size() == ovsim::MessageFramer::kMaxMessageBytes && message->cut));
    out.push_back({std::string(message->text), message->cut});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader in(data, size);
  uint32_t state = in.Byte() * 2654435761u + 1;
  const std::string_view bytes = in.Rest();

  ovsim::MessageFramer whole;
  whole.Append(bytes);
  std::vector<Framed> expected;
  Drain(whole, expected);

  ovsim::MessageFramer pieces;
  std::vector<Framed> got;
  for (size_t pos = 0; pos < bytes.size();) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Pieces of 0 to 16 bytes, empty reads included.
    const size_t length = std::min<size_t>(state % 17, bytes.size() - pos);
    pieces.Append(bytes.substr(pos, length));
    pos += length;
    Drain(pieces, got);
  }
  FUZZ_CHECK(got == expected);
  FUZZ_CHECK(pieces.Pending() == whole.Pending());
  // Each received byte is looked at once, the pending ones included.
  FUZZ_CHECK(pieces.BytesExamined() == whole.BytesExamined());
  FUZZ_CHECK(whole.BytesExamined() == bytes.size());

  // Every message is the text between two NULs: joined with NULs they give
  // back the bytes up to the last NUL, the pending rest after.
  std::string joined;
  for (const Framed& message : expected)
    joined += message.text + (message.cut ? "" : std::string(1, '\0'));
  FUZZ_CHECK(joined + std::string(bytes.substr(joined.size())) == bytes);
  FUZZ_CHECK(bytes.size() - joined.size() == whole.Pending());
  return 0;
}
