// The LAN terminals page without its widgets: the device table with what each
// tick changes in the list, the discovery listener, the copy of serial numbers to the
// clipboard, and the bulk server configuration with its request counter. The
// view moves values between its widgets and this model; ovconfigctl uses the
// same parts directly.
//
// Threads: the owner thread (the UI thread) calls everything here. The
// listener and the bulk run never touch the owner's state: what the owner must
// do (write the clipboard, show progress, end the run) is posted through the
// Executor, coalesced so that neither can flood the owner, and in order: the
// clipboard ends with the serial number of the last terminal heard. The log
// function is called from any thread and must not wait for the owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/terminals/device_table.h"
#include "models/terminals/discovery_listener.h"
#include "models/terminals/save_to_all.h"
#include "session/executor.h"
#include "session/request.h"
#include "support/terminal_port.h"

class TerminalsPageModel {
 public:
  // Each runs on the owner thread; unset hooks are skipped.
  struct Hooks {
    // Replace the clipboard's content with this narrow (system code page) text.
    std::function<void(const std::string& text)> copyToClipboard;
    // A run has visited done of total terminals.
    std::function<void(size_t done, size_t total)> progress;
    // The run has ended; the button takes a new one.
    std::function<void()> runEnded;
  };

  explicit TerminalsPageModel(Executor& owner, MillisecondClock clock = SystemTickMs);
  ~TerminalsPageModel();  // Shutdown
  TerminalsPageModel(const TerminalsPageModel&) = delete;
  TerminalsPageModel& operator=(const TerminalsPageModel&) = delete;

  void SetHooks(Hooks hooks);
  // Where the page's log texts go (the session's Log); any thread.
  void SetLog(std::function<void(std::string_view text)> log);
  // The bulk run's settings (tests shorten the answer time-out).
  void SetRunSettings(const SaveToAllSettings& settings) { runSettings_ = settings; }

  // Starts the listener on port (0: the system picks one).
  ListenStatus StartListening(uint16_t port);
  // Stops the listener and any run, and joins their threads. Nothing posted
  // afterwards calls a hook. Safe to call twice.
  void Shutdown();

  // Check box 1005: whether each announcement puts its serial number on the clipboard.
  void SetAutoCopy(bool on) { autoCopy_ = on; }
  // Put before and after the serial number on the clipboard.
  void SetClipboardAffixes(std::string prefix, std::string suffix);

  // The 1000 ms timer: ages the table at the clock's now and says what the
  // list must change.
  RowChanges RefreshTick();
  DeviceTable& Table() { return table_; }

  // A click on the row showing deviceIp: logs the terminal's last announcement
  // and returns the address for the main window's box ("IP:13202"); nullopt
  // (nothing logged) when no record has that address.
  std::optional<std::string> ClickRow(std::string_view deviceIp);

  // Button 1049 with the boxes' texts (UTF-8), check box 1050 and the ticked rows'
  // device IPs, top row first: the refusal message to show, or nullptr when
  // the run has started.
  const char* PressSaveToAll(std::string_view serverIp, std::string_view portText,
                             bool reboot, std::vector<std::string> tickedDeviceIps);
  bool RunInProgress() const { return worker_.Running(); }
  // The bulk request's counter: the next "seq".
  int NextBulkSeq() const { return bulkCounter_.Peek(); }

 private:
  void OnStored(const DeviceInfo& info);
  void OnTerminalDone();
  // Posts work that runs only while this model exists.
  void PostToOwner(std::function<void()> work);

  Executor& owner_;
  MillisecondClock clock_;
  Hooks hooks_;
  std::function<void(std::string_view)> log_;
  SaveToAllSettings runSettings_;

  DeviceTable table_;
  std::atomic<bool> autoCopy_{false};
  std::string clipboardPrefix_;
  std::string clipboardSuffix_;

  // The serial number waiting for the clipboard; a post is on its way while set.
  std::mutex clipboardLock_;
  std::optional<std::string> clipboardPending_;

  SequenceCounter bulkCounter_;
  std::atomic<size_t> runDone_{0};
  size_t runTotal_ = 0;
  std::atomic<bool> progressPosted_{false};

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Last, so they stop first: their threads use the members above.
  SaveToAllWorker worker_;
  DiscoveryListener listener_;
};
