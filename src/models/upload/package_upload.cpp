#include "models/upload/package_upload.h"

#include <new>
#include <optional>

#include "session/device_session.h"
#include "support/file_read.h"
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

// The printed request with sequence as "seq", and its NUL when the text is to
// be sent as a message. Empty when it cannot be built.
std::string PackageRequestText(const PackageKind& kind, std::string_view bytes, int sequence,
                               bool withNul) {
  const PackageRequestFrame frame = FramePackageRequest(kind, sequence);
  if (frame.head.empty())
    return {};
  std::string text;
  text.reserve(frame.head.size() + Base64EncodedSize(bytes.size()) + frame.tail.size() +
               (withNul ? 1 : 0));
  text += frame.head;
  Base64EncodeAppend(bytes.data(), static_cast<int32_t>(bytes.size()), text);
  text += frame.tail;
  if (withNul)
    text.push_back('\0');
  return text;
}

}  // namespace

std::string PrintPackageRequest(const PackageKind& kind, std::string_view bytes,
                                SequenceCounter& counter) {
  std::string text = PackageRequestText(kind, bytes, counter.Peek(), false);
  if (!text.empty())
    counter.Take();
  return text;
}

bool SendPackage(DeviceSession& session, const PackageKind& kind, std::string_view bytes,
                 SequenceCounter& counter) {
  // The whole request is built, then sent at once: at most 1.4 MB, encoded in
  // about a millisecond, where the network takes a hundred times that.
  std::string message;
  try {
    message = PackageRequestText(kind, bytes, counter.Peek(), true);
  } catch (const std::bad_alloc&) {
    message.clear();
  }
  // cJSON reports a failed allocation with an empty result, the standard library with bad_alloc.
  if (message.empty()) {
    session.Log(kLogPackageBufferFailed);
    return false;
  }
  counter.Take();
  session.SendToTerminal(message.data(), static_cast<int>(message.size()));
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
