// The system's text for an errno value. strerror may hand every thread the same
// buffer, and the endpoint, the listener and the bulk workers report errors from
// threads of their own, so this copies the text out of a buffer of the caller's.
#pragma once

#include <cstring>
#include <string>

namespace ov_error_text_detail {
// strerror_r comes in two forms: GNU's returns the text, POSIX's fills the buffer.
inline const char* TextOf(const char* text, const char* /*buffer*/) {
  return text;
}
inline const char* TextOf(int status, const char* buffer) {
  return status == 0 ? buffer : "Unknown error";
}
}  // namespace ov_error_text_detail

inline std::string ErrorText(int error) {
  char buffer[256] = {};
#ifdef _WIN32
  if (strerror_s(buffer, sizeof buffer, error) != 0)
    return "Unknown error";
  return buffer;
#else
  return ov_error_text_detail::TextOf(strerror_r(error, buffer, sizeof buffer), buffer);
#endif
}
