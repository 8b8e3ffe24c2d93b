/*
 * Runs the interpreter's own commands: the help and syntax listings on the console, the arguments,
 * variables and user functions on standard output, and exec, which reads a command file. Every
 * command that opens a file by name first asks refuse_file_command, which in safe mode refuses it
 * before anything is opened. Exec saves the current input, the lexer's state and the input name,
 * reads the file through read_loop, then puts all three back in the reverse order. Nested command
 * files share saved_inputs as their stack, whose size limits the nesting.
 */
#include "interp/commands.h"

#include "eval/predef.h"
#include "interp/interpreter.h"
#include "names/messages.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ended by a null entry.
const char* const help_table[] = {
    "quit",
    "help",
    "exec \"file-command\"  -- read commands from file",
    "syntax                 -- display exp syntax",
    "echo                   -- turns echo on",
    "noecho                 -- turns echo off",
    "print <ident>          -- print ident infos",
    "list                   -- list current memory",
    "set {reed | cnf | dnf} -- change print method",
    "<exp> ;                -- evaluate and print according to current method",
    "size <exp> ;           -- internal size of <exp>",
    "tree_size <exp> ;      -- size of the equivalent Shannon tree",
    "unsigned_size <exp> ;  -- size of the equivalent Shannon DAG",
    "reed <exp> ;           -- eval and print in Reed-Muller canonical form)",
    "cnf <exp> ;            -- eval and print in conjunctive normal form",
    "dnf <exp> ;            -- eval and print in disjunctive normal form",
    "<ident> := <exp> ;     -- eval and store",
    nullptr,
};

// Several lines end in blanks; they are part of the text.
const char* const syntax_table[] = {
    "identifiers :",
    "   \"0\" | \"false\"  (always false)",
    "   \"1\" | \"true\"   (always true)",
    "   \"<ident>\"        (argument or variable)",
    "operators :",
    "   \"not <exp>\"     ",
    "   \"-<exp>\"           (negation)",
    "   \"<exp> or  <exp>\"   ",
    "   \"<exp> +   <exp>\"  (logical or)",
    "   \"<exp> and <exp>\"  ",
    "   \"<exp> .   <exp>\"  (logical and)",
    "   \"<exp> xor <exp>\" ",
    "   \"<exp> <>  <exp>\"  (exclusive or)",
    "   \"<exp> =>  <exp>\"  (implies)",
    "   \"<exp> =   <exp>\"  (equivalence)",
    "   \"if <exp> then <exp> else <exp>\" (lazy if then else)",
    "   \"forall <ident-list> <exp>\"      (consensus)",
    "   \"exist  <ident-list> <exp>\"      (smooth)",
    "   \"let <ident> := <exp> in <exp>\"  (local declaration)",
    "n-ary operators :",
    "   \"#(<exp-list>)\"     (at most one)",
    "   \"nor(<exp-list>)\"   (no one)",
    "   \"xor(<exp-list>)\"   (exactly one)",
    nullptr,
};

// Command files may run command files; a file that runs itself, directly or
// in a cycle, stops here instead of exhausting the stack and the open files.
constexpr int MAX_EXEC_DEPTH = 64;

} // namespace

FILE* open_command_file(const char* name) {
  // A directory opens for reading but reads as an empty file.
  struct stat st;
  // When stat fails, fopen alone decides and returns null for a name it cannot open.
  if (stat(name, &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  return fopen(name, "r");
}

namespace {

// A command file for exec, which must be a regular file: a device or a pipe
// could feed the loop forever. Null when it cannot be opened, with
// not_regular telling whether that was the reason. The open never waits for
// a FIFO's writer.
FILE* open_exec_file(const char* name, bool& not_regular) {
  not_regular = false;
  // O_NOCTTY keeps a terminal opened here from becoming the controlling terminal, and O_CLOEXEC
  // keeps the descriptor out of any program started later.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // Checking the open descriptor rather than the name tests the very file that will be read,
  // whatever the name points to afterwards.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    not_regular = true;
    close(fd);
    return nullptr;
  }
  // Once the file is known to be regular, the descriptor goes back to blocking mode before stdio
  // reads it.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "r");
  // A failed fdopen leaves the descriptor unowned, so it is closed here; on success fclose will
  // close it.
  if (!f) close(fd);
  return f;
}

} // namespace

#ifdef BOOLCALC_FUZZ_RESET
bool outside_scratch(const char* name) {
  // Any "..", even inside a single name such as "a..b", counts as reaching out.
  return name[0] == '/' || std::strstr(name, "..") != nullptr;
}
#endif

bool refuse_file_command(Interpreter& in, const char* command) {
  // Outside safe mode nothing is printed and the command goes ahead.
  if (!in.safe) return false;
  msg_calc_error("\"%s\" is refused in safe mode\n", command);
  return true;
}

void help(Interpreter& in) {
  in.console_print("version %s\n", VERSION);
  in.console_print("commands are:\n");
  for (const char* const* row = help_table; *row; row++)
    in.console_print("   %s\n", *row);
  in.console_print("type \":help\" for the commands that begin with \":\"\n");
}

void syntax(Interpreter& in) {
  in.console_print("syntax :\n");
  for (const char* const* row = syntax_table; *row; row++)
    in.console_print("%s\n", *row);
  in.console_print("functions :\n");
  // predef_table ends with a row whose name is null; a row of arity 3 prints as
  // "name(<exp>,<exp>,<exp>)", and arity 0 or 1 shows a single <exp>.
  for (const PredefRow* row = predef_table; row->name; row++) {
    in.console_print("   \"%s(<exp>", row->name);
    for (int i = 1; i < row->arity; i++)
      in.console_print(",<exp>");
    in.console_print(")\"  (%s)\n", row->help_text);
  }
}

void exec(Interpreter& in, int symbol) {
  if (refuse_file_command(in, "exec")) return;
  const char* name = in.symbols.text_of(symbol);
#ifdef BOOLCALC_FUZZ_RESET
  if (outside_scratch(name)) {
    msg_calc_error("can't open \"%s\"\n", name);
    return;
  }
#endif
  // Each exec pushes one saved input, so the top level has 0: file 64 may still run, but an exec
  // from inside it finds 64 and is refused.
  if ((int)in.saved_inputs.size() >= MAX_EXEC_DEPTH) {
    msg_calc_error("can't exec \"%s\", more than %d nested files\n", name, MAX_EXEC_DEPTH);
    return;
  }
  bool not_regular = false;
  // The deleter closes the file on every return, the normal one after read_loop included.
  std::unique_ptr<FILE, int (*)(FILE*)> file(open_exec_file(name, not_regular), fclose);
  if (!file) {
    if (not_regular)
      msg_calc_error("can't open \"%s\": not a regular file\n", name);
    else
      msg_calc_error("can't open \"%s\"\n", name);
    return;
  }
  // The outer input, lexer state and name are set aside before any is switched, so the enclosing
  // file or console goes on after the exec command once the inner file ends.
  in.saved_inputs.push_back(in.input);
  Lexer::InputState outer = in.lexer.suspend();
  std::string outer_name = std::move(in.input_name);
  in.input = file.get();
  in.input_name = name;
  printf("reading \"%s\"\n", printable_text(name).c_str());
  in.read_loop(false);
  in.input_name = std::move(outer_name);
  in.lexer.resume(outer);
  in.input = in.saved_inputs.back();
  in.saved_inputs.pop_back();
}

void list(Interpreter& in) {
  const IdentTable& idents = in.idents;
  puts("arguments are:");
  for (const char* name : idents.arg_names())
    printf("   %s\n", name);
  puts("variables are:");
  // Slot 0 is never listed; each loop walks every slot, so all variables come before any function,
  // each group in slot order.
  for (int s = 1; s < idents.slot_count(); s++) {
    IdentInfo* info = idents.record(s);
    if (info && info->as_var()) printf("   %s\n", idents.text_of(s));
  }
  puts("functions are:");
  for (int s = 1; s < idents.slot_count(); s++) {
    IdentInfo* info = idents.record(s);
    if (info && info->as_usr_func())
      printf("   %s (%d-ary)\n", idents.text_of(s), info->as_usr_func()->arity);
  }
}
