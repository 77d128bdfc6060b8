#include "session/device_session.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>

#include "support/ov_log.h"
#include "support/text_encoding.h"

namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

std::string TerminalUrl(std::string_view narrowAddress) {
  std::string url = "tcp://";
  url += narrowAddress;
  if (!Contains(narrowAddress, ":"))
    url += ":" + std::to_string(kDefaultTerminalPort);
  // Never cut: a cut URL could name another port or host. The endpoint
  // refuses one that is too long, and the connect fails.
  return url;
}

std::string RewriteSetConfigResponse(std::string_view text) {
  const std::string received(text);
  JsonPtr reply(cJSON_Parse(received.c_str()));
  if (!reply)
    return received;
  if (const cJSON* code = cJSON_GetObjectItem(reply.get(), "code")) {
    // cJSON reads a string "code" as the integer 0.
    cJSON* message = cJSON_CreateString(code->valueint == 0 ? "success" : "failed");
    // Only an existing "msg" is replaced; none is added.
    if (message != nullptr && !cJSON_ReplaceItemInObject(reply.get(), "msg", message)) {
      cJSON_Delete(message);
    }
  }
  std::string printed = PrintRequest(reply.get());
  return printed.empty() ? received : printed;
}

DeviceSession::DeviceSession(Executor& owner) : owner_(owner) {}

DeviceSession::~DeviceSession() {
  // Joins the receive thread; it never waits for this thread, so this returns.
  TerminalIpc.reset();
}

void DeviceSession::SetHooks(Hooks hooks) {
  hooks_ = std::move(hooks);
}

ConnectCaption DeviceSession::ToggleConnection(std::u16string_view typedAddress) {
  const std::u16string_view box = CutWideText(typedAddress, kAddressBoxCharacters);
  const std::string url = TerminalUrl(WideToAnsi(box));

  if (TerminalIpc) {
    TerminalIpc.reset();
    caption_ = ConnectCaption::Connect;
    Log(kLogDisconnect);
    return caption_;
  }

  TerminalIpc = ov_ipc_create();
  if (!TerminalIpc) {
    Log(kLogConnectFailed);
    return caption_;
  }
  if (TerminalIpc->Connect(url.c_str()) == 0) {
    TerminalIpc->SetRecvCb(&DeviceSession::OnIpcReceive, this);
    caption_ = ConnectCaption::Disconnect;
    Log(kLogConnectSuccess);
  } else {
    // The idle endpoint stays: the next press releases it, the one after connects.
    Log(kLogConnectFailed);
  }
  return caption_;
}

int DeviceSession::SendToTerminal(const char* text, int length) {
  if (!TerminalIpc) {
    Log(kLogNotConnected);
    return -1;
  }
  if (TerminalIpc->Type() == OV_IPC_TYPE_SOCKET && TerminalIpc->State() == OV_IPC_STATE_IDLE) {
    OV_LOG("OV_WARN", "%s", kWarnIdleEndpoint);
    return 0;
  }
  return TerminalIpc->Send(text, length);
}

void DeviceSession::SetLogFilePath(std::string path) {
  if (path.size() > kLogFilePathBytes)
    path.resize(kLogFilePathBytes);
  std::lock_guard<std::mutex> hold(logLock_);
  logFilePath_ = std::move(path);
}

std::string DeviceSession::LogFilePath() const {
  std::lock_guard<std::mutex> hold(logLock_);
  return logFilePath_;
}

void DeviceSession::Log(std::string_view text) {
  PaneUnit unit = SplitLogText(text);
  std::lock_guard<std::mutex> hold(logLock_);
  if (!logFilePath_.empty()) {
    // Opened and closed for every text, so the file is complete whenever the
    // tool stops. A file that cannot be opened is skipped without a word.
    if (FILE* file = fopen(logFilePath_.c_str(), "ab")) {
      fwrite(text.data(), 1, text.size(), file);
      fclose(file);
    }
  }
  if (unit.empty())
    return;
  std::weak_ptr<bool> alive = alive_;
  owner_.Post([this, alive, unit = std::move(unit)] {
    if (alive.expired())
      return;
    if (hooks_.appendToPane)
      hooks_.appendToPane(unit);
  });
}

void DeviceSession::OnIpcReceive(const char* text, int length, void* user) {
  // (no text, 0): the connection was lost or a reconnect failed; nothing to do.
  if (text == nullptr || length <= 0 || user == nullptr)
    return;
  static_cast<DeviceSession*>(user)->Dispatch(std::string_view(text));
}

void DeviceSession::Dispatch(std::string_view text) {
  if (Contains(text, "set_config_rsp")) {
    Log(RewriteSetConfigResponse(text));
  } else {
    Log(text);
  }

  std::weak_ptr<bool> alive = alive_;
  // Hooks are set before the first connection, so this thread may look at them.
  if (hooks_.textReceived) {
    owner_.Post([this, alive, received = std::string(text)] {
      if (!alive.expired())
        hooks_.textReceived(received);
    });
  }
  if (ConfigReadPending.load() == 1 && Contains(text, "[CFG_")) {
    // The form is filled on the owner thread, from the text as it arrived.
    owner_.Post([this, alive, dump = std::string(text)] {
      if (alive.expired())
        return;
      if (hooks_.applyConfigDump)
        hooks_.applyConfigDump(dump);
    });
    if (Contains(text, "[CFG_SERVER_IP]"))
      ConfigReadPending = 0;
  }

  if (CalibrationActive.load() == 1 && Contains(text, kCalibrationSuccessGbk)) {
    owner_.Post([this, alive] {
      if (alive.expired())
        return;
      if (hooks_.calibrationSucceeded)
        hooks_.calibrationSucceeded();
    });
  }
}

int SendRequest(DeviceSession& session, const cJSON* request) {
  char* printed = cJSON_Print(request);
  if (printed == nullptr)
    return -1;
  // The NUL goes out too: it ends the message on the connection.
  const int result = session.SendToTerminal(printed, static_cast<int>(strlen(printed)) + 1);
  cJSON_free(printed);
  return result;
}
