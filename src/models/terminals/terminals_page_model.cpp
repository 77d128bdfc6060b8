/*
 * Ties the device table, the discovery listener and the bulk worker to the owner thread. OnStored,
 * on the listener thread, and OnTerminalDone, on the run's thread, reach the owner only through
 * PostToOwner. PostToOwner drops the work once Shutdown has cleared the shared alive flag. Each
 * keeps at most one post pending, and that post reads the newest value when it runs.
 */
#include "models/terminals/terminals_page_model.h"

#include <string>
#include <utility>

// listener_ is built from table_ and clock_, which are declared before it and so are already
// constructed.
TerminalsPageModel::TerminalsPageModel(Executor& owner, MillisecondClock clock)
    : owner_(owner), clock_(std::move(clock)), listener_(table_, clock_) {}

TerminalsPageModel::~TerminalsPageModel() {
  Shutdown();
}

void TerminalsPageModel::SetHooks(Hooks hooks) {
  hooks_ = std::move(hooks);
}

void TerminalsPageModel::SetLog(std::function<void(std::string_view)> log) {
  log_ = std::move(log);
}

ListenStatus TerminalsPageModel::StartListening(uint16_t port) {
  return listener_.Start(port, [this](const DeviceInfo& info) { OnStored(info); });
}

// Clearing the flag first makes posts already queued do nothing. The threads are then joined
// before any member they use is destroyed.
void TerminalsPageModel::Shutdown() {
  *alive_ = false;
  listener_.Stop();
  worker_.Stop();
}

void TerminalsPageModel::SetClipboardAffixes(std::string prefix, std::string suffix) {
  clipboardPrefix_ = std::move(prefix);
  clipboardSuffix_ = std::move(suffix);
}

// The lambda holds its own copy of the shared flag, so the flag outlives the model and late work
// never touches this.
void TerminalsPageModel::PostToOwner(std::function<void()> work) {
  owner_.Post([alive = alive_, work = std::move(work)] {
    if (*alive)
      work();
  });
}

void TerminalsPageModel::OnStored(const DeviceInfo& info) {
  // Listener thread. Only the newest serial number matters once the owner gets
  // to it: one post at a time carries whatever is newest when it runs.
  if (!autoCopy_.load())
    return;
  // For example, with announcements A, B and C before the owner runs, A posts, while B and C only
  // overwrite the pending value. The one post then copies C.
  bool post = false;
  {
    std::lock_guard<std::mutex> hold(clipboardLock_);
    post = !clipboardPending_.has_value();
    clipboardPending_ = info.serialNumber;
  }
  if (!post)
    return;
  // Taking and resetting under the lock means an announcement stored after the reset posts again.
  PostToOwner([this] {
    std::string serialNumber;
    {
      std::lock_guard<std::mutex> hold(clipboardLock_);
      serialNumber = std::move(*clipboardPending_);
      clipboardPending_.reset();
    }
    if (hooks_.copyToClipboard)
      hooks_.copyToClipboard(clipboardPrefix_ + serialNumber + clipboardSuffix_ + "\n");
  });
}

RowChanges TerminalsPageModel::RefreshTick() {
  return table_.RefreshTick(clock_());
}

std::optional<std::string> TerminalsPageModel::ClickRow(std::string_view deviceIp) {
  const std::optional<DeviceInfo> record = table_.Find(deviceIp);
  if (!record)
    return std::nullopt;
  if (log_)
    log_(record->announcementText);
  return record->deviceIp + ":" + std::to_string(kDefaultTerminalPort);
}

const char* TerminalsPageModel::PressSaveToAll(std::string_view serverIp,
                                               std::string_view portText, bool reboot,
                                               std::vector<std::string> tickedDeviceIps) {
  SaveToAllPress press = PrepareSaveToAll(serverIp, portText, reboot, std::move(tickedDeviceIps),
                                          worker_.Running(), bulkCounter_);
  if (press.refusal != nullptr)
    return press.refusal;
  // These are set before the worker starts, so the run thread's progress posts read this run's
  // total.
  runDone_ = 0;
  runTotal_ = press.job.deviceIps.size();
  SaveToAllHooks hooks;
  hooks.log = [this](std::string_view text) {
    if (log_)
      log_(text);
  };
  hooks.terminalDone = [this](const std::string&, TerminalResult) { OnTerminalDone(); };
  if (hooks_.progress && runTotal_ > 0)
    hooks_.progress(0, runTotal_);
  const bool started =
      worker_.Start(std::move(press.job), runSettings_, std::move(hooks), [this](const auto&) {
        PostToOwner([this] {
          worker_.Join();  // the flag is down once the owner hears of the end
          if (hooks_.runEnded)
            hooks_.runEnded();
        });
      });
  // PrepareSaveToAll has already refused a running worker, and this only keeps the button from
  // staying blocked if Start still fails.
  if (!started && hooks_.runEnded)
    hooks_.runEnded();
  return nullptr;
}

// The count rises before the exchange. The posted work clears the flag before it reads the count,
// so an increment after that read posts again.
void TerminalsPageModel::OnTerminalDone() {
  // Run thread: one progress post at a time, showing the count when it runs.
  ++runDone_;
  if (progressPosted_.exchange(true))
    return;
  PostToOwner([this] {
    progressPosted_ = false;
    if (hooks_.progress)
      hooks_.progress(runDone_.load(), runTotal_);
  });
}
