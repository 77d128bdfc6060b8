// The Terminals tab's refresh tick as the user-interface thread pays for it,
// with 10,000 terminals against with 1,000: the real page (its list view on its
// model, shown on the offscreen platform) ages its table, applies the tick's
// changes to the list and repaints. The tick runs once a second, so its time
// at 10,000 terminals is also given as a share of that second (goal: under
// 10%).
//
// Announcements arrive as the discovery listener hands them in: on a thread of
// their own, each datagram read into its record (ReadAnnouncement) and stored
// in the page's table, while the page ticks. Every terminal announces once a
// second; each second 1% of them fall silent for good and as many new ones
// start, so a settled tick appends 1% of the rows and removes 1%, scattered
// over the list. The page's own timer and listener are stopped: the benchmark
// moves the page's clock one second per tick and calls the tick itself. Both
// sizes tick in turn, so a busy moment of this shared machine falls on both.
#include <QApplication>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/qt_executor.h"
#include "views/terminals/DlgDeviceInfo.h"
#include "models/terminals/announcement.h"
#include "models/terminals/terminals_page_model.h"
#include "session/device_session.h"

namespace {

constexpr int kSettlingTicks = 8;  // the first rows, then the first silent ones aged out
constexpr int kMeasuredTicks = 60;
constexpr int kChurnPercent = 1;

std::string Ip(int i) {
  return "10." + std::to_string((i >> 16) & 0xFF) + "." + std::to_string((i >> 8) & 0xFF) + "." +
         std::to_string(i & 0xFF);
}

std::string Datagram(int i) {
  char uuid[40];
  (void)snprintf(uuid, sizeof uuid, "0000000000000000%016d", i);
  return std::string(R"({"type":"F1","host":"tcp://192.168.1.100:8080","version":"1.0.0-sim",)") +
         R"("mac":"02:4F:56:00:00:01","uuid":")" + uuid + "\"}";
}

class TabUnderLoad {
 public:
  explicit TabUnderLoad(int terminals)
      : terminals_(terminals), random_(static_cast<unsigned>(terminals)) {
    page_.resize(900, 700);
    page_.show();
    page_.Attach(session_, executor_, 0, {}, [this] { return now_.load(); });
    // The benchmark ticks the page itself and hands the records in.
    page_.Shutdown();
    for (int i = 0; i < terminals_; ++i)
      live_.push_back(NewTerminal());
    Announce(live_, now_);
    QCoreApplication::processEvents();
  }
  ~TabUnderLoad() { JoinFeeder(); }

  // One second: the announcements of the next one start arriving, and the
  // page ticks meanwhile. Returns the tick's seconds on this thread.
  double Tick() {
    JoinFeeder();
    now_ += 1000;
    if (ticks_++ > 0)
      Churn();
    feeder_ = std::thread(
        [this, announcing = live_, arrival = now_.load()] { Announce(announcing, arrival); });
    const auto start = std::chrono::steady_clock::now();
    page_.RefreshTick();
    QCoreApplication::processEvents();  // the list's layout and paint
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  int Rows() const { return page_.TerminalList()->model()->rowCount(); }

 private:
  int NewTerminal() {
    const int terminal = static_cast<int>(ips_.size());
    ips_.push_back(Ip(terminal));
    datagrams_.push_back(Datagram(terminal));
    return terminal;
  }

  // The listener's step for each datagram.
  void Announce(const std::vector<int>& announcing, uint32_t arrival) {
    for (const int terminal : announcing) {
      std::optional<DeviceInfo> info = ReadAnnouncement(
          datagrams_[static_cast<size_t>(terminal)], ips_[static_cast<size_t>(terminal)], arrival);
      if (info)
        page_.Model()->Table().Store(std::move(*info));
    }
  }

  void Churn() {
    for (int k = 0; k < terminals_ * kChurnPercent / 100; ++k) {
      std::uniform_int_distribution<size_t> pick(0, live_.size() - 1);
      live_[pick(random_)] = NewTerminal();
    }
  }

  void JoinFeeder() {
    if (feeder_.joinable())
      feeder_.join();
  }

  static constexpr uint32_t kStart = 100000;
  int terminals_;
  std::mt19937 random_;
  std::vector<std::string> ips_;
  std::vector<std::string> datagrams_;
  std::vector<int> live_;
  std::atomic<uint32_t> now_{kStart};
  int ticks_ = 0;
  std::thread feeder_;

  QObject context_;
  QtExecutor executor_{&context_};
  DeviceSession session_{executor_};
  DlgDeviceInfo page_{LayoutLanguage::English};
};

struct Spread {
  double median, p10, p90, min, max;
};

Spread Measure(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  const auto at = [&](double share) {
    return seconds[static_cast<size_t>(share * static_cast<double>(seconds.size() - 1) + 0.5)];
  };
  return {at(0.5), at(0.1), at(0.9), seconds.front(), seconds.back()};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  struct Size {
    int terminals;
    std::unique_ptr<TabUnderLoad> tab;
    double firstTick = 0;
    std::vector<double> ticks;
  };
  Size sizes[] = {{1000, std::make_unique<TabUnderLoad>(1000), 0, {}},
                  {10000, std::make_unique<TabUnderLoad>(10000), 0, {}}};
  for (int tick = 0; tick < kSettlingTicks + kMeasuredTicks; ++tick) {
    for (Size& size : sizes) {
      const double seconds = size.tab->Tick();
      if (tick == 0)  // the tick that makes every row at once
        size.firstTick = seconds;
      if (tick >= kSettlingTicks)
        size.ticks.push_back(seconds);
    }
  }

  std::printf("%-10s %6s %10s %10s %10s %10s %10s %16s\n", "terminals", "rows", "median ms",
              "p10 ms", "p90 ms", "min ms", "max ms", "first fill ms");
  Spread spreads[2];
  for (size_t i = 0; i < std::size(sizes); ++i) {
    spreads[i] = Measure(sizes[i].ticks);
    std::printf("%-10d %6d %10.2f %10.2f %10.2f %10.2f %10.2f %16.1f\n", sizes[i].terminals,
                sizes[i].tab->Rows(), spreads[i].median * 1e3, spreads[i].p10 * 1e3,
                spreads[i].p90 * 1e3, spreads[i].min * 1e3, spreads[i].max * 1e3,
                sizes[i].firstTick * 1e3);
  }
  std::printf("ratio terminals tab tick, 10000 / 1000 terminals (median): %.1f\n",
              spreads[1].median / spreads[0].median);
  std::printf("share of the tick's second used at 10000 terminals (median, goal < 10%%): %.2f%%\n",
              spreads[1].median * 100);
  std::printf("share of the tick's second used at 10000 terminals (p90): %.2f%%\n",
              spreads[1].p90 * 100);
  std::fflush(stdout);
  return 0;
}
