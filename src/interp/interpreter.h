#pragma once
// The interpreter owns a session: the symbol store, the identifier table, the
// lexer, the print method, the echo and time switches and the input stack. It
// is handed to the parser and the statement handlers; the layers below borrow
// from it only what each call needs.

#include "eval/ident_table.h"
#include "gbdd/gbdd.h"
#include "interp/lexer.h"
#include "interp/line_editor.h"
#include "names/symbol_table.h"
#include "output/printing.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The version the banner and "help" print.
inline constexpr char VERSION[] = "2.0e";

// A definition read back from a session file: the grammar leaves it here
// instead of defining the function.
struct DefinitionCapture {
  bool started = false; // the parser has been handed the token that asks for it
  bool done = false;
  int symbol = 0;
  std::vector<int> formals;
  ExpPtr body;
};

class Interpreter {
public:
  // Sets up a session reading input: the symbol store, the constants and the
  // predefined functions. Prints nothing.
  explicit Interpreter(FILE* input);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Makes input, named name in error reports, the session's input, read from
  // its first line and interactive when it is a terminal's standard input;
  // prints the banner and runs the read loop with prompts, through the line
  // editor when interactive. Returns only when the reading is over. A session
  // may run one input after another; what each defines stays.
  void run(FILE* input, std::string name);
  // Runs the read loop on the current input: prompts only when asked. Returns
  // at the end of the input, after quit, when the run stops at an error
  // (bail), and when an interrupt abandons the command typed at the prompt
  // (from a nested loop).
  void read_loop(bool prompt);
  // The interpreter's console: to standard error, and only when interactive.
  void console_print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Counts a lexical or syntax error at the lexer's last token and, in a run
  // that is not interactive, writes where it is on standard error.
  void report_syntax_error(bool stack_exhausted);
  // In a run that is not interactive, writes "FILE:LINE: message" on standard
  // error, FILE naming the current input ("NAME: message" for line 0, before
  // any input is read). Every error of a script comes here:
  // the syntax errors at their token's line, the errors the commands print
  // (through the message module's locator) at the line their command starts on.
  void locate_error(int line, const std::string& message);
  // Ends the running command early: says why, and forgets the arguments it
  // declared. An interrupt abandons the whole command typed at the prompt,
  // with any command file it runs; the memory limit ends only the innermost
  // command.
  void end_command(gbdd::GBddAbort::Reason reason, int arg_count_before);

  // ORDER: the symbol store comes first, so that it outlives the table that
  // names through it (whose records hold handles) and the lexer that interns
  // into it.
  SymbolTable symbols;
  IdentTable idents;
  Lexer lexer;
  PrintMethod print_method = PRINT_DNF;
  bool echo_off = false;
  bool time_on = false; // each command is followed by its wall-clock time
  // Automatic reordering: the store sifts once the nodes reachable from the
  // session pass the threshold, checked between statements and between the
  // steps of a build. Reachable nodes do not depend on when collections happen,
  // so neither do the reorderings. The store's count of nodes in use bounds
  // them from above at no cost: only past the threshold does a collection tell
  // how many of them are garbage.
  bool auto_reorder = false;
  long reorder_threshold = 4004;
  long reorderings = 0;        // every reordering done: :order, :reorder, automatic
  bool reorder_hinted = false; // a build in a fixed order has said reordering may help
  double reorder_seconds = 0;  // their time together
  bool interactive;
  FILE* input;
  std::vector<FILE*> saved_inputs;    // suspended by exec, newest last
  std::string input_name = "<stdin>"; // of the current input, for error reports
  // Reads the terminal in an interactive run, from run() on; the lexer borrows it.
  std::unique_ptr<LineEditor> line_editor;

  // Set while a definition is read back: the parser then takes nothing else.
  DefinitionCapture* capture = nullptr;

  bool bail = false;             // stop the run at the first error
  bool safe = false;             // the commands that open a file by name are refused
  std::string memory_limit_text; // the limit as the user wrote it, or empty
  int syntax_errors = 0;
  bool stopped = false;    // the run ends: bail met an error
  bool quit = false;       // the run ends: quit outside any command file run by exec
  bool abandoning = false; // an interrupt unwinds to the prompt
  int exit_status = 0;
};
