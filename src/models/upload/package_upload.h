// The package upload both pages share: the adapter page sends an add-on
// application package ("update_3rd_app"), the language page a user-interface
// resource package ("update_ui_res"). The whole file goes to the terminal in
// one request, Base64 in "data"; a package must be smaller than 1 MiB.
//
// The file is opened read-only: nothing is ever written to a package, so a
// file the user may only read (on a read-only share, or another user's) is
// sent like any other. Only regular files are read, and opening never waits
// (a FIFO or a folder is refused like a missing file).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "session/request.h"
#include "support/file_read.h"

class DeviceSession;

// What differs between the two uploads besides the page: the request "type".
// Each page keeps its own counter.
struct PackageKind {
  const char* requestType;
};
inline constexpr PackageKind kApplicationPackage{"update_3rd_app"};
inline constexpr PackageKind kUiResourcePackage{"update_ui_res"};

// The largest package sent: one byte short of 1 MiB.
inline constexpr size_t kPackageMaxBytes = 1048575;
// The path box holds at most this many characters.
inline constexpr size_t kPackagePathBoxChars = 511;

// The log lines of a refused upload (no line break, as the pane has always shown them).
inline constexpr const char* kLogPackageBufferFailed = "malloc 1M buff failed";
inline constexpr const char* kLogPackageOpenFailed = "res file open failed";
inline constexpr const char* kLogPackageTooLarge = "res file is more than 1MB";
// The file opened but reading it failed part-way (an I/O error): nothing is sent.
inline constexpr const char* kLogPackageReadFailed = "res file read failed";

struct PackageFile {
  FileBytes bytes;                // the whole file, when read
  const char* refusal = nullptr;  // one of the kLogPackage* lines when not read
  std::string reason;  // why it could not be opened or read ("No such file or directory")
  bool Ok() const { return refusal == nullptr; }
};

// Reads a package: read-only, a regular file only, at most kPackageMaxBytes.
// Missing, unreadable, not a regular file or an empty path: "res file open
// failed"; 1 MiB or more: "res file is more than 1MB".
PackageFile ReadPackageFile(const std::string& path);

// The path in a page's path box as the file system takes it (UTF-8 here);
// nullopt when the box holds more than kPackagePathBoxChars characters, as
// cutting it would name another file.
std::optional<std::string> PackagePathFromBox(std::u16string_view box);

// The printed request {"type", "version", "seq", "data": Base64 of bytes}, in
// the layout of cJSON_Print, with "seq" from counter; the counter moves on
// only when the text is complete. Empty when it cannot be built.
std::string PrintPackageRequest(const PackageKind& kind, std::string_view bytes,
                                SequenceCounter& counter);

// Sends the request for bytes through the session in one send: the bytes
// PrintPackageRequest gives and its NUL (without a connection the session logs
// "not connected\n" and the counter has still moved on). When memory runs out
// while the request is built, logs "malloc 1M buff failed", sends nothing and
// returns false.
bool SendPackage(DeviceSession& session, const PackageKind& kind, std::string_view bytes,
                 SequenceCounter& counter);

using PackageReader = std::function<PackageFile(const std::string& path)>;

// The upload button: reads the package named in the path box and sends it,
// or logs why not. Running out of memory on the way logs "malloc 1M buff
// failed" and sends nothing. The reader is replaceable for tests.
void UploadPackage(DeviceSession& session, const PackageKind& kind, std::u16string_view pathBox,
                   SequenceCounter& counter, const PackageReader& reader = ReadPackageFile);
