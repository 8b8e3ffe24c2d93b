/*
 * Checks crc32 on an empty string and two fixed texts, and checks that the same two bytes, one of
 * them NUL, give equal results as string_view and std::string.
 */
#include "formats/crc32.h"

#include <gtest/gtest.h>

TEST(Crc32, MatchesTheStandardCheckValues) {
  EXPECT_EQ(crc32(""), 0u);
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  EXPECT_EQ(crc32(std::string_view("\0\xff", 2)), crc32(std::string("\0\xff", 2)));
}
