// "set config": the form stored in the defaults file for the next start.
#pragma once

#include <cjson/cJSON.h>

#include <string>

#include "pages/config/config_form.h"
#include "pages/config/config_validation.h"

inline constexpr const char* kStoreDefaultsPath = "./DefaultValue.json";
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
                              const std::string& path = kStoreDefaultsPath);
