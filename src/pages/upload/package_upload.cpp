#include "pages/upload/package_upload.h"

#include <new>

#include "session/device_session.h"
#include "support/file_read.h"
#include "support/text_encoding.h"

PackageFile ReadPackageFile(const std::string& path) {
  PackageFile package;
  FileReadResult file = ReadRegularFile(path, kPackageMaxBytes, FileAccess::ReadOnly);
  switch (file.status) {
    case FileReadStatus::Read:
      package.bytes = std::move(file.bytes);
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

std::string PrintPackageRequest(const PackageKind& kind, std::string_view bytes,
                                SequenceCounter& counter) {
  JsonPtr request = CreateRequestEnvelope(kind.requestType, counter.Peek());
  if (!request || !AddMember(request.get(), "data", cJSON_CreateString("")))
    return {};
  // Printing a 1.4 MB string through cJSON costs several times the send, on
  // the UI thread. Base64 holds nothing cJSON would escape, so the library
  // prints it as it stands between the quotes: the envelope is printed with
  // empty data and the Base64 goes in between, written once.
  const std::string printed = PrintRequest(request.get());
  const size_t closingQuote = printed.rfind('"');
  if (printed.empty() || closingQuote == std::string::npos)
    return {};
  std::string text;
  text.reserve(printed.size() + (bytes.size() + 2) / 3 * 4);
  text.append(printed, 0, closingQuote);
  Base64EncodeAppend(bytes.data(), static_cast<int32_t>(bytes.size()), text);
  text.append(printed, closingQuote);
  counter.Take();
  return text;
}

bool SendPackage(DeviceSession& session, const PackageKind& kind, std::string_view bytes,
                 SequenceCounter& counter) {
  std::string text;
  try {
    text = PrintPackageRequest(kind, bytes, counter);
  } catch (const std::bad_alloc&) {
  }
  // cJSON reports a failed allocation with an empty result, the standard library with bad_alloc.
  if (text.empty()) {
    session.Log(kLogPackageBufferFailed);
    return false;
  }
  // The NUL that ends the message goes out too.
  session.SendToTerminal(text.c_str(), static_cast<int>(text.size()) + 1);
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
