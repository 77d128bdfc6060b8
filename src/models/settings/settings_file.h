// DefaultValue.json: remembered field values and the switches that shape the
// window (extra tabs, adapter choices, simplified mode, clipboard texts, the
// language page's slot captions). Read once at start-up; "set config" stores
// the configuration page's form back into it.
#pragma once

#include <cjson/cJSON.h>

#include <string>

#include "models/config/config_form.h"
#include "models/config/config_validation.h"
#include "models/settings/startup_state.h"
#include "support/file_read.h"

// Where the window reads and stores the file: the working folder.
inline constexpr const char* kSettingsFileName = "DefaultValue.json";
// Far beyond any real defaults file; a larger file is not read at all.
inline constexpr size_t kDefaultsFileReadLimit = 1 << 20;

// ---------------------------------------------------------------- reading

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

// ---------------------------------------------------------------- storing

inline constexpr const char* kStoreDefaultsSuccess = "  set config success";
inline constexpr const char* kStoreDefaultsFailure = "  set config failure";
inline constexpr const char* kStoreDefaultsTooLarge = "set config failure";
// A file of this many bytes or more is refused and left as it is.
inline constexpr long kStoreDefaultsSizeLimit = 2048;

// Puts the 32 members "set config" writes into object, in their order: a check
// box or list replaces a member of its name of any type in place, an edit box
// replaces only a string member of its name; anything else is appended.
// openDoorTypeValue is the validated open door type (kUnsetNumber when unset).
void UpdateDefaultsObject(cJSON* object, const ConfigForm& form, int openDoorTypeValue);

// Stores the form into the existing defaults file at path and returns the
// message to show. The file is never created; one of 2048 bytes or more is
// refused, and so is anything but a regular file. A file whose content is not a
// JSON object is left as it is and refused, unless it is blank (empty, or only
// white space), which is filled with the stored members.
// The new content goes to a temporary file beside the old one, which is then
// renamed over it: a failed write leaves the old file whole (where no temporary
// file can be made, the file is rewritten in place). The new file keeps the old
// one's permission bits, and a symbolic link stays a link: the file it points
// to is the one replaced.
const char* StoreFormDefaults(const ConfigForm& form, const ValidatedConfig& values,
                              const std::string& path = kSettingsFileName);
