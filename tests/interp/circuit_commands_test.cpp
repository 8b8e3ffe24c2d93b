#include "interp/analysis_commands.h"
#include "interp/interpreter.h"
// For the hook that stops a reordering at a chosen swap.
#include "gbdd/gbdd_internal.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using gbdd::garbage_collect;
using gbdd::GBdd;
using gbdd::request_interrupt;

namespace {

struct Case {
  const char* file; // written under the test's temporary directory
  const char* text;
  const char* target; // the name :cnf assigns; null for :circuit
  std::vector<const char*> names;
};

void read_file(Interpreter& in, const Case& c, const std::string& path) {
  int file_symbol = in.symbols.intern("%s", path.c_str());
  if (c.target)
    cnf_command(in, in.symbols.intern("%s", c.target), file_symbol);
  else
    circuit_command(in, file_symbol);
}

} // namespace

// With an interrupt pending, the build, and with it the command, ends at the
// first node it makes. The variables of the two new inputs are held beforehand,
// and nothing else is left in the store, so the build gets past them to the
// first gate or clause: a reader that declared its inputs before building would
// leave them behind.
TEST(CircuitCommands, ABuildEndedEarlyDefinesNothing) {
  const Case cases[] = {
      {"abort.bench", "INPUT(p)\nINPUT(q)\nOUTPUT(r)\nr = AND(p, q)\n", nullptr, {"p", "q", "r"}},
      {"abort.blif",
       ".model m\n.inputs p q\n.outputs r\n.names p q r\n11 1\n.end\n",
       nullptr,
       {"p", "q", "r"}},
      {"abort.cnf", "p cnf 2 2\n1 2 0\n-1 -2 0\n", "f", {"x1", "x2", "f"}},
  };
  for (const Case& c : cases) {
    std::string path = testing::TempDir() + c.file;
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(c.text, f);
    fclose(f);

    Interpreter in(nullptr);
    GBdd held0 = GBdd::variable(0);
    GBdd held1 = GBdd::variable(1);
    garbage_collect(); // no node of an earlier case can be found instead of made
    testing::internal::CaptureStdout();
    request_interrupt();
    read_file(in, c, path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.file;
    EXPECT_TRUE(in.abandoning) << c.file; // the interrupt ended the command
    in.abandoning = false;
    EXPECT_EQ(in.idents.arg_count(), 0) << c.file;
    for (const char* name : c.names)
      EXPECT_EQ(in.idents.record(in.symbols.intern("%s", name)), nullptr) << c.file << " " << name;

    // The session goes on as if the command had not been given.
    testing::internal::CaptureStdout();
    read_file(in, c, path);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("read \"" + path + "\"", 0), 0u) << said;
    EXPECT_EQ(in.idents.arg_count(), 2) << c.file;
    for (const char* name : c.names)
      EXPECT_NE(in.idents.record(in.symbols.intern("%s", name)), nullptr) << c.file << " " << name;
    std::remove(path.c_str());
  }
}

namespace {

// A sum of pairs with its inputs declared pairs apart, and a parity beside it:
// automatic reordering with a low threshold sifts several times during the
// build, moving the netlist's new variables between the session's own.
const char* const PAIRS_BENCH = "INPUT(x1)\nINPUT(x2)\nINPUT(x3)\nINPUT(x4)\nINPUT(x5)\n"
                                "INPUT(y1)\nINPUT(y2)\nINPUT(y3)\nINPUT(y4)\nINPUT(y5)\n"
                                "OUTPUT(f)\nOUTPUT(g)\n"
                                "t1 = AND(x1, y1)\nt2 = AND(x2, y2)\nt3 = AND(x3, y3)\n"
                                "t4 = AND(x4, y4)\nt5 = AND(x5, y5)\n"
                                "f = OR(t1, t2, t3, t4, t5)\ng = XOR(t1, x3, y5, t4)\n";
const char* const PAIRS_CNF = "p cnf 6 4\n1 -4 0\n2 5 -6 0\n-1 3 6 0\n4 -5 0\n";

// Runs text as a command file of the session; returns what it printed.
std::string run_text(Interpreter& in, const std::string& text) {
  FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  testing::internal::CaptureStdout();
  in.run(input, "script");
  fclose(input);
  return testing::internal::GetCapturedStdout();
}

// Every variable of the session, in a fixed order, so that two sessions print
// the same diagrams the same way; then every function and every count.
const char* const QUESTIONS = ":order p q x1 y1 x2 y2 x3 y3 x4 y4 x5 y5 x6;\n"
                              ":order;\nf; g; h; c;\n"
                              ":satcount f; :satcount g; :satcount h; :satcount c; :satcount 1;\n";

void write_file(const std::string& path, const char* text) {
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(text, f);
  fclose(f);
}

long swaps_seen;
long interrupt_at;
void interrupt_at_swap() {
  if (++swaps_seen == interrupt_at) request_interrupt();
}

} // namespace

// A :circuit or :cnf that the limit or an interrupt ends at any point of its
// build, reorderings included, leaves the session as if it had not been given:
// the session's arguments hold the top levels, and the same commands then
// print what they print in a session that never saw the failed one.
TEST(CircuitCommands, ABuildEndedAnywhereUnderReorderingLeavesTheSessionExact) {
  std::string bench = testing::TempDir() + "pairs.bench";
  std::string cnf = testing::TempDir() + "pairs.cnf";
  write_file(bench, PAIRS_BENCH);
  write_file(cnf, PAIRS_CNF);
  const std::string before = "p; q; h := p.-q + q.-p;\n";
  const std::string reads = ":circuit \"" + bench + "\";\n:cnf c \"" + cnf + "\";\n";
  auto fresh_session = [](Interpreter& in) {
    gbdd::garbage_collect();
    gbdd::forget_variables_from(0); // the store is shared by every session of the process
    in.auto_reorder = true;
    in.reorder_threshold = 12;
  };
  std::string expected;
  {
    Interpreter in(nullptr);
    fresh_session(in);
    run_text(in, before);
    run_text(in, reads);
    expected = run_text(in, QUESTIONS);
    EXPECT_GT(in.reorderings, 2) << "the build should reorder several times";
  }
  auto check = [&](Interpreter& in, const std::string& what) {
    int args = in.idents.arg_count();
    for (int level = 0; level < args; level++)
      EXPECT_LT(gbdd::index_of_level(level), args) << what << ": a gap at level " << level;
    gbdd::set_memory_limit(0);
    gbdd::clear_interrupt();
    // Each file read once, whichever of them the failed command was.
    if (!in.idents.record(in.symbols.intern("%s", "f"))) run_text(in, reads.substr(0, reads.find('\n') + 1));
    if (!in.idents.record(in.symbols.intern("%s", "c"))) run_text(in, reads.substr(reads.find('\n') + 1));
    EXPECT_EQ(run_text(in, QUESTIONS), expected) << what;
  };
  for (const std::string& file : {std::string(":circuit \"" + bench + "\";\n"),
                                  std::string(":cnf c \"" + cnf + "\";\n")}) {
    // The limit, from what the session holds up to what the build needs.
    for (long more = 0;; more += 4 << 10) {
      Interpreter in(nullptr);
      fresh_session(in);
      run_text(in, before);
      gbdd::set_memory_limit(gbdd::store_stats().held_bytes + more);
      bool read = run_text(in, file).find("read \"") != std::string::npos;
      check(in, file + " at " + std::to_string(more) + " bytes more than held");
      if (read) break;
    }
    // An interrupt at every swap of every reordering of the build.
    for (interrupt_at = 1;; interrupt_at++) {
      Interpreter in(nullptr);
      fresh_session(in);
      run_text(in, before);
      swaps_seen = 0;
      gbdd::swap_hook = interrupt_at_swap;
      bool stopped = run_text(in, file).find("read \"") == std::string::npos;
      gbdd::swap_hook = nullptr;
      check(in, file + " interrupted at swap " + std::to_string(interrupt_at));
      if (!stopped) break;
    }
    EXPECT_GT(interrupt_at, 3) << file << ": too few swaps to stop among";
  }
  std::remove(bench.c_str());
  std::remove(cnf.c_str());
}
