#pragma once
// Session files: the arguments of a session, its diagram order, the diagrams
// of its variables with every shared node once, and the definitions of its
// functions, as versioned, line-oriented text closed by a checksum. The file
// is described in doc/session-format.md.
//
// The writer and the reader deal in plain data: the interpreter hands down
// names, node lists and definition texts, and builds its session from what
// the reader hands back.

#include "formats/format_error.h"
#include "formats/node_list.h"

#include <string>
#include <string_view>
#include <vector>

struct SessionVariable {
  std::string name;
  NodeRef value; // NODE_NULL when it holds the null function
  int line = 0;  // where the reader found it
};

struct SessionFunction {
  std::string definition; // source text of one definition, "f(x, y) := ...;"
  int line = 0;
};

struct Session {
  std::vector<std::string> arguments; // in first-use order: argument numbers
  std::vector<int> order;             // argument numbers, the top level first
  std::vector<ListNode> nodes;        // children first
  std::vector<SessionVariable> variables;
  std::vector<SessionFunction> functions;
};

// Every session file names its arguments on this line: the reader's callers
// point there when a name is not fit for the session.
constexpr int SESSION_ARGUMENTS_LINE = 2;

// The text of a session file. Names are the calculator's identifiers; a
// definition is one line.
std::string write_session(const Session& session);
// Reads and checks a whole session file: true on success; otherwise false
// with the first fault and its line in error (a wrong header or version, a
// line that does not parse, a node naming an argument or a node that does not
// exist or comes later, a variable naming no node, text missing or following
// the checksum, a checksum that does not match).
bool read_session(std::string_view text, Session& session, FormatError& error);
