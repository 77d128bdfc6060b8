// The request handler on its own, for inputs that are awkward to send through
// the program.
#include "sim/request_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/terminal_config.h"
#include "sim/terminal_identity.h"

namespace {

struct HandlerFixture : testing::Test {
  ovsim::TerminalIdentity identity = ovsim::MakeTerminalIdentity(0x7F000002);
  ovsim::TerminalConfig config{identity};
  ovsim::RequestHandler handler{identity, config, ovsim::ReplyOptions{}};
};

// A "seq" beyond every integer type used to be converted to one for the
// diagnostics line, which is undefined (on x86 it printed the lowest 64-bit
// number).
TEST_F(HandlerFixture, UploadWithASeqBeyondTheIntegerTypesIsAnswered) {
  const ovsim::Reply reply =
      handler.Handle(R"({"type":"update_3rd_app","seq":1e20,"data":"aGk="})");
  ASSERT_EQ(reply.messages.size(), 1u);
  EXPECT_EQ(reply.messages[0], R"({"type":"update_3rd_app_rsp","seq":1e+20,"code":0,"size":2,)"
                               R"("crc32":"d8932aac"})");
  EXPECT_EQ(reply.summary, "update_3rd_app seq 100000000000000000000: 2 bytes, crc32 d8932aac");
}

}  // namespace
