#include "pages/upload/package_upload.h"

#include <algorithm>
#include <new>
#include <optional>

#include "session/device_session.h"
#include "support/file_read.h"
#include "support/pieces_ahead.h"
#include "support/text_encoding.h"

PackageFile ReadPackageFile(const std::string& path) {
  PackageFile package;
  const FileReadResult file =
      ReadRegularFile(path, kPackageMaxBytes, FileAccess::ReadOnly, package.bytes);
  switch (file.status) {
    case FileReadStatus::Read:
      return package;
    case FileReadStatus::CannotOpen:
    case FileReadStatus::NotRegularFile:
      package.refusal = kLogPackageOpenFailed;
      break;
    case FileReadStatus::TooLarge:
      package.refusal = kLogPackageTooLarge;
      return package;
    case FileReadStatus::ReadFailed:
      package.refusal = kLogPackageReadFailed;
      break;
  }
  package.reason = file.Reason();
  return package;
}

std::optional<std::string> PackagePathFromBox(std::u16string_view box) {
  if (box.size() > kPackagePathBoxChars)
    return std::nullopt;
  // File names on this system are UTF-8, whatever code page requests use.
  return WideToUtf8(box, box.size() * 3 + 1);
}

namespace {

// A package request printed without its Base64: the text before it and the
// text after it.
struct PackageRequestFrame {
  std::string head;
  std::string tail;
};

// Empty head when the envelope cannot be printed.
PackageRequestFrame FramePackageRequest(const PackageKind& kind, int sequence) {
  PackageRequestFrame frame;
  JsonPtr request = CreateRequestEnvelope(kind.requestType, sequence);
  if (!request || !AddMember(request.get(), "data", cJSON_CreateString("")))
    return frame;
  // Printing a 1.4 MB string through cJSON costs several times the send, on
  // the UI thread. Base64 holds nothing cJSON would escape, so the library
  // prints it as it stands between the quotes: the envelope is printed with
  // empty data and the Base64 goes in between.
  const std::string printed = PrintRequest(request.get());
  const size_t closingQuote = printed.rfind('"');
  if (printed.empty() || closingQuote == std::string::npos)
    return frame;
  frame.head.assign(printed, 0, closingQuote);
  frame.tail.assign(printed, closingQuote);
  return frame;
}

// Bytes encoded per piece of an upload: a multiple of 3, so the pieces'
// Base64 joins up without padding in between.
constexpr size_t kUploadPieceBytes = size_t{96} * 1024;

}  // namespace

std::string PrintPackageRequest(const PackageKind& kind, std::string_view bytes,
                                SequenceCounter& counter) {
  const PackageRequestFrame frame = FramePackageRequest(kind, counter.Peek());
  if (frame.head.empty())
    return {};
  std::string text;
  text.reserve(frame.head.size() + Base64EncodedSize(bytes.size()) + frame.tail.size());
  text += frame.head;
  Base64EncodeAppend(bytes.data(), static_cast<int32_t>(bytes.size()), text);
  text += frame.tail;
  counter.Take();
  return text;
}

bool SendPackage(DeviceSession& session, const PackageKind& kind, std::string_view bytes,
                 SequenceCounter& counter) {
  PackageRequestFrame frame;
  std::optional<PiecesAhead> pieces;
  try {
    frame = FramePackageRequest(kind, counter.Peek());
    // The message's NUL goes out with the tail.
    frame.tail.push_back('\0');
    pieces.emplace((bytes.size() + kUploadPieceBytes - 1) / kUploadPieceBytes,
                   Base64EncodedSize(kUploadPieceBytes), [bytes](size_t index, char* into) {
                     const size_t offset = index * kUploadPieceBytes;
                     const size_t count = std::min(kUploadPieceBytes, bytes.size() - offset);
                     return Base64EncodeTo(bytes.data() + offset, count, into);
                   });
  } catch (const std::bad_alloc&) {
    frame.head.clear();
  }
  // cJSON reports a failed allocation with an empty result, the standard library with bad_alloc.
  if (frame.head.empty()) {
    session.Log(kLogPackageBufferFailed);
    return false;
  }
  counter.Take();

  // The Base64 is encoded a piece at a time, the next pieces while the socket
  // is full and the terminal reads the ones before: the window waits about as
  // long as the network takes, not for the encoding and then the network.
  enum class Next { kHead, kData, kDone } next = Next::kHead;
  session.SendPiecesToTerminal(
      [&]() -> std::string_view {
        switch (next) {
          case Next::kHead:
            next = Next::kData;
            return frame.head;
          case Next::kData:
            if (const std::string_view piece = pieces->Next(); !piece.empty())
              return piece;
            next = Next::kDone;
            return frame.tail;
          case Next::kDone:
            break;
        }
        return {};
      },
      [&] { return pieces->MakeOneAhead(); });
  return true;
}

void UploadPackage(DeviceSession& session, const PackageKind& kind, std::u16string_view pathBox,
                   SequenceCounter& counter, const PackageReader& reader) {
  try {
    const std::optional<std::string> path = PackagePathFromBox(pathBox);
    if (!path) {
      session.Log(kLogPackageOpenFailed);
      return;
    }
    const PackageFile package = reader(*path);
    if (!package.Ok()) {
      session.Log(package.refusal);
      return;
    }
    SendPackage(session, kind, package.bytes, counter);
  } catch (const std::bad_alloc&) {
    session.Log(kLogPackageBufferFailed);
  }
}
