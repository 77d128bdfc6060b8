// The set-config request "save config" sends: the validated form as
// {"type": "set_config_req", "version": "1.0", "seq": n, "data": {"config": {...}}}.
#pragma once

#include "models/config/config_form.h"
#include "models/config/config_validation.h"
#include "session/request.h"

// The request with the members of "data"."config" in their fixed order and with
// their presence rules; with simpleMode only the server and network members.
// The counter is taken only once the three objects exist; nullptr when cJSON
// cannot create them.
JsonPtr BuildSetConfigRequest(const ConfigForm& form, const ValidatedConfig& values,
                              bool simpleMode, SequenceCounter& counter);
