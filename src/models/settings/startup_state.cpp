/*
 * Builds the state the window starts from, before any defaults file is applied.
 */
#include "models/settings/startup_state.h"

StartupState InitialStartupState() {
  StartupState state;
  // Only the form is set; other members keep their declared defaults.
  state.config = InitialConfigForm();
  return state;
}
