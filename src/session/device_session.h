// The one connection to a terminal, the send operation every page uses, the log
// (pane and file) and the dispatch of everything the terminal sends.
//
// Threads: the owner thread (the UI thread of the window, the main thread of
// ovconfigctl) calls ToggleConnection, SendToTerminal, HasConnection, SetHooks
// and destroys the session. The receive thread calls OnIpcReceive. Log may be
// called from any thread and never waits. Everything that reaches the views
// (pane pieces, a configuration dump, the calibration notice) is posted to the
// owner thread through the Executor.
//
// The one wait: what the receive thread has posted and the owner has not yet
// run or dropped is bounded (DeliveryLimits). At the bound the receive thread
// stops reading until the owner catches up, so TCP slows the terminal down
// instead of the queue growing; nothing is dropped. Disconnecting and
// destroying release that wait before the receive thread is joined.
#pragma once

#include <atomic>
#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "session/executor.h"
#include "session/log_split.h"
#include "session/request.h"
#include "session/send_outcome.h"
#include "support/ov_ipc.h"
#include "support/terminal_port.h"

inline constexpr size_t kAddressBoxCharacters = 127;

// Texts the session logs.
inline constexpr const char* kLogConnectSuccess = "connect success\n";
inline constexpr const char* kLogConnectFailed = "connect failed\n";
inline constexpr const char* kLogDisconnect = "disconnect\n";
inline constexpr const char* kLogNotConnected = "not connected\n";
// The terminal took nothing of a request for OV_IPC_SEND_STALL_MS; the
// connection was shut down and is being made again.
inline constexpr const char* kLogSendFailed = "send failed\n";
inline constexpr const char* kWarnIdleEndpoint =
    "mType == OV_IPC_TYPE_SOCKET && mState == OV_IPC_STATE_IDLE\n";

// "校准成功" (calibration succeeded) in GBK, as the terminal sends it.
inline constexpr const char* kCalibrationSuccessGbk = "\xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6";

// How much the receive thread may have handed to the owner thread that the
// owner has not yet run or dropped: received texts (each with everything posted
// for it), and their bytes. 256 texts keep a burst of short log lines moving
// without a wait per line; 8 MiB is four of the longest texts the endpoint
// delivers (2 MiB), so a flood of long texts costs tens of MiB at most.
struct DeliveryLimits {
  size_t texts = 256;
  size_t bytes = 8u << 20;
};

// The connect button shows the connect caption or the disconnect caption.
enum class ConnectCaption { Connect, Disconnect };

// The URL for a typed terminal address: "tcp://" + address, plus ":13202" when
// the address holds no colon. Never cut: one longer than the endpoint takes
// (OV_IPC_URL_MAX_BYTES) makes the connect fail.
std::string TerminalUrl(std::string_view narrowAddress);

// The text to log for a received "set_config_rsp": the reply re-printed in the
// formatted layout with its "msg" (when present) replaced by "success" or
// "failed" after its "code"; the received text itself when it does not parse.
std::string RewriteSetConfigResponse(std::string_view text);

// What the log shows for a received text: a "set_config_rsp" reply re-printed by
// RewriteSetConfigResponse, any other text unchanged.
std::string LoggedFormOf(std::string_view received);

class DeviceSession {
 public:
  // What the views plug in. Each runs on the owner thread; unset hooks are skipped.
  struct Hooks {
    std::function<void(const PaneUnit&)> appendToPane;
    // A received text that holds configuration dump sections, to apply to the form.
    std::function<void(const std::string& dump)> applyConfigDump;
    // The terminal reported a successful temperature calibration.
    std::function<void()> calibrationSucceeded;
    // Every text the terminal sent, as it arrived (for callers that judge answers).
    std::function<void(const std::string& text)> textReceived;
    // The connection ended, or an attempt to make it again failed; after the
    // texts that came before it. The window reconnects silently and sets none.
    std::function<void()> connectionLost;
  };

  explicit DeviceSession(Executor& owner, DeliveryLimits limits = {});
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // Owner thread. Replaces the hooks; work already posted calls the hooks set
  // when it runs.
  void SetHooks(Hooks hooks);

  // The connect button (and Enter in the address box). Connects to the typed
  // address, or releases the endpoint when there is one (also after a failed
  // connect, which leaves its idle endpoint). Returns the caption to show.
  // Blocks for at most the endpoint's connect time-out.
  ConnectCaption ToggleConnection(std::u16string_view typedAddress);
  ConnectCaption Caption() const { return caption_; }
  bool HasConnection() const { return TerminalIpc != nullptr; }
  const ov_ipc* Endpoint() const { return TerminalIpc.get(); }

  // The one send operation of all pages; length counts the text's NUL. Without
  // an endpoint logs "not connected\n" (NotConnected); on an idle endpoint (a
  // failed connect or a reconnect under way) drops the text with a warning on
  // OV_WARN (NotConnected); otherwise hands it to the endpoint in one send:
  // Failed when that fails, logging "send failed\n" for a terminal that
  // stopped reading. Sent says only that the connection took every byte.
  SendOutcome SendToTerminal(const char* text, int length);
  // Owner thread, after a send that returned Sent: waits at most limit for the
  // terminal's side to acknowledge every byte sent, since a large request fits
  // in the socket's buffers long before it arrives. Sent when it did (or the
  // platform cannot tell), Failed when the connection was lost first,
  // Unconfirmed at the limit.
  SendOutcome ConfirmDelivery(std::chrono::milliseconds limit);
  // Owner thread: requests handed to SendToTerminal (or dropped there) so far,
  // and what became of the last one, for callers of page models that send.
  uint64_t SendCount() const { return sendCount_; }
  const SendOutcome& LastSendOutcome() const { return lastSend_; }
  // Any thread: texts received from the terminal so far.
  uint64_t TextsReceived() const { return textsReceived_.load(); }

  // Appends narrow text to the log file (when one is set) on the calling thread
  // and posts its pane pieces to the owner thread as one unit. Any thread.
  void Log(std::string_view text);
  // The log file: every logged text is appended raw (a file that is no regular
  // file, or cannot be opened, is skipped). Empty for none. Never cut: a cut path
  // names another file; the debug page refuses a path too long for its slot.
  void SetLogFilePath(std::string path);
  std::string LogFilePath() const;

  // 1 while the configuration page waits for a dump; cleared by the dispatcher
  // once the text with "[CFG_SERVER_IP]" has been handed on.
  std::atomic<int> ConfigReadPending{0};
  // 1 while a temperature calibration runs.
  std::atomic<int> CalibrationActive{0};

  // The endpoint's receive callback; user is the session.
  static void OnIpcReceive(const char* text, int length, void* user);

  // Received texts posted to the owner and not yet run or dropped (for tests
  // and diagnostics).
  size_t OutstandingDeliveries() const { return deliveryLimit_->OutstandingUnits(); }

 private:
  void Dispatch(std::string_view text);
  void NoteConnectionLost();
  SendOutcome NoteSend(SendOutcome outcome);
  // Log's work; the pane post carries ticket (may be empty).
  void AppendToLog(std::string_view text, PaneUnit unit, const PostedWorkLimit::Ticket& ticket);
  // Releases a receive thread waiting at the delivery bound, then joins it.
  void ReleaseEndpoint();

  Executor& owner_;
  Hooks hooks_;
  // Which hooks are set, for the receive thread (hooks_ itself is the owner's).
  std::atomic<bool> wantsTexts_{false};
  std::atomic<bool> wantsLoss_{false};
  std::atomic<uint64_t> textsReceived_{0};
  uint64_t sendCount_ = 0;
  SendOutcome lastSend_{SendStatus::NotConnected};
  std::shared_ptr<PostedWorkLimit> deliveryLimit_;
  std::unique_ptr<ov_ipc> TerminalIpc;
  ConnectCaption caption_ = ConnectCaption::Connect;

  mutable std::mutex logLock_;  // keeps file appends and pane posts in call order
  std::string logFilePath_;
  // Posted work checks this first, so nothing queued runs against a destroyed session.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Prints the request and hands the text with its terminating NUL to the
// session's SendToTerminal; the text is released right after. Returns what
// SendToTerminal returned, or Failed (ENOMEM) when the request could not be printed.
SendOutcome SendRequest(DeviceSession& session, const cJSON* request);
