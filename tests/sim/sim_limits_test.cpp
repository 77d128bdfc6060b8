// What one simulated terminal keeps stays bounded whatever its peers send: tags,
// configuration, buffers of messages being received and answers waiting to be
// read. Over-long requests get an error answer and change nothing. Counted with
// the terminal's own bookkeeping (Terminal::CurrentUsage), in this process.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/wait.h"
#include "sim/event_loop.h"
#include "sim/request_handler.h"
#include "sim/sim_options.h"
#include "sim/sim_test_support.h"
#include "sim/terminal.h"
#include "sim/terminal_config.h"
#include "sim/terminal_identity.h"

namespace ovtest {
namespace {

using ovsim::Terminal;
using namespace std::chrono_literals;

// ---- the request handler on its own ----------------------------------------------

struct LimitsFixture : testing::Test {
  ovsim::TerminalIdentity identity = ovsim::MakeTerminalIdentity(0x7F000001);
  ovsim::TerminalConfig config{identity};
  ovsim::RequestHandler handler{identity, config, ovsim::ReplyOptions{}};

  std::string Answer(const std::string& request) {
    const ovsim::Reply reply = handler.Handle(request);
    return reply.messages.size() == 1 ? reply.messages[0]
                                      : "(" + std::to_string(reply.messages.size()) + " messages)";
  }
};

std::string TagRequest(const std::string& tag, int on, int seq = 0) {
  return R"({"type":"core_debug","version":"1.0","seq":)" + std::to_string(seq) +
         R"(,"cmd":"set_tag","data":{"tag":")" + tag + R"(","switch":)" + std::to_string(on) + "}}";
}

std::string TagAnswer(const std::string& tag, int on, int seq = 0) {
  return R"({"type":"core_debug_rsp","seq":)" + std::to_string(seq) +
         R"(,"code":0,"cmd":"set_tag","tag":")" + tag + R"(","switch":)" + std::to_string(on) +
         "}\n";
}

std::string TagRefusal(const std::string& why, int seq = 0) {
  return R"({"type":"core_debug_rsp","seq":)" + std::to_string(seq) +
         R"(,"code":1,"cmd":"set_tag","msg":")" + why + "\"}\n";
}

std::string CalibrateRequest() {
  return R"({"type":"core_debug","version":"1.0","seq":0,"cmd":"of_temp_calibrate","data":{"data":"36.5"}})";
}

TEST_F(LimitsFixture, TagsOnAreBoundedAndTheOnesOnKeepWorking) {
  ASSERT_EQ(Answer(TagRequest("CALIBRATION_TAG", 1)), TagAnswer("CALIBRATION_TAG", 1));
  for (int i = 1; i < 256; ++i)
    ASSERT_EQ(Answer(TagRequest("T" + std::to_string(i), 1)),
              TagAnswer("T" + std::to_string(i), 1));
  EXPECT_EQ(handler.TagsOn(ovsim::LogComponent::kCore), 256u);

  // The 257th distinct tag is refused; the tags on stay on and work.
  EXPECT_EQ(Answer(TagRequest("ONE_MORE", 1, 5)), TagRefusal("more than 256 tags on", 5));
  EXPECT_EQ(handler.TagsOn(ovsim::LogComponent::kCore), 256u);
  EXPECT_EQ(Answer(TagRequest("T7", 1)), TagAnswer("T7", 1));
  const ovsim::Reply calibrated = handler.Handle(CalibrateRequest());
  ASSERT_EQ(calibrated.messages.size(), 2u);
  EXPECT_EQ(calibrated.messages[1], ovsim::CalibrationReport("36.5", true));

  // Switching one off makes room for another.
  EXPECT_EQ(Answer(TagRequest("T7", 0)), TagAnswer("T7", 0));
  EXPECT_EQ(Answer(TagRequest("ONE_MORE", 1)), TagAnswer("ONE_MORE", 1));
  EXPECT_EQ(handler.TagsOn(ovsim::LogComponent::kCore), 256u);
  // The other component has its own tags.
  EXPECT_EQ(
      Answer(R"({"type":"adapter_debug","seq":0,"cmd":"set_tag","data":{"tag":"A","switch":1}})"),
      R"({"type":"adapter_debug_rsp","seq":0,"code":0,"cmd":"set_tag","tag":"A","switch":1})"
      "\n");
}

TEST_F(LimitsFixture, AnOverLongTagIsRefusedAndNotStored) {
  const std::string longest(256, 't');
  EXPECT_EQ(Answer(TagRequest(longest, 1)), TagAnswer(longest, 1));
  EXPECT_EQ(Answer(TagRequest(longest + "t", 1, 3)), TagRefusal("tag longer than 256 bytes", 3));
  EXPECT_EQ(Answer(TagRequest(std::string(1 << 20, 't'), 1)),
            TagRefusal("tag longer than 256 bytes"));
  EXPECT_EQ(handler.TagsOn(ovsim::LogComponent::kCore), 1u);
}

// {"type":"set_config_req","seq":seq,"data":{"config":{<members>}}}, compact.
std::string SetConfig(const std::string& members, int seq) {
  return R"({"type":"set_config_req","version":"1.0","seq":)" + std::to_string(seq) +
         R"(,"data":{"config":{)" + members + "}}}";
}

std::string Members(int first, int count) {
  std::string members;
  for (int i = first; i < first + count; ++i)
    members += (members.empty() ? "\"k" : ",\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return members;
}

std::string Saved(int seq) {
  return R"({"type":"set_config_rsp","seq":)" + std::to_string(seq) +
         R"(,"code":0,"msg":"config saved"})";
}

std::string NotSaved(int seq, const std::string& why) {
  return R"({"type":"set_config_rsp","seq":)" + std::to_string(seq) +
         R"(,"code":1,"msg":"config not saved: )" + why + "\"}";
}

TEST_F(LimitsFixture, StoredNamesAreBoundedAndTheStoredOnesKeepWorking) {
  const size_t factory = config.StoredNames();
  const int room = static_cast<int>(ovsim::TerminalConfig::kMaxStoredNames - factory);
  ASSERT_EQ(Answer(SetConfig(Members(0, room), 1)), Saved(1));
  EXPECT_EQ(config.StoredNames(), 10000u);
  const size_t bytes = config.StoredBytes();

  // One more name, alone or with names already stored: refused, nothing stored.
  EXPECT_EQ(Answer(SetConfig(R"("dev_name":"new","k_new":1)", 2)),
            NotSaved(2, "more than 10000 names"));
  EXPECT_EQ(config.StoredNames(), 10000u);
  EXPECT_EQ(config.StoredBytes(), bytes);
  EXPECT_EQ(config.Find("k_new"), nullptr);
  EXPECT_STREQ(config.Find("dev_name")->valuestring, "OV Terminal 127.0.0.1");

  // Names already stored take new values, in any case.
  EXPECT_EQ(Answer(SetConfig(R"("DEV_NAME":"renamed","k5":"five")", 3)), Saved(3));
  EXPECT_STREQ(config.Find("dev_name")->valuestring, "renamed");
  EXPECT_STREQ(config.Find("k5")->valuestring, "five");
  // A factory reset in the same request frees the room it needs.
  EXPECT_EQ(Answer(SetConfig(R"("dev_reset":1,"k_new":1)", 4)), Saved(4));
  EXPECT_EQ(config.StoredNames(), factory + 1);
}

TEST_F(LimitsFixture, StoredBytesAreBounded) {
  const std::string quarter(512 * 1024, 'n');
  // Three values of half a megabyte fit; a fourth one does not.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Answer(SetConfig("\"big" + std::to_string(i) + "\":\"" + quarter + "\"", i)),
              Saved(i));
  }
  const size_t bytes = config.StoredBytes();
  EXPECT_GT(bytes, 3 * quarter.size());
  EXPECT_LE(bytes, ovsim::TerminalConfig::kMaxStoredBytes);
  EXPECT_EQ(Answer(SetConfig("\"big3\":\"" + quarter + "\"", 7)),
            NotSaved(7, "more than 2097152 bytes"));
  EXPECT_EQ(Answer(SetConfig("\"dev_name\":\"" + quarter + "\"", 8)),
            NotSaved(8, "more than 2097152 bytes"));
  EXPECT_EQ(config.StoredBytes(), bytes);
  EXPECT_EQ(config.Find("big3"), nullptr);
  // Replacing a value by a shorter one always fits.
  EXPECT_EQ(Answer(SetConfig(R"("big0":"small")", 9)), Saved(9));
  EXPECT_LT(config.StoredBytes(), bytes - quarter.size() + 100);
}

TEST_F(LimitsFixture, AMessageOfTooManyJsonValuesIsNotRead) {
  std::string many = R"({"type":"set_config_req","seq":1,"data":{"config":{"a":[0)";
  for (size_t i = 1; i < ovsim::kMaxRequestValues; ++i)
    many += ",0";
  EXPECT_EQ(ovsim::CountJsonValues(many + "]}}}"), ovsim::kMaxRequestValues + 5);
  EXPECT_EQ(Answer(many + "]}}}"), "unsupported request");
  // Commas and brackets inside strings are no values.
  EXPECT_EQ(ovsim::CountJsonValues(R"({"a":"[,{\",","b":[1,{}]})"), 5u);
}

// ---- a terminal on an event loop of this process --------------------------------------

// Runs a Terminal on a thread of its own; CurrentUsage() stops the loop, reads the
// terminal and lets it run on, so nothing is read while it changes.
class TerminalOnThread {
 public:
  TerminalOnThread() {
    options_.listen_port = 0;
    EXPECT_EQ(pipe2(wake_, O_CLOEXEC | O_NONBLOCK), 0);
    loop_.WatchFd(wake_[0], POLLIN, [this](short) {
      char bytes[16];
      while (read(wake_[0], bytes, sizeof bytes) > 0) {
      }
      loop_.Quit();
    });
    terminal_ = std::make_unique<Terminal>(loop_, options_, options_.listen_ip, nullptr);
    std::string error;
    EXPECT_TRUE(terminal_->Start(&error)) << error;
    Resume();
  }
  ~TerminalOnThread() {
    Stop();
    terminal_.reset();
    close(wake_[0]);
    close(wake_[1]);
  }

  std::string Host() const { return "127.0.0.1"; }
  int Port() const {
    const std::string address = terminal_->Address();
    return std::stoi(address.substr(address.find(':') + 1));
  }

  Terminal::Usage CurrentUsage() {
    Stop();
    const Terminal::Usage usage = terminal_->CurrentUsage();
    Resume();
    return usage;
  }

 private:
  void Resume() {
    thread_ = std::thread([this] { loop_.Run(); });
  }
  void Stop() {
    if (!thread_.joinable())
      return;
    const char byte = 'q';
    EXPECT_EQ(write(wake_[1], &byte, 1), 1);
    thread_.join();
  }

  ovsim::SimOptions options_;
  ovsim::EventLoop loop_;
  int wake_[2] = {-1, -1};
  std::unique_ptr<Terminal> terminal_;
  std::thread thread_;
};

// Peers that ask for answers and never read them: each is held at its high mark,
// and past the limit for all of them together the one holding the most is closed.
// A peer that reads is served meanwhile.
TEST(SimLimits, PeersThatNeverReadAreBoundedTogetherAndDoNotDelayOthers) {
  TerminalOnThread sim;
  TerminalClient other(sim.Host(), sim.Port());
  const std::string name(256 * 1024, 'n');
  ASSERT_EQ(Exchange(other, SetConfig("\"dev_name\":\"" + name + "\"", 0)), Saved(0));

  // 20 peers ask for 100 dumps of 256 KiB each: 500 MB of answers.
  constexpr int kPeers = 20;
  std::string requests;
  for (int seq = 1; seq <= 100; ++seq)
    requests += Framed(CommandRequest("readconfig", seq));
  std::vector<std::unique_ptr<TerminalClient>> peers;
  for (int i = 0; i < kPeers; ++i) {
    peers.push_back(std::make_unique<TerminalClient>(sim.Host(), sim.Port()));
    peers.back()->Send(requests);
  }
  EXPECT_EQ(Exchange(other, CommandRequest("readmac", 1)), MacAnswer(1));

  // Each of them holds at least the high mark (4 MiB) before it is left alone:
  // no more than eight fit the limit, so twelve are closed.
  EXPECT_TRUE(WaitUntil([&] { return sim.CurrentUsage().closed_over_output_limit >= kPeers - 8; }))
      << sim.CurrentUsage().closed_over_output_limit;
  const Terminal::Usage usage = sim.CurrentUsage();
  EXPECT_LE(usage.output_bytes, Terminal::kOutputLimit);
  EXPECT_GE(usage.output_bytes, 4u << 20);
  EXPECT_EQ(Exchange(other, CommandRequest("readmac", 2)), MacAnswer(2));
}

// Messages that are still arriving take no more than the budget together: past
// it, the peer holding the most is closed. Others are served meanwhile, and a
// served message leaves no buffer of its size behind.
TEST(SimLimits, MessagesStillArrivingAreBoundedTogether) {
  TerminalOnThread sim;
  TerminalClient other(sim.Host(), sim.Port());
  ASSERT_EQ(Exchange(other, CommandRequest("readmac", 0)), MacAnswer(0));
  TerminalClient served(sim.Host(), sim.Port());
  served.Send(std::string(2000000, 'x'));
  served.Send(std::string(1, '\0'));
  ASSERT_EQ(served.ReceiveMessage(), "unsupported request");
  EXPECT_LE(sim.CurrentUsage().input_bytes, 2 * 64 * 1024u);

  // 20 peers each send 1.5 MB of a message and wait: 30 MB in all.
  constexpr int kPeers = 20;
  const std::string part(1500000, 'x');
  std::vector<std::unique_ptr<TerminalClient>> peers;
  for (int i = 0; i < kPeers; ++i) {
    peers.push_back(std::make_unique<TerminalClient>(sim.Host(), sim.Port()));
    peers.back()->Send(part);
  }
  // At most seven buffers of the longest message fit; a buffer holds 1.5 MB
  // after growing to 2 MiB.
  EXPECT_TRUE(WaitUntil([&] { return sim.CurrentUsage().closed_over_input_budget >= kPeers - 8; }))
      << sim.CurrentUsage().closed_over_input_budget;
  EXPECT_LE(sim.CurrentUsage().input_bytes, Terminal::kInputBudget);
  EXPECT_EQ(sim.CurrentUsage().closed_over_output_limit, 0u);
  EXPECT_EQ(Exchange(other, CommandRequest("readmac", 1)), MacAnswer(1));
}

}  // namespace
}  // namespace ovtest
