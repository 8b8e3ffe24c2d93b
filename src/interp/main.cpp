#include "gbdd/gbdd.h"
#include "interp/commands.h"
#include "interp/interpreter.h"
#include "interp/session_commands.h"
#include "names/messages.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <memory>
#include <new>
#include <pthread.h>
#include <string>
#include <vector>

using gbdd::set_error_handler;
using gbdd::set_memory_limit;
using gbdd::shift;
using gbdd::store_stats;
using gbdd::system_memory_limit;

namespace {

// Diagrams are walked recursively, as deep as they have variables, and a user
// may declare hundreds of thousands of them; the run gets a stack to match
// instead of the default few megabytes. Only this one thread ever runs the
// calculator; the main thread just waits for it.
constexpr size_t RUN_STACK_BYTES = size_t(1) << 30;

const char USAGE[] = "usage: boolcalc [OPTION]... [FILE]...\n"
                     "Computes with Boolean functions; runs the commands of each FILE in turn,\n"
                     "as one session, or reads standard input when there is no FILE; a FILE\n"
                     "of \"-\" is standard input. quit ends the whole run.\n"
                     "\n"
                     "  -h, --help           print this help and exit\n"
                     "      --version        print the version and exit\n"
                     "      --bail           stop at the first error, with exit status 1\n"
                     "      --max-memory SIZE\n"
                     "                       let the diagrams take at most SIZE bytes (a suffix\n"
                     "                       K, M, G or T multiplies by 1024 each step); a\n"
                     "                       command that would take more ends early; the\n"
                     "                       default is what the system allows\n"
                     "      --safe           refuse every command that opens a file by name\n"
                     "                       (exec, :dot to a file, :circuit, :cnf, :save,\n"
                     "                       :load, :blif), for command files from others;\n"
                     "                       the FILEs and --load still run\n"
                     "      --load FILE      load the session saved in FILE before the first\n"
                     "                       command\n"
                     "      --reorder        start with automatic reordering of the variables\n"
                     "                       on, as :reorder auto does\n"
                     "  --                   end of the options\n";

// The long options without a short form take codes beyond every character.
enum { OPT_VERSION = 256, OPT_BAIL, OPT_MAX_MEMORY, OPT_SAFE, OPT_LOAD, OPT_REORDER };

const option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPT_VERSION},
    {"bail", no_argument, nullptr, OPT_BAIL},
    {"max-memory", required_argument, nullptr, OPT_MAX_MEMORY},
    {"safe", no_argument, nullptr, OPT_SAFE},
    {"load", required_argument, nullptr, OPT_LOAD},
    {"reorder", no_argument, nullptr, OPT_REORDER},
    {nullptr, 0, nullptr, 0},
};

struct Options {
  std::vector<const char*> files; // run in order; "-" is standard input
  bool bail = false;
  bool safe = false;
  bool reorder = false;
  const char* max_memory = nullptr;
  std::vector<const char*> loads; // session files, loaded in order before the first command
};

struct Run {
  int argc;
  char** argv;
  int status;
};

// The bytes a size such as "512M" stands for; 0 when the text is not a size.
// What the first commands of an empty session take beyond the store it starts
// with: the stacks and working arrays of their walks.
constexpr std::uint64_t EMPTY_SESSION_MARGIN = 16 << 10;

std::uint64_t parse_size(const char* text) {
  char* end;
  if (*text < '0' || *text > '9') return 0;
  unsigned long long n = std::strtoull(text, &end, 10);
  int shift = 0;
  switch (*end) {
  case 'k':
  case 'K': shift = 10; break;
  case 'm':
  case 'M': shift = 20; break;
  case 'g':
  case 'G': shift = 30; break;
  case 't':
  case 'T': shift = 40; break;
  case 0: break;
  default: return 0;
  }
  if (shift != 0 && end[1] != 0) return 0;
  if (n == 0 || n > (UINT64_MAX >> shift)) return 0;
  return std::uint64_t(n) << shift;
}

// The option getopt_long just refused, as written: a short one is its letter
// (it may share its word with others), a long one the whole word, which
// getopt_long has passed.
std::string refused_option(char** argv) {
  if (optopt > 0 && optopt < OPT_VERSION && optopt != 'h') return std::string("-") + char(optopt);
  return argv[optind - 1];
}

// Reads the command line into options; returns -1 to go on, or the exit status
// of a run that ends here (help, version, a wrong option).
int parse_options(int argc, char** argv, Options& options) {
  opterr = 0; // the messages below name the program and end with the usage
  int c;
  while ((c = getopt_long(argc, argv, ":h", long_options, nullptr)) != -1) {
    switch (c) {
    case 'h': fputs(USAGE, stdout); return 0;
    case OPT_VERSION: printf("boolcalc %s\n", VERSION); return 0;
    case OPT_BAIL: options.bail = true; break;
    case OPT_SAFE: options.safe = true; break;
    case OPT_REORDER: options.reorder = true; break;
    case OPT_MAX_MEMORY:
      if (parse_size(optarg) == 0) {
        fprintf(stderr, "boolcalc: '%s' is not a size (such as 512M or 4G)\n%s", optarg, USAGE);
        return 2;
      }
      options.max_memory = optarg;
      break;
    case OPT_LOAD: options.loads.push_back(optarg); break;
    case ':': // an option that takes an argument came last
      if (optopt == OPT_LOAD)
        fprintf(stderr, "boolcalc: option '--load' needs a file\n%s", USAGE);
      else
        fprintf(stderr, "boolcalc: option '--max-memory' needs a size\n%s", USAGE);
      return 2;
    default:
      fprintf(stderr, "boolcalc: unknown option '%s'\n%s", refused_option(argv).c_str(), USAGE);
      return 2;
    }
  }
  for (int i = optind; i < argc; i++)
    options.files.push_back(argv[i]);
  if (options.files.empty()) options.files.push_back("-");
  return -1;
}

int run_program(int argc, char** argv) {
#ifdef BOOLCALC_ABORT_ON_INTERNAL_ERROR
  // Fuzzing builds: an internal error of the package is a finding, so it must
  // look like a crash rather than an ordinary exit.
  set_error_handler([] { abort(); });
#endif
  Options options;
  if (int status = parse_options(argc, argv, options); status >= 0) return status;
  Interpreter interpreter(stdin);
  if (options.max_memory) {
    // An empty session already holds its first store and tables, and its first
    // commands a little more: under a limit below that every command would fail.
    std::uint64_t least = (std::uint64_t(store_stats().held_bytes) + EMPTY_SESSION_MARGIN + 1023) >> 10;
    if (parse_size(options.max_memory) < least << 10) {
      fprintf(stderr, "boolcalc: --max-memory %s is less than the %lluK an empty session needs\n",
              options.max_memory, static_cast<unsigned long long>(least));
      return 2;
    }
  }
  set_memory_limit(options.max_memory ? parse_size(options.max_memory) : system_memory_limit());
  interpreter.bail = options.bail;
  interpreter.safe = options.safe;
  interpreter.auto_reorder = options.reorder;
  if (options.max_memory) interpreter.memory_limit_text = options.max_memory;
  // A session file that fails to load stops the run, as a file argument that
  // cannot be read does: the commands after it would run without what it
  // defines. Ctrl-C ends only the load.
  interpreter.input_name = "boolcalc";
  for (const char* name : options.loads) {
    if (!load_session(interpreter, name) && !interpreter.abandoning) return 1;
    interpreter.abandoning = false;
  }
  // One session over all the files, as if they were one: what a file defines
  // stays for the next. A file that cannot be opened ends the run there.
  for (const char* name : options.files) {
    bool from_stdin = std::strcmp(name, "-") == 0;
    std::unique_ptr<FILE, int (*)(FILE*)> file(nullptr, fclose);
    if (!from_stdin) {
      file.reset(open_command_file(name));
      if (!file) {
        printf("Can't open file '%s'\n", name);
        fprintf(stderr, "boolcalc: Can't open file '%s'\n", name); // the error's located line
        return 1;
      }
    }
    interpreter.run(from_stdin ? stdin : file.get(), from_stdin ? "<stdin>" : name);
    if (interpreter.quit || interpreter.stopped) break;
  }
  return interpreter.exit_status;
}

// Ctrl-C must reach the thread that reads the terminal and computes: the
// waiting thread keeps it blocked, the running one lets it through.
void let_sigint_through(bool through) {
  sigset_t sigint;
  sigemptyset(&sigint);
  sigaddset(&sigint, SIGINT);
  pthread_sigmask(through ? SIG_UNBLOCK : SIG_BLOCK, &sigint, nullptr);
}

void* run_thread(void* p) {
  let_sigint_through(true);
  auto* run = static_cast<Run*>(p);
  run->status = run_program(run->argc, run->argv);
  return nullptr;
}

} // namespace

int main(int argc, char** argv) {
  Run run{argc, argv, 0};
  pthread_attr_t attr;
  pthread_t thread;
  let_sigint_through(false); // the new thread starts with this thread's mask
  if (pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, RUN_STACK_BYTES) == 0 &&
      pthread_create(&thread, &attr, run_thread, &run) == 0) {
    pthread_join(thread, nullptr);
    return run.status;
  }
  let_sigint_through(true);
  return run_program(argc, argv); // no room for a large stack: run on this one
}
