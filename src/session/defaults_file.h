// DefaultValue.json: remembered field values and the switches that shape the
// window (extra tabs, adapter choices, simplified mode, clipboard texts, the
// language page's slot captions). Read once at start-up.
#pragma once

#include <cjson/cJSON.h>

#include <string>

#include "session/startup_state.h"
#include "support/file_read.h"

inline constexpr const char* kDefaultsFileName = "DefaultValue.json";
// Far beyond any real defaults file; a larger file is not read at all.
inline constexpr size_t kDefaultsFileReadLimit = 1 << 20;

// Applies the members of a parsed defaults object to state, in the file's
// fixed order, with its reading rules: names in any letter case (the first
// member of a name counts), integers truncated toward zero and held to 32 bits
// (true is 1; false, null, strings, arrays and objects are 0), texts only from
// string members, decoded from the system code page ("edit_device_name" from
// UTF-8 when its bytes are valid UTF-8). languageIndex picks the open door type
// item's text.
void ApplyDefaults(const cJSON* defaults, int languageIndex, StartupState& state);

// What reading a defaults file (or a form file in that format) gave.
struct DefaultsLoadResult {
  FileReadResult file;      // why the file could not be read; its bytes are not kept
  bool jsonObject = false;  // the file was read and holds a JSON object

  bool Applied() const { return file.Ok() && jsonObject; }
  // Why nothing was applied, to follow "FILE: ": the file's reason (missing,
  // "not a regular file", "too large (more than N bytes)", ...) or "holds no
  // JSON object". Empty when applied.
  std::string Reason() const;
};

// Reads the defaults file at path and applies it. A file that is missing,
// unreadable, not a regular file (a FIFO is never opened for reading, so
// nothing waits for a writer), larger than kDefaultsFileReadLimit or not a JSON
// object changes nothing, and the result says which. A read-only file is read
// all the same.
DefaultsLoadResult LoadDefaults(const std::string& path, int languageIndex, StartupState& state);
