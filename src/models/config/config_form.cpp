/*
 * Keeps the form's enabled state as a set of disabled IDs and derives the static-address box and
 * network fields from the automatic-address box.
 */
#include "models/config/config_form.h"

void ConfigForm::SetEnabled(int id, bool enabled) {
  if (enabled) {
    disabled.erase(id);
  } else {
    disabled.insert(id);
  }
}

ConfigForm InitialConfigForm() {
  ConfigForm form;
  form.strangerAlertIndex = 0;
  form.liveDetectionIndex = 0;
  form.recordImageTypeIndex = 0;
  return form;
}

void ApplyAddressMode(ConfigForm& form) {
  form.staticIp = !form.autoIp;
  for (int id : kNetworkFieldIds)
    form.SetEnabled(id, !form.autoIp);
}
