#include "gbdd/gbdd.h"
#include "interp/interpreter.h"
#include "interp/statements.h"

#include <gtest/gtest.h>
#include <new>
#include <string>

using gbdd::GBddAbort;
using gbdd::memory_limit;
using gbdd::set_memory_limit;

// A command ends with the limit message whether the package's limit ended it
// or the system refused the calculator's own memory; the limit is shown as the
// user wrote it, or, when the program chose it, in whole mebibytes rounded down.
TEST(Statements, CommandEndedByMemoryShowsTheLimitInForce) {
  struct Case {
    const char* written; // the --max-memory text, "" for the program's own limit
    bool system_refused; // std::bad_alloc rather than the package's abort
    const char* message;
  };
  const Case cases[] = {
      {"2M", false, "memory limit reached (2M)\n"},
      {"2M", true, "memory limit reached (2M)\n"},
      {"", false, "memory limit reached (15871M)\n"},
      {"", true, "memory limit reached (15871M)\n"},
  };
  std::uint64_t before = memory_limit();
  set_memory_limit((std::uint64_t(15871) << 20) + 12345);
  for (const Case& c : cases) {
    Interpreter in(nullptr);
    in.memory_limit_text = c.written;
    testing::internal::CaptureStdout();
    bool completed = guarded(in, [&] {
      if (c.system_refused) throw std::bad_alloc();
      throw GBddAbort{GBddAbort::MEMORY_LIMIT};
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.written;
    EXPECT_FALSE(completed);
    EXPECT_FALSE(in.abandoning); // the session goes on with the next command
  }
  set_memory_limit(before);
}
