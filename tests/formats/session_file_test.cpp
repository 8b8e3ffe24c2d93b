/*
 * Checks the session text format: write_session must produce the exact expected text for a small
 * session, and read_session must read it back into equal fields, with each variable's and
 * function's line. Each kind of damage must be rejected with its line and message. The last line
 * holds a CRC-32 of all the text before it. resealed recomputes that line, so a damage case can be
 * checked both with the checksum wrong and with it right again.
 */
#include "formats/crc32.h"
#include "formats/session_file.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// f = if a then (if b then 1 else c) else c, g = not c, over a b c':
//
//   node 3: a ? node 2 : node 1
//   node 2: b ? 1 : node 1
//   node 1: c' ? 1 : 0
Session small_session() {
  Session s;
  s.arguments = {"a", "b", "c'"};
  s.order = {0, 1, 2};
  // As the expected text shows, a reference of 2n is written as node n and 2n + 1 as -n, so f = 6
  // becomes 3 and g = 3 becomes -1.
  s.nodes = {{2, NODE_FALSE, NODE_TRUE}, {1, 2, NODE_TRUE}, {0, 2, 4}};
  s.variables = {{"f", 6}, {"g", 3}, {"h", NODE_FALSE}, {"nothing", NODE_NULL}};
  s.functions = {{"m(x, y) := x and y;"}};
  return s;
}

// The text with its last line, the checksum, made right again.
std::string resealed(std::string text) {
  // Everything from the last "crc " onward is dropped, and the line is rebuilt as eight hex digits
  // of crc32 over the remaining text.
  text.erase(text.rfind("crc "));
  char line[16];
  snprintf(line, sizeof line, "crc %08x\n", crc32(text));
  return text + line;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Replaces only the first occurrence, and marks the test failed when from is absent.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

} // namespace

TEST(SessionFile, WrittenSessionReadsBackEqual) {
  Session s = small_session();
  std::string text = write_session(s);
  EXPECT_EQ(text.substr(0, text.rfind("crc ")),
            "boolcalc-session 1\narguments a b c'\norder a b c'\nnodes 3\n2 F T\n1 1 T\n0 1 2\n"
            "variable f 3\nvariable g -1\nvariable h F\nvariable nothing null\n"
            "function m(x, y) := x and y;\n");
  Session r;
  FormatError error;
  ASSERT_TRUE(read_session(text, r, error)) << error.line << ": " << error.message;
  EXPECT_EQ(r.arguments, s.arguments);
  EXPECT_EQ(r.order, s.order);
  ASSERT_EQ(r.nodes.size(), s.nodes.size());
  for (std::size_t k = 0; k < s.nodes.size(); k++) {
    EXPECT_EQ(r.nodes[k].arg, s.nodes[k].arg);
    EXPECT_EQ(r.nodes[k].low, s.nodes[k].low);
    EXPECT_EQ(r.nodes[k].high, s.nodes[k].high);
  }
  ASSERT_EQ(r.variables.size(), s.variables.size());
  for (std::size_t k = 0; k < s.variables.size(); k++) {
    EXPECT_EQ(r.variables[k].name, s.variables[k].name);
    EXPECT_EQ(r.variables[k].value, s.variables[k].value);
    EXPECT_EQ(r.variables[k].line, 8 + (int)k);
  }
  ASSERT_EQ(r.functions.size(), 1u);
  EXPECT_EQ(r.functions[0].definition, "m(x, y) := x and y;");
  EXPECT_EQ(r.functions[0].line, 12);

  Session empty;
  ASSERT_TRUE(read_session(write_session(empty), r, error)) << error.message;
  EXPECT_TRUE(r.arguments.empty() && r.nodes.empty() && r.variables.empty());
}

TEST(SessionFile, EveryDamageIsFoundWithItsLine) {
  const std::string good = write_session(small_session());
  struct Case {
    std::string text;
    int line;
    const char* message;
  } cases[] = {
      {"", 1, "empty file, not a session file"},
      {replaced(good, "boolcalc-session", "boolcalc-sessions"), 1, "not a session file"},
      {replaced(good, "session 1", "session 2"), 1,
       "session format version 2, only version 1 is read"},
      {good.substr(0, good.find("order")), 3, "file ends early: it was cut short"},
      {good.substr(0, good.find("0 1 2")), 7, "file ends early: it was cut short"},
      {good.substr(0, good.find("variable g")), 9, "file ends early: it was cut short"},
      {good.substr(0, good.size() - 1), 13, "file ends early: it was cut short"},
      {replaced(good, "arguments a b", "arguments a a"), 2, "argument \"a\" is listed twice"},
      {replaced(good, "arguments a", "arguments a+"), 2, "malformed argument name"},
      {replaced(good, "order a b c'", "order a b"), 3, "the order does not hold every argument"},
      {replaced(good, "order a b", "order a x"), 3, "\"x\" in the order is not an argument"},
      {replaced(good, "nodes 3", "nodes 4"), 8, "malformed node line"},
      {replaced(good, "1 1 T", "1 2 T"), 6, "node 2 is not defined before this line"},
      {replaced(good, "1 1 T", "1 0 T"), 6, "malformed node reference"},
      {replaced(good, "1 1 T", "3 1 T"), 6, "node tests no argument of the file"},
      {replaced(good, "1 1 T", "1 1 T x"), 6, "malformed node line"},
      {replaced(good, "variable f 3", "variable f 4"), 8,
       "variable \"f\": node 4 is not defined before this line"},
      {replaced(good, "variable f 3", "variable f"), 8, "variable \"f\": malformed node reference"},
      {replaced(good, "variable g", "varible g"), 9, "malformed line"},
      {replaced(good, "function m(x, y) := x and y;", "function"), 12,
       "function without a definition"},
      {replaced(good, "2 F T", "2 T F"), 13, "checksum does not match: the file is damaged"},
      {good + "\n", 14, "text after the checksum"},
  };
  for (const Case& c : cases) {
    for (bool reseal : {false, true}) {
      // A fault the reader finds before the checksum line is found whatever the
      // checksum says.
      if (reseal && (c.line >= 13 || c.text.find("crc ") == std::string::npos)) continue;
      std::string text = reseal ? resealed(c.text) : c.text;
      Session r;
      FormatError error;
      EXPECT_FALSE(read_session(text, r, error)) << text;
      EXPECT_EQ(error.line, c.line) << text;
      EXPECT_EQ(error.message, c.message) << text;
    }
  }
}
