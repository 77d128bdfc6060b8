// The window's session against every fault mode of the simulator, on the
// offscreen platform: no crash, a user-interface thread that keeps running
// (a timer on it keeps firing; the longest gap between two firings is
// measured), reconnects once a second after a loss as the endpoint promises,
// and a log pane that stays bounded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/COVConfigToolDlg.h"
#include "app/log_pane.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "models/config/terminal_commands.h"
#include "support/ov_ipc.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;
using ovtest::SimProcess;
using ovtest::TempDir;

constexpr int kRebootMs = 300;
// The window's flood is larger than the command line's: the pane must take it
// in batches without stalling the user-interface thread.
constexpr int kFloodMessages = 30000;
constexpr int kUnterminatedBytes = 3 << 20;
// The longest the user-interface thread may go without running its timer. A
// frozen thread misses it by seconds; a busy machine and the sanitizers cost a
// few hundred milliseconds at worst.
constexpr qint64 kLongestGapMs = 1500;
// The endpoint waits a second before each reconnect; a loaded machine adds some.
constexpr std::chrono::milliseconds kReconnectWithin = 1000ms + 4s;

enum class Expect {
  kAnswer,       // the answer is shown, the connection stays
  kNothing,      // nothing shown, the connection stays
  kReconnect,    // the connection is lost and comes back
  kLongText,     // a text cut to the pane's piece size is shown
  kFloodAnswer,  // the flood, then the answer
  kHalfAnswer,   // half the answer, then the connection comes back
};

struct WindowFault {
  const char* name;
  std::vector<std::string> simArgs;
  Expect expect;
};

void PrintTo(const WindowFault& fault, std::ostream* out) {
  *out << fault.name;
}

// A timer on the user-interface thread that notes the longest gap between
// its firings.
class Heartbeat {
 public:
  Heartbeat() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout,
                     [this] { longest_ = std::max(longest_, clock_.restart()); });
    clock_.start();
    timer_.start();
  }
  qint64 LongestGapMs() const { return longest_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

class WindowFaultTest : public testing::TestWithParam<WindowFault> {
 protected:
  void SetUp() override {
    fixture_ = std::make_unique<ovtest::WindowFixture>();
    window_ = fixture_->get();
    window_->show();
    std::vector<std::string> args = {"--listen", "127.62.0.1:0", "--record",
                                     Record(),   "--reboot-ms",  std::to_string(kRebootMs)};
    args.insert(args.end(), GetParam().simArgs.begin(), GetParam().simArgs.end());
    sim_ = std::make_unique<SimProcess>(args);
    window_->AddressBox()->setText(QString::fromStdString(sim_->Address()));
    window_->ToggleConnection();
    ASSERT_TRUE(window_->Session().HasConnection());
    ASSERT_EQ(State(), OV_IPC_STATE_CONNECTED);
  }

  std::string Record() const { return dir_.File("received.bin"); }
  int State() { return window_->Session().Endpoint()->State(); }
  QString Pane() const { return window_->Pane()->toPlainText(); }
  // Runs the user-interface thread until condition holds or the deadline passes.
  bool Until(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = ovtest::kDefaultDeadline) {
    return ovtest::WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          return condition();
        },
        deadline);
  }
  void ReadMac() { SendTerminalCommand(window_->Session(), kCommandReadMac, counter_); }

  TempDir dir_;
  std::unique_ptr<ovtest::WindowFixture> fixture_;
  COVConfigToolDlg* window_ = nullptr;
  std::unique_ptr<SimProcess> sim_;
  SequenceCounter counter_;
};

const QString kMacLine = "\t\"mac\":\t\"02:4F:56:3E:00:01\"";

TEST_P(WindowFaultTest, KeepsTheWindowRunningAndTheConnectionAsPromised) {
  Heartbeat heartbeat;
  ReadMac();

  switch (GetParam().expect) {
    case Expect::kAnswer:
      ASSERT_TRUE(Until([&] { return Pane().contains(kMacLine); })) << Pane().toStdString();
      EXPECT_EQ(State(), OV_IPC_STATE_CONNECTED);
      break;
    case Expect::kNothing:
      // The request reached the terminal; for a second after that, nothing comes.
      ASSERT_TRUE(Until([&] { return !ovtest::ReadFileBytes(Record()).empty(); }));
      EXPECT_FALSE(Until([&] { return Pane().contains("mac"); }, 1000ms));
      EXPECT_EQ(State(), OV_IPC_STATE_CONNECTED);
      break;
    case Expect::kReconnect:
    case Expect::kHalfAnswer: {
      ASSERT_TRUE(Until([&] { return State() != OV_IPC_STATE_CONNECTED; }))
          << "the loss of the connection must be noticed";
      QElapsedTimer away;
      away.start();
      ASSERT_TRUE(Until([&] { return State() == OV_IPC_STATE_CONNECTED; }, kReconnectWithin))
          << "no reconnect";
      // Not before the endpoint's one-second pause (less the time to notice the loss).
      EXPECT_GE(away.elapsed(), 800);
      if (GetParam().expect == Expect::kHalfAnswer) {
        EXPECT_TRUE(Pane().contains("{\"type\":\"set_config_rsp\",\"seq\":0,\"code\":"))
            << Pane().toStdString();
        EXPECT_FALSE(Pane().contains("mac"));
      }
      // The new connection carries requests again.
      const size_t before = ovtest::ReadFileBytes(Record()).size();
      ReadMac();
      EXPECT_TRUE(Until([&] { return ovtest::ReadFileBytes(Record()).size() > before; }));
      break;
    }
    case Expect::kLongText: {
      const QString piece(static_cast<int>(kPanePieceBytes - 1), 'x');
      ASSERT_TRUE(Until([&] { return Pane().contains(piece); }));
      // Cut to one piece: the 2 MiB the endpoint delivered never reach the pane whole.
      EXPECT_LT(window_->Pane()->document()->characterCount(),
                3 * static_cast<int>(kPanePieceBytes));
      EXPECT_EQ(State(), OV_IPC_STATE_CONNECTED);
      break;
    }
    case Expect::kFloodAnswer:
      // 150,000 characters without a line break: before lines were capped, every
      // flush laid out the one growing line again, and the thread stalled for
      // seconds at a time long before the answer came.
      ASSERT_TRUE(Until([&] { return Pane().contains(kMacLine); }, 60s));
      EXPECT_TRUE(Pane().contains(QString("flood").repeated(kLogPaneLongestLine / 5)));
      // Every tiny text is shown, some across a line break.
      EXPECT_EQ(Pane().remove('\n').count("flood"), kFloodMessages);
      for (QTextBlock block = window_->Pane()->document()->begin(); block.isValid();
           block = block.next()) {
        ASSERT_LE(block.length(), kLogPaneLongestLine + 1) << "line " << block.blockNumber();
      }
      EXPECT_EQ(State(), OV_IPC_STATE_CONNECTED);
      break;
  }
  EXPECT_LT(heartbeat.LongestGapMs(), kLongestGapMs);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowFaultTest,
    testing::Values(WindowFault{"none", {}, Expect::kAnswer},
                    WindowFault{"silence", {"--silent"}, Expect::kNothing},
                    WindowFault{
                        "close_after_request", {"--close-after-request"}, Expect::kReconnect},
                    WindowFault{"reset", {"--reset-after-request"}, Expect::kReconnect},
                    WindowFault{"one_byte_pieces", {"--trickle", "1:1"}, Expect::kAnswer},
                    WindowFault{"three_megabytes_without_nul",
                                {"--unterminated", std::to_string(kUnterminatedBytes)},
                                Expect::kLongText},
                    WindowFault{"flood_of_tiny_messages",
                                {"--flood", std::to_string(kFloodMessages)},
                                Expect::kFloodAnswer},
                    WindowFault{"reboot_mid_answer", {"--reboot-mid-answer"}, Expect::kHalfAnswer},
                    WindowFault{"delay_50_ms", {"--delay-ms", "50"}, Expect::kAnswer}),
    [](const testing::TestParamInfo<WindowFault>& info) { return std::string(info.param.name); });

}  // namespace
