// The terminal engine against scripted loopback terminals: the typed outcome
// of every way a visit can end, the answers and events, and runs over several
// terminals at once.
#include "engine/terminal_engine.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/loopback.h"
#include "common/scripted_terminal.h"
#include "common/wait.h"

namespace {

using namespace std::chrono_literals;
using ovtest::PeerConnection;
using ovtest::ScriptedTerminal;

// Every message on the wire ends with one NUL. This adds that end to a text.
std::string WithNul(const std::string& text) {
  return text + std::string(1, '\0');
}

// The judge used by the "ask" steps: only an exact "yes" counts as success, and any other text is
// a refusal.
bool IsYes(std::string_view answer) {
  return answer == "yes";
}

// Two steps. "ask" is judged by IsYes, while "tell" has no judge, so its answer is kept but
// decides nothing.
TerminalOperation AskThenTell() {
  return TerminalOperation{{{"ask", &IsYes}, {"tell", {}}}};
}

// A 300 ms answer wait, so the tests for silent and late answers finish fast. The other settings
// keep their defaults.
EngineSettings Quick() {
  EngineSettings settings;
  settings.answerTimeout = 300ms;
  return settings;
}

// Turns every engine callback into one line of text, so the events of a run can be compared as a
// list. The callbacks hold this, so a Recorded must outlive the run that uses its events.
struct Recorded {
  std::vector<std::string> events;
  EngineEvents Events() {
    EngineEvents events;
    events.connected = [this](size_t index, const std::string&, bool connected) {
      this->events.push_back(std::to_string(index) + (connected ? " connected" : " no connection"));
    };
    events.answered = [this](size_t index, const std::string&, size_t step,
                             const std::string& answer, Outcome decided) {
      this->events.push_back(std::to_string(index) + " step " + std::to_string(step) + " '" +
                             answer + "' " + OutcomeText(decided));
    };
    events.finished = [this](size_t index, const TerminalOutcome& outcome) {
      this->events.push_back(std::to_string(index) + " finished " + OutcomeText(outcome.outcome));
    };
    return events;
  }
};

TEST(TerminalEngine, EachStepIsSentWithItsNulAndTheFirstJudgedAnswerDecides) {
  std::string received;
  // ReadMessage gives back the text without its NUL, so the script adds it again and can check the
  // exact bytes received.
  ScriptedTerminal terminal([&](PeerConnection& peer) {
    received += WithNul(peer.ReadMessage());
    peer.Send(WithNul("yes"));
    received += WithNul(peer.ReadMessage());
    peer.Send(WithNul("ok, rebooting"));
  });
  Recorded recorded;
  EngineStop stop;
  const EngineRun run =
      RunOperation({terminal.Address()}, AskThenTell(), Quick(), recorded.Events(), stop);
  ASSERT_EQ(run.outcomes.size(), 1u);
  const TerminalOutcome& outcome = run.outcomes[0];
  EXPECT_EQ(outcome.terminal, terminal.Address());
  EXPECT_EQ(outcome.outcome, Outcome::Success);
  // The unjudged "tell" step still records its answer. The run is a success because "ask", the
  // only judged step, got "yes".
  EXPECT_EQ(outcome.answers, (std::vector<std::string>{"yes", "ok, rebooting"}));
  EXPECT_EQ(outcome.reason, "");
  // The explicit length of 9 keeps the embedded NULs, which a plain C string would cut at the
  // first one.
  EXPECT_EQ(received, std::string("ask\0tell\0", 9));
  EXPECT_EQ(recorded.events,
            (std::vector<std::string>{"0 connected", "0 step 0 'yes' success",
                                      "0 step 1 'ok, rebooting' success", "0 finished success"}));
  EXPECT_TRUE(run.AllSucceeded(1));
}

// One way a visit can end. script plays the terminal, and outcome and reason are what the single
// judged step must report.
struct EndCase {
  const char* name;
  std::function<void(PeerConnection&)> script;
  Outcome outcome;
  const char* reason;
};

class VisitEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(VisitEndTest, TheOutcomeSaysHowTheVisitEnded) {
  ScriptedTerminal terminal(GetParam().script);
  EngineStop stop;
  const EngineRun run =
      RunOperation({terminal.Address()}, TerminalOperation{{{"ask", &IsYes}}}, Quick(), {}, stop);
  ASSERT_EQ(run.outcomes.size(), 1u);
  EXPECT_EQ(run.outcomes[0].outcome, GetParam().outcome);
  EXPECT_EQ(run.outcomes[0].reason, GetParam().reason);
}

// Each case runs one judged "ask" step against a script that answers no, answers in pieces, hangs
// up, or stays silent.
INSTANTIATE_TEST_SUITE_P(Ends, VisitEndTest,
                         testing::Values(EndCase{"said_no",
                                                 [](PeerConnection& peer) {
                                                   peer.ReadMessage();
                                                   peer.Send(WithNul("no"));
                                                 },
                                                 Outcome::Refused, ""},
                                         EndCase{"answer_in_three_segments_still_counts",
                                                 [](PeerConnection& peer) {
                                                   peer.ReadMessage();
                                                   // "yes" arrives in three separate sends. The engine
                                                   // must keep gathering bytes until the NUL before it
                                                   // judges the answer.
                                                   peer.Send("y");
                                                   peer.Send("e");
                                                   peer.Send(WithNul("s"));
                                                 },
                                                 Outcome::Success, ""},
                                         EndCase{"closed_without_an_answer",
                                                 [](PeerConnection& peer) {
                                                   peer.ReadMessage();
                                                   // A close with no answer is a lost connection, with
                                                   // a reason, not a refusal.
                                                   peer.Close();
                                                 },
                                                 Outcome::ConnectionLost, "closed by the terminal"},
                                         EndCase{"silent_until_the_time_out",
                                                 [](PeerConnection& peer) {
                                                   peer.ReadMessage();
                                                   peer.ReadMessage(
                                                       2s);  // until the engine closes its side
                                                 },
                                                 Outcome::NoAnswer, ""}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TerminalEngine, NoConnectionMeansNoAnswersAndNoSteps) {
  Recorded recorded;
  EngineStop stop;
  const std::string nobody = "127.0.0.1:" + std::to_string(ovtest::UnusedPort());
  // Nothing listens on this port. The visit ends as ConnectFailed, with no answer and no step
  // events between "no connection" and "finished".
  const EngineRun run = RunOperation({nobody}, AskThenTell(), Quick(), recorded.Events(), stop);
  ASSERT_EQ(run.outcomes.size(), 1u);
  EXPECT_EQ(run.outcomes[0].outcome, Outcome::ConnectFailed);
  EXPECT_TRUE(run.outcomes[0].answers.empty());
  EXPECT_EQ(recorded.events,
            (std::vector<std::string>{"0 no connection", "0 finished connect failed"}));
}

// No descriptor left for the visit's socket: the terminal was never tried, so
// no connect failure; the system's reason comes with "not sent".
TEST(TerminalEngine, NoDescriptorForTheSocketIsNotSentWithTheReason) {
  // Lowers the descriptor limit to at most 64 and then duplicates stderr until dup fails. This
  // leaves the engine no descriptor for its socket.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 64);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  // The loop ends at the first failed dup, when the limit is reached.
  for (int fd; (fd = dup(STDERR_FILENO)) >= 0;)
    taken.push_back(fd);
  Recorded recorded;
  EngineStop stop;
  const EngineRun run =
      RunOperation({"127.0.0.1:1"}, AskThenTell(), Quick(), recorded.Events(), stop);
  // Descriptors and the limit are restored before any assertion, so a failure cannot leave the
  // rest of the tests without descriptors.
  for (const int fd : taken)
    close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_EQ(run.outcomes.size(), 1u);
  // The socket could not be made, so the terminal was never tried. The outcome is NotSent with the
  // system's message, not ConnectFailed.
  EXPECT_EQ(run.outcomes[0].outcome, Outcome::NotSent);
  EXPECT_EQ(run.outcomes[0].reason, "Too many open files");
  EXPECT_EQ(recorded.events, (std::vector<std::string>{"0 no connection", "0 finished not sent"}));
}

TEST(TerminalEngine, AnOperationWithNothingToJudgeSucceedsOnceItsRequestsWentOut) {
  ScriptedTerminal terminal([](PeerConnection& peer) {
    peer.ReadMessage();
    peer.Close();  // a reboot: the terminal goes away without a word
  });
  EngineStop stop;
  const EngineRun run =
      RunOperation({terminal.Address()}, TerminalOperation{{{"reboot", {}}}}, Quick(), {}, stop);
  ASSERT_EQ(run.outcomes.size(), 1u);
  EXPECT_EQ(run.outcomes[0].outcome, Outcome::Success);
  EXPECT_EQ(run.outcomes[0].answers, (std::vector<std::string>{""}));
}

TEST(TerminalEngine, SeveralAtOnceKeepTheOrderGivenAndCountEachOutcome) {
  auto answering = [](const char* answer) {
    return [answer](PeerConnection& peer) {
      peer.ReadMessage();
      peer.Send(WithNul(answer));
    };
  };
  ScriptedTerminal first(answering("yes"));
  ScriptedTerminal second(answering("no"));
  ScriptedTerminal third(answering("yes"));
  const std::string nobody = "127.0.0.1:" + std::to_string(ovtest::UnusedPort());
  EngineSettings settings = Quick();
  // Three jobs for four terminals, one of them unreachable. Outcomes must stay in input order
  // whichever visit finishes first, and Count tallies them by kind.
  settings.jobs = 3;
  EngineStop stop;
  const std::vector<std::string> terminals = {first.Address(), second.Address(), nobody,
                                              third.Address()};
  const EngineRun run =
      RunOperation(terminals, TerminalOperation{{{"ask", &IsYes}}}, settings, {}, stop);
  ASSERT_EQ(run.outcomes.size(), 4u);
  for (size_t i = 0; i < terminals.size(); ++i)
    EXPECT_EQ(run.outcomes[i].terminal, terminals[i]);
  EXPECT_EQ(run.Count(Outcome::Success), 2u);
  EXPECT_EQ(run.Count(Outcome::Refused), 1u);
  EXPECT_EQ(run.Count(Outcome::ConnectFailed), 1u);
  EXPECT_FALSE(run.AllSucceeded(4));
}

TEST(TerminalEngine, AStoppedRunVisitsNothingMore) {
  EngineStop stop;
  // A stop requested before the run: neither address is tried, and no outcome entry is made at
  // all.
  stop.Request();
  const EngineRun run =
      RunOperation({"127.0.0.1:1", "127.0.0.1:2"}, AskThenTell(), Quick(), {}, stop);
  EXPECT_TRUE(run.outcomes.empty());
}

// A terminal answers in order, so the first answer after a step's wait ran
// out may still be that step's: a step that recognises it as its own late
// answer keeps it from becoming the next step's.
TEST(TerminalEngine, ALateAnswerRecognisedByItsStepIsNotTheNextStepsAnswer) {
  ScriptedTerminal terminal([](PeerConnection& peer) {
    peer.ReadMessage();
    // The script reads "tell" before answering "ask", so "late yes" arrives only after the 300 ms
    // wait for step 0 has run out.
    peer.ReadMessage();  // "tell": the engine gave up waiting for "ask"'s answer
    peer.Send(WithNul("late yes"));
    peer.Send(WithNul("told"));
  });
  // Step 0 has a third member that recognises "late yes" as its own. The late answer is then
  // dropped instead of being given to "tell", so "told" stays step 1's answer.
  TerminalOperation operation{
      {{"ask", &IsYes, [](std::string_view answer) { return answer == "late yes"; }},
       {"tell", {}}}};
  Recorded recorded;
  EngineStop stop;
  const EngineRun run =
      RunOperation({terminal.Address()}, operation, Quick(), recorded.Events(), stop);
  ASSERT_EQ(run.outcomes.size(), 1u);
  // The run stays NoAnswer, because step 0 got no answer in time. The unjudged step 1 only
  // inherits that outcome in its event.
  EXPECT_EQ(run.outcomes[0].outcome, Outcome::NoAnswer);
  EXPECT_EQ(run.outcomes[0].answers, (std::vector<std::string>{"", "told"}));
  EXPECT_EQ(recorded.events,
            (std::vector<std::string>{"0 connected", "0 step 0 '' no answer",
                                      "0 step 1 'told' no answer", "0 finished no answer"}));
}

// What came before a request went out answers no later request: the rest of
// the segment that carried an answer, or an answer the step did not
// recognise, is dropped.
TEST(TerminalEngine, BytesThatArrivedBeforeARequestWentOutAreNotItsAnswer) {
  ScriptedTerminal terminal([](PeerConnection& peer) {
    peer.ReadMessage();
    // One segment carries the answer and a stray message. "stray" arrived before "tell" went out,
    // so it is dropped and "told" becomes step 1's answer.
    peer.Send(std::string("yes\0stray\0", 10));
    peer.ReadMessage();
    peer.Send(WithNul("told"));
  });
  EngineStop stop;
  const EngineRun run = RunOperation({terminal.Address()}, AskThenTell(), Quick(), {}, stop);
  ASSERT_EQ(run.outcomes.size(), 1u);
  EXPECT_EQ(run.outcomes[0].outcome, Outcome::Success);
  EXPECT_EQ(run.outcomes[0].answers, (std::vector<std::string>{"yes", "told"}));
}

// A stop that comes between two visits: the next visit never connects, and
// the run leaves it out.
TEST(TerminalEngine, AStopBetweenTwoVisitsKeepsTheNextFromConnecting) {
  ScriptedTerminal first([](PeerConnection& peer) {
    peer.ReadMessage();
    peer.Send(WithNul("yes"));
  });
  ovtest::LoopbackListener second;
  EngineStop stop;
  EngineEvents events;
  // Requests the stop as soon as the first visit finishes, so the stop lands between the two
  // visits.
  events.finished = [&](size_t index, const TerminalOutcome&) {
    if (index == 0)
      stop.Request();
  };
  const EngineRun run =
      RunOperation({first.Address(), "127.0.0.1:" + std::to_string(second.Port())},
                   TerminalOperation{{{"ask", &IsYes}}}, Quick(), events, stop);
  ASSERT_EQ(run.outcomes.size(), 1u);
  EXPECT_EQ(run.outcomes[0].outcome, Outcome::Success);
  // A connect would have been taken into the backlog before the run returned.
  EXPECT_FALSE(second.Accept(0ms).Valid());
}

TEST(TerminalEngine, AnEndpointTrackedAfterTheStopIsRefused) {
  EngineStop stop;
  std::unique_ptr<ov_ipc> endpoint = ov_ipc_create();
  ASSERT_NE(endpoint, nullptr);
  // Track accepts an endpoint while no stop has been requested, and refuses it after Request.
  EXPECT_TRUE(stop.Track(endpoint.get()));
  stop.Untrack(endpoint.get());
  stop.Request();
  EXPECT_FALSE(stop.Track(endpoint.get()));
  EXPECT_TRUE(stop.Requested());
}

TEST(TerminalEngine, OutcomeTexts) {
  EXPECT_STREQ(OutcomeText(Outcome::Success), "success");
  // Refused reads as "failed", the word ovconfigctl prints for a refused terminal.
  EXPECT_STREQ(OutcomeText(Outcome::Refused), "failed");
  EXPECT_STREQ(OutcomeText(Outcome::NoAnswer), "no answer");
  EXPECT_STREQ(OutcomeText(Outcome::ConnectFailed), "connect failed");
  EXPECT_STREQ(OutcomeText(Outcome::NotSent), "not sent");
  EXPECT_STREQ(OutcomeText(Outcome::ConnectionLost), "connection lost");
}

}  // namespace
