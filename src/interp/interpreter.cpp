#include "interp/interpreter.h"

#include "eval/predef.h"
#include "grammar.h"
#include "interp/parser.h"
#include "names/messages.h"

#include <chrono>
#include <cstdarg>
#include <new>
#include <string>
#include <unistd.h>

using gbdd::clear_interrupt;
using gbdd::GBdd;
using gbdd::GBddAbort;
using gbdd::memory_limit;
using gbdd::size;

namespace {
// The symbol store keeps its texts' addresses in segments: the first holds
// this many, each later one twice as many as the one before.
constexpr int SYMBOL_SEGMENT_SIZE = 256;
} // namespace

Interpreter::Interpreter(FILE* input_)
    : symbols(SYMBOL_SEGMENT_SIZE), idents(symbols), lexer(symbols),
      interactive(input_ == stdin && isatty(0)), input(input_) {
  // ORDER: the constants take the symbol numbers 1 to 4, the predefined
  // functions 5 to 16.
  idents.set_const(symbols.intern("%s", "0"), GBdd::FALSE_());
  idents.set_const(symbols.intern("%s", "false"), GBdd::FALSE_());
  idents.set_const(symbols.intern("%s", "1"), GBdd::TRUE_());
  idents.set_const(symbols.intern("%s", "true"), GBdd::TRUE_());
  for (const PredefRow* row = predef_table; row->name; row++) {
    int symbol = symbols.intern("%s", row->name);
    idents.swap_record(symbol, std::make_unique<PredefFuncInfo>(symbol, row->arity, row->handler));
  }
  msg_set_error_locator(
      [this](const std::string& message) { locate_error(lexer.command_line, message); });
}

Interpreter::~Interpreter() {
  msg_set_error_locator(nullptr);
}

void Interpreter::run(FILE* input_, std::string name) {
  input = input_;
  input_name = std::move(name);
  interactive = input == stdin && isatty(0);
  lexer.forget_input();
  console_print("version %s\n", VERSION);
  console_print("Type \"help\" for informations\n");
  if (interactive) {
    line_editor = std::make_unique<LineEditor>(history_file());
    lexer.line_source = line_editor.get();
  }
  read_loop(true);
  lexer.line_source = nullptr;
  line_editor.reset();
}

void Interpreter::console_print(const char* format, ...) {
  if (!interactive) return;
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fflush(stdout);
}

void Interpreter::read_loop(bool prompt) {
  while (!stopped && !abandoning) {
    if (prompt && line_editor) {
      LineEditor::forget_interrupt(); // one that came after the last command ended
      line_editor->prompt_command();
    } else if (prompt) {
      fflush(stdout);
      console_print(">>");
      fflush(stderr);
    }
    if (!lexer.start_input(input)) return;
    auto start = std::chrono::steady_clock::now();
    bool timed = time_on;
    int errors_before = syntax_errors + msg_calc_error_count();
    bool more = true;
    int args_before = idents.arg_count();
    try {
      more = parse_command(*this) != 0;
    } catch (const std::bad_alloc&) {
      // Refused while reading the command rather than running it: the rest of
      // the line goes with it.
      end_command(GBddAbort::MEMORY_LIMIT, args_before);
      lexer.discard_line();
    }
    if (lexer.memory_exhausted) {
      lexer.memory_exhausted = false;
      end_command(GBddAbort::MEMORY_LIMIT, args_before);
    }
    if (lexer.input_interrupted) {
      lexer.input_interrupted = false;
      end_command(GBddAbort::INTERRUPT, args_before);
    }
    if (lexer.unterminated_comment_line != 0) {
      // The end of the input came inside a comment: what follows its opening
      // was dropped, which a script must hear of.
      syntax_errors++;
      locate_error(lexer.unterminated_comment_line, "unterminated comment");
      lexer.unterminated_comment_line = 0;
    }
    if (more && timed && time_on) {
      std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      fprintf(stderr, "time: %.3f s\n", took.count());
    }
    if (bail && syntax_errors + msg_calc_error_count() > errors_before) {
      stopped = true;
      exit_status = 1;
      return;
    }
    if (abandoning) {
      if (!saved_inputs.empty()) return; // the prompt's own loop takes over
      abandoning = false;
      lexer.discard_line();
    }
    if (!more) {
      // quit in a file run by exec ends only that file; the end of an input
      // ends only that input.
      if (saved_inputs.empty() && !lexer.end_token) quit = true;
      return;
    }
  }
}

void Interpreter::report_syntax_error(bool stack_exhausted) {
  // A command cut short by a comment that the end of the input left open: the
  // comment is the fault, and the read loop reports and counts it.
  if (lexer.end_token && lexer.unterminated_comment_line != 0) return;
  syntax_errors++;
  int line = lexer.token_line;
  if (lexer.last_token != TK_LEXERR) {
    const char* what = stack_exhausted ? "expression nested too deeply" : "syntax error";
    locate_error(line, std::string(what) + " near " + lexer.token_text);
  } else if (lexer.unknown_char == EOF) {
    locate_error(line, "unterminated string");
  } else {
    int c = lexer.unknown_char;
    char text[40];
    snprintf(text, sizeof text, "unknown character '%c' (%d)", c >= 32 && c <= 126 ? c : ' ', c);
    locate_error(line, text);
  }
}

void Interpreter::locate_error(int line, const std::string& message) {
  if (interactive) return;
  // A token quoted from a command file can hold any byte.
  std::string name = printable_text(input_name);
  std::string text = printable_text(message);
  if (line == 0) { // before the first command, from the command line
    fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
    return;
  }
  fprintf(stderr, "%s:%d: %s\n", name.c_str(), line, text.c_str());
}

void Interpreter::end_command(GBddAbort::Reason reason, int arg_count_before) {
  idents.forget_args_from(arg_count_before);
  // A reordering may have placed variables of the abandoned command, declared or
  // not yet, between the session's arguments: they go below them again.
  gbdd::forget_variables_from(idents.arg_count());
  if (reason == GBddAbort::MEMORY_LIMIT) {
    // A limit the user did not write is shown in whole mebibytes, rounded down.
    std::string size = memory_limit_text;
    if (size.empty()) size = std::to_string(memory_limit() >> 20) + "M";
    msg_calc_error("memory limit reached (%s)\n", size.c_str());
    return;
  }
  clear_interrupt();
  // One Ctrl-C, one report: the lexer may have met the same interrupt while it
  // read ahead past the command it ended.
  lexer.input_interrupted = false;
  fflush(stdout);
  console_print("interrupted\n");
  abandoning = true;
}
