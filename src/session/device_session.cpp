#include "session/device_session.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>

#include "session/answer.h"
#include "support/file_replace.h"
#include "support/ov_log.h"
#include "support/text_encoding.h"

namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A received text holding this is a set-config answer, logged re-printed.
constexpr std::string_view kSetConfigAnswerMarker = "set_config_rsp";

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
  std::string received(text);
  JsonPtr reply(cJSON_Parse(received.c_str()));
  if (!reply)
    return received;
  if (const cJSON* code = cJSON_GetObjectItem(reply.get(), "code")) {
    cJSON* message = cJSON_CreateString(SetConfigCodeIsSuccess(code) ? "success" : "failed");
    // Only an existing "msg" is replaced; none is added.
    if (message != nullptr && !cJSON_ReplaceItemInObject(reply.get(), "msg", message)) {
      cJSON_Delete(message);
    }
  }
  std::string printed = PrintRequest(reply.get());
  return printed.empty() ? received : printed;
}

std::string LoggedFormOf(std::string_view received) {
  return Contains(received, kSetConfigAnswerMarker) ? RewriteSetConfigResponse(received)
                                                    : std::string(received);
}

DeviceSession::DeviceSession(Executor& owner, DeliveryLimits limits)
    : owner_(owner),
      deliveryLimit_(std::make_shared<PostedWorkLimit>(limits.texts, limits.bytes)) {}

DeviceSession::~DeviceSession() {
  ReleaseEndpoint();
}

void DeviceSession::ReleaseEndpoint() {
  if (!TerminalIpc)
    return;
  // A receive thread waiting at the delivery bound waits for this thread; it
  // must go on before the join below waits for it.
  deliveryLimit_->Close();
  TerminalIpc.reset();
  deliveryLimit_->Reopen();
}

void DeviceSession::SetHooks(Hooks hooks) {
  hooks_ = std::move(hooks);
  wantsTexts_ = static_cast<bool>(hooks_.textReceived);
}

ConnectCaption DeviceSession::ToggleConnection(std::u16string_view typedAddress) {
  const std::u16string_view box = CutWideText(typedAddress, kAddressBoxCharacters);
  const std::string url = TerminalUrl(WideToAnsi(box));

  if (TerminalIpc) {
    ReleaseEndpoint();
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
  const int sent = TerminalIpc->Send(text, length);
  if (sent < 0)
    Log(kLogSendFailed);
  return sent;
}

void DeviceSession::SetLogFilePath(std::string path) {
  std::lock_guard<std::mutex> hold(logLock_);
  logFilePath_ = std::move(path);
}

std::string DeviceSession::LogFilePath() const {
  std::lock_guard<std::mutex> hold(logLock_);
  return logFilePath_;
}

void DeviceSession::Log(std::string_view text) {
  AppendToLog(text, SplitLogText(text), nullptr);
}

void DeviceSession::AppendToLog(std::string_view text, PaneUnit unit,
                                const PostedWorkLimit::Ticket& ticket) {
  std::lock_guard<std::mutex> hold(logLock_);
  // Opened and closed for every text, so the file is complete whenever the tool
  // stops. One that cannot be opened, or is no regular file, is skipped without a word.
  if (!logFilePath_.empty())
    AppendToRegularFile(logFilePath_, text);
  if (unit.empty())
    return;
  std::weak_ptr<bool> alive = alive_;
  owner_.Post([this, alive, ticket, unit = std::move(unit)] {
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
  const bool isAnswer = Contains(text, kSetConfigAnswerMarker);
  const std::string rewritten = isAnswer ? RewriteSetConfigResponse(text) : std::string();
  const std::string_view logged = isAnswer ? std::string_view(rewritten) : text;
  PaneUnit unit = SplitLogText(logged);
  const bool wantsText = wantsTexts_.load();
  const bool isDump = ConfigReadPending.load() == 1 && Contains(text, "[CFG_");

  // Weighed by what the posts below keep alive until they run: the pane
  // pieces and the copies of the text.
  size_t bytes = logged.size() + unit.size() * sizeof(PanePiece);
  if (wantsText)
    bytes += text.size();
  if (isDump)
    bytes += text.size();
  // Waits while the owner is too far behind (never while disconnecting).
  const PostedWorkLimit::Ticket ticket = PostedWorkLimit::Acquire(deliveryLimit_, bytes);

  AppendToLog(logged, std::move(unit), ticket);

  std::weak_ptr<bool> alive = alive_;
  if (wantsText) {
    owner_.Post([this, alive, ticket, received = std::string(text)] {
      if (!alive.expired() && hooks_.textReceived)
        hooks_.textReceived(received);
    });
  }
  if (isDump) {
    // The form is filled on the owner thread, from the text as it arrived.
    owner_.Post([this, alive, ticket, dump = std::string(text)] {
      if (alive.expired())
        return;
      if (hooks_.applyConfigDump)
        hooks_.applyConfigDump(dump);
    });
    if (Contains(text, "[CFG_SERVER_IP]"))
      ConfigReadPending = 0;
  }

  if (CalibrationActive.load() == 1 && Contains(text, kCalibrationSuccessGbk)) {
    owner_.Post([this, alive, ticket] {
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
