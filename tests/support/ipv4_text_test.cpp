/*
 * Checks that FormatIpv4 writes the highest byte first: 0xC0A80117 gives 192.168.1.23.
 */
#include "support/ipv4_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatIpv4, WritesFourDecimalBytes) {
  EXPECT_EQ(FormatIpv4(0xC0A80117u), "192.168.1.23");
  EXPECT_EQ(FormatIpv4(0x7F080102u), "127.8.1.2");
  EXPECT_EQ(FormatIpv4(0xFFFFFFFFu), "255.255.255.255");
  EXPECT_EQ(FormatIpv4(0), "0.0.0.0");
}

}  // namespace
