// The endpoint's receive framing, driven as its receive thread drives it:
// however the connection cuts the bytes (receives of any size up to what the
// framer asks for), the messages are the same as with every receive taking
// all it may, and the same as the rule says: the texts between NULs, empty
// ones dropped, a text too long for the message buffer handed out in pieces
// of its capacity, and what is left when the connection ends handed out last.
// Both buffers are heap blocks of exactly their size, so a write past either
// is an overflow AddressSanitizer reports.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/ipc_framer.h"

namespace {

std::vector<std::string> Receive(std::string_view stream, int msgBufSize, int chunkSize,
                                 uint32_t cuts) {
  char* message = new char[msgBufSize];
  char* chunk = new char[chunkSize];
  IpcFramer framer(message, msgBufSize, chunk, chunkSize);
  std::vector<std::string> messages;
  size_t pos = 0;
  bool open = true;
  while (open) {
    // One message, as the receive loop collects it.
    for (;;) {
      int result = framer.Pending();
      if (result == 0) {
        const int want = framer.Want();
        FUZZ_CHECK(want >= 1 && want <= chunkSize);
        size_t take = std::min<size_t>(static_cast<size_t>(want), stream.size() - pos);
        if (cuts != 0) {
          cuts ^= cuts << 13;
          cuts ^= cuts >> 17;
          cuts ^= cuts << 5;
          take = std::min<size_t>(take, 1 + cuts % 7);
        }
        char* space = framer.Space();
        memcpy(space, stream.data() + pos, take);
        pos += take;
        result = static_cast<int>(take);  // 0: the peer closed
        framer.Received(result);
      }
      if (result <= 0) {
        open = false;
        break;
      }
      if (framer.Examine())
        break;
    }
    const int used = framer.Length();
    if (used > 0) {
      const char* text = framer.Message();
      FUZZ_CHECK(used <= msgBufSize - 1);
      FUZZ_CHECK(strlen(text) == static_cast<size_t>(used));
      messages.emplace_back(text, static_cast<size_t>(used));
    }
    framer.Clear();
  }
  delete[] chunk;
  delete[] message;
  return messages;
}

std::vector<std::string> Expected(std::string_view stream, int msgBufSize) {
  const size_t piece = static_cast<size_t>(msgBufSize - 1);
  std::vector<std::string> messages;
  while (!stream.empty()) {
    const size_t nul = stream.find('\0');
    std::string_view text = stream.substr(0, nul);
    stream = nul == std::string_view::npos ? std::string_view() : stream.substr(nul + 1);
    for (size_t at = 0; at < text.size(); at += piece)
      messages.emplace_back(text.substr(at, piece));
  }
  return messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader in(data, size);
  // Small buffers, so that long texts and chunk ends are met often.
  const int msgBufSize = 2 + in.Byte() % 64;
  const int chunkSize = 1 + in.Byte() % 32;
  const uint32_t cuts = in.Byte() * 2654435761u + 1;
  const std::string_view stream = in.Rest();

  const std::vector<std::string> whole = Receive(stream, msgBufSize, chunkSize, 0);
  FUZZ_CHECK(whole == Expected(stream, msgBufSize));
  FUZZ_CHECK(Receive(stream, msgBufSize, chunkSize, cuts) == whole);
  return 0;
}
