// The configuration dump applier: whatever the terminal sends, the form keeps
// selections its lists have, and a form that then passes its checks sends a
// request that parses. Applying the same dump twice changes nothing more.
#include <string>

#include "form_checks.h"
#include "fuzz_support.h"
#include "models/config/config_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader in(data, size);
  const uint8_t setup = in.Byte();
  const std::string_view message = in.Rest();

  ConfigForm form = InitialConfigForm();
  form.liveDetectionDebugItems = (setup & 1) != 0;
  // A form the user filled in before reading the dump.
  if ((setup & 2) != 0) {
    form.serverIp = u"192.168.1.10";
    form.serverPort = u"8080";
    form.deviceIp = u"192.168.1.23";
    form.deviceName = u"Door";
    form.autoIp = (setup & 4) != 0;
    ApplyAddressMode(form);
  }
  const bool simpleMode = (setup & 8) != 0;

  const int sections = ApplyConfigDump(message, form);
  FUZZ_CHECK(sections >= 0 && sections <= 3);
  fuzz::CheckFormInvariants(form);
  // Parts of "server_host" are cut to 127 bytes, each byte at most one unit.
  FUZZ_CHECK(form.serverIp.size() <= 127 && form.serverPort.size() <= 127);

  ConfigForm again = form;
  FUZZ_CHECK(ApplyConfigDump(message, again) == sections);
  FUZZ_CHECK(again == form);

  // Nothing after the first NUL is read.
  const size_t nul = message.find('\0');
  if (nul != std::string_view::npos) {
    ConfigForm cut = InitialConfigForm();
    ConfigForm whole = InitialConfigForm();
    FUZZ_CHECK(ApplyConfigDump(message.substr(0, nul), cut) == ApplyConfigDump(message, whole));
    FUZZ_CHECK(cut == whole);
  }

  fuzz::CheckSendable(form, simpleMode);
  return 0;
}
