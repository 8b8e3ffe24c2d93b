/*
 * Checks the message layer: fatal and internal errors print a banner and exit with status 1, and
 * counted errors stop the run through msg_stop_if_errors. Warnings and progress follow the
 * verbosity level, and calculator errors reach an error locator with their first line. The exit
 * cases run under EXPECT_EXIT, so the exit happens in a child process and its standard error is
 * matched.
 */
#include "names/messages.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(Messages, FatalAndInternalErrorsEndWithStatusOne) {
  EXPECT_EXIT(msg_fatal("set_const:: %s already defined", "x"), testing::ExitedWithCode(1),
              "^  Error :\nset_const:: x already defined\n$");
  EXPECT_EXIT(msg_internal_error("bad %d", 3), testing::ExitedWithCode(1),
              "^Sorry, Internal Error :\nbad 3\n$");
}

TEST(Messages, StopIfErrorsCountsErrors) {
  // With no errors counted yet, it returns 0 and the process goes on.
  EXPECT_EQ(msg_stop_if_errors(), 0);
  EXPECT_EXIT(
      {
        msg_error("one\n");
        msg_error("two\n");
        msg_error("three\n");
        msg_stop_if_errors();
      },
      testing::ExitedWithCode(1), "one\ntwo\nthree\n\\*\\*\\* 3 Errors stop\n$");
}

TEST(Messages, WarningAndProgressFollowTheLevel) {
  testing::internal::CaptureStderr();
  msg_warning("careful %s", "now");
  // The level starts at 0, so level-1 progress is dropped; after it is set to 1, only messages at
  // level 1 or below print.
  msg_verbose(1, "hidden");
  msg_set_level(1);
  msg_verbose(2, "hidden");
  msg_verbose(1, "shown ");
  msg_info("info ");
  // From here, carriage return and backspace are written as ^R and ^B, each on a new line.
  msg_show_controls();
  msg_info("\rdone");
  msg_info("\bback");
  msg_set_level(0);
  // Back at level 0, info output is dropped too.
  msg_info("hidden");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "  Warning :\ncareful now\nshown info  \n^Rdone\n^Bback");
}

TEST(Messages, EveryErrorReachesTheLocatorWithItsFirstLine) {
  std::vector<std::string> seen;
  msg_set_error_locator([&](const std::string& message) { seen.push_back(message); });
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The locator receives each message only up to its first newline; warnings and verbose output
  // never reach it.
  msg_calc_error("can't open \"%s\"\n", "two\nlines");
  msg_calc_error("unknown function \"%s\"\n", "f");
  msg_warning("not an error");
  msg_verbose(0, "progress\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "can't open \"two\nlines\"\nunknown function \"f\"\n");
  testing::internal::GetCapturedStderr();
  // With the locator cleared, the later error reaches nothing.
  msg_set_error_locator(nullptr);
  testing::internal::CaptureStdout();
  msg_calc_error("after\n");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(seen, (std::vector<std::string>{"can't open \"two", "unknown function \"f\""}));

  // The kinds written on standard error, each after its own text.
  auto located = [](const std::string& message) { fprintf(stderr, "at %s\n", message.c_str()); };
  // On standard error the locator's line follows each error's own text, for counted and fatal
  // errors alike.
  EXPECT_EXIT(
      {
        msg_set_error_locator(located);
        msg_error("counted %d\n", 1);
        msg_fatal("set_const:: %s already defined", "x");
      },
      testing::ExitedWithCode(1),
      "^counted 1\nat counted 1\n  Error :\nset_const:: x already defined\n"
      "at set_const:: x already defined\n$");
  EXPECT_EXIT(
      {
        msg_set_error_locator(located);
        msg_internal_error("bad %d", 3);
      },
      testing::ExitedWithCode(1), "^Sorry, Internal Error :\nbad 3\nat bad 3\n$");
}
