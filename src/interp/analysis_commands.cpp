#include "interp/analysis_commands.h"

#include "eval/isop.h"
#include "eval/sat_count.h"
#include "formats/atomic_file.h"
#include "interp/commands.h"
#include "interp/interpreter.h"
#include "interp/progress_line.h"
#include "interp/statements.h"
#include "names/messages.h"
#include "output/cover.h"
#include "output/cubes.h"
#include "output/dot.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

using gbdd::GBdd;
using gbdd::GBddAbort;
using gbdd::GBddChain;
using gbdd::GBddStats;
using gbdd::store_stats;

namespace {

// Ended by a null entry.
const char* const command_help_table[] = {
    ":help ;                -- list the extension commands",
    ":satcount <exp> ;      -- number of assignments of the arguments making <exp> true",
    ":sat <exp> ;           -- one assignment making <exp> true, as a product",
    ":allsat <exp> [n] ;    -- all of them as disjoint products, one a line (at most n)",
    ":isop <exp> ;          -- prime and irredundant cover of <exp> in the print method",
    ":dot <exp> [\"file\"] ;  -- the diagram of <exp> in Graphviz DOT",
    ":order [<ident>...] ;  -- the arguments in diagram order; named ones move to the top",
    ":reorder [auto|off] ;  -- sift the order now, or switch automatic reordering",
    ":stats ;               -- figures of the diagram store",
    ":time {on | off} ;     -- time every command on standard error",
    ":circuit \"file\" ;      -- read a .bench or BLIF netlist",
    ":cnf <ident> \"file\" ;  -- read a DIMACS CNF file into <ident>",
    ":save \"file\" ;         -- write the arguments, variables and functions to file",
    ":load \"file\" ;         -- read a saved session into this one",
    ":blif \"file\" <ident>... ; -- write variables as a BLIF netlist",
    nullptr,
};

// The count of ":allsat E N" written as text: a number of 1 or more, a
// larger one than a long holds meaning no limit; 0 for anything else.
long solution_limit(const char* text) {
  if (*text == 0) return 0;
  for (const char* p = text; *p; p++)
    if (*p < '0' || *p > '9') return 0;
  errno = 0;
  long n = std::strtol(text, nullptr, 10);
  return errno == ERANGE ? LONG_MAX : n;
}

} // namespace

void command_help() {
  for (const char* const* row = command_help_table; *row; row++)
    printf("%s\n", *row);
}

void sat_count_command(Interpreter& in, ExpPtr tree) {
  with_value(in, tree, [&](const GBdd& r) {
    printf("%s\n", sat_count(r, in.idents.arg_count()).to_string().c_str());
  });
}

void sat_command(Interpreter& in, ExpPtr tree) {
  with_value(in, tree, [&](const GBdd& r) {
    if (r == GBdd::FALSE_()) {
      printf("0\n");
      return;
    }
    printf("%s\n", cube_text(sat_path(r), in.idents.arg_names()).c_str());
  });
}

void allsat_command(Interpreter& in, ExpPtr tree, int count_symbol, bool negated) {
  long limit = LONG_MAX;
  if (count_symbol != 0) {
    const char* text = in.idents.text_of(count_symbol);
    limit = negated ? 0 : solution_limit(text);
    if (limit == 0) {
      // Said before the expression is evaluated, so that it declares nothing.
      msg_calc_error(":allsat takes a count of 1 or more, not \"%s%s\"\n", negated ? "-" : "",
                     text);
      return;
    }
  }
  with_value(in, tree, [&](const GBdd& r) {
    const std::vector<const char*>& names = in.idents.arg_names();
    auto count = [&](long most) { return write_cubes(nullptr, r, names, std::min(most, limit)); };
    if (!may_print_terms(in, count)) return;
    bool more = false;
    write_cubes(stdout, r, names, limit, limit == LONG_MAX ? nullptr : &more);
    if (more) printf("(more solutions exist)\n");
  });
}

void isop_command(Interpreter& in, ExpPtr tree) {
  with_value(in, tree, [&](const GBdd& r) {
    bool as_clauses = in.print_method == PRINT_CNF;
    // Built only once a diagram of this size may be printed: the cover of a huge
    // one can take long to build.
    std::optional<IsopCover> cover;
    auto built = [&]() -> const IsopCover& {
      if (!cover) cover = isop(as_clauses ? !r : r);
      return *cover;
    };
    if (!may_print(in, r, [&](long limit) { return built().term_count(limit); })) return;
    print_cover(stdout, built(), as_clauses, in.idents.arg_names().data());
  });
}

void dot_command(Interpreter& in, ExpPtr tree, int file_symbol) {
  if (file_symbol != 0 && refuse_file_command(in, ":dot")) return;
  with_value(in, tree, [&](const GBdd& r) {
    if (file_symbol == 0) {
      if (!may_print(in, r, nullptr)) return;
      write_dot(stdout, r, in.idents.arg_names().data());
      fflush(stdout);
      return;
    }
    const char* name = in.idents.text_of(file_symbol);
#ifdef BOOLCALC_FUZZ_RESET
    if (outside_scratch(name)) {
      msg_calc_error("can't write \"%s\"\n", name);
      return;
    }
#endif
    // The text whole first, then one replacing write, as for :save and :blif.
    char* text = nullptr;
    std::size_t length = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> memory(open_memstream(&text, &length), fclose);
    if (!memory) throw std::bad_alloc();
    write_dot(memory.get(), r, in.idents.arg_names().data());
    bool written = !ferror(memory.get());
    fclose(memory.release()); // sets text and length
    std::unique_ptr<char, void (*)(void*)> owned(text, free);
    if (!written) throw std::bad_alloc();
    std::string reason;
    if (!write_file_atomically(name, std::string_view(text, length), reason)) {
      msg_calc_error("can't write \"%s\": %s\n", name, reason.c_str());
      return;
    }
    int nodes = gbdd::size(r);
    printf("wrote \"%s\": %d node%s\n", printable_text(name).c_str(), nodes, nodes == 1 ? "" : "s");
  });
}

// The arguments from the top level down, each with its level.
void order_command(Interpreter& in) {
  const std::vector<const char*>& names = in.idents.arg_names();
  for (int level = 0; level < gbdd::level_count(); level++) {
    int index = gbdd::index_of_level(level);
    if (index < (int)names.size()) printf("%d %s\n", level, names[index]);
  }
}

// Moves the named arguments to the top levels, in the order named. One name
// that is not an argument, or is named twice, refuses the whole list.
void order_command(Interpreter& in, ExpNode* name_list) {
  std::vector<int> order;
  bool refused = false;
  for (ExpNode* p = name_list; p && !refused; p = p->sibling) {
    const char* name = in.idents.text_of(p->symbol);
    IdentInfo* info = in.idents.record(p->symbol);
    if (!info || !info->as_arg()) {
      msg_calc_error(":order: \"%s\" is not an argument\n", name);
      refused = true;
      break;
    }
    int index = info->as_arg()->var.top_index();
    if (std::find(order.begin(), order.end(), index) != order.end()) {
      msg_calc_error(":order: \"%s\" is named twice\n", name);
      refused = true;
      break;
    }
    order.push_back(index);
  }
  delete_list(name_list);
  if (refused) return;
  guarded(in, [&] { timed_reordering(in, [&] { gbdd::set_order(order); }); });
}

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void timed_reordering(Interpreter& in, const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  in.reorderings++;
  try {
    work();
  } catch (...) {
    in.reorder_seconds += seconds_since(start);
    throw;
  }
  in.reorder_seconds += seconds_since(start);
}

namespace {

// The nodes of every variable's value together, shared nodes once.
int session_nodes(Interpreter& in) {
  std::vector<GBddChain> chain;
  for (int s = 1; s < in.idents.slot_count(); s++) {
    IdentInfo* info = in.idents.record(s);
    if (info && info->as_var()) chain.push_back({info->as_var()->value, nullptr});
  }
  for (std::size_t k = 0; k + 1 < chain.size(); k++)
    chain[k].next = &chain[k + 1];
  return chain.empty() ? 0 : gbdd::shared_size(chain.data());
}

// Automatic reordering sifts once: on sums of pairs and adders one pass already
// reaches the linear order, and on the netlists measured repeated passes gain
// a few percent at two to ten times the time. A :reorder asked for by name
// repeats its passes while they gain: it runs once, where the user wants the
// smallest diagrams.
void sift_store(const gbdd::SiftProgress& progress) {
  gbdd::sift(1000000, 1.2, false, progress);
}

std::string sifting_progress(long swaps, long live_nodes) {
  return std::to_string(swaps) + " swaps, " + std::to_string(live_nodes) + " live nodes";
}

} // namespace

void reorder_command(Interpreter& in, int word_symbol) {
  if (word_symbol != 0) {
    std::string word = in.idents.text_of(word_symbol);
    if (word == "auto")
      in.auto_reorder = true;
    else if (word == "off")
      in.auto_reorder = false;
    else
      msg_calc_error(":reorder takes \"auto\" or \"off\", not \"%s\"\n", word.c_str());
    return;
  }
  guarded(in, [&] {
    int before = session_nodes(in);
    std::vector<int> start;
    for (int level = 0; level < gbdd::level_count(); level++)
      start.push_back(gbdd::index_of_level(level));
    ProgressLine progress(in.interactive);
    timed_reordering(in, [&] {
      gbdd::sift_converge(1000000, [&](long swaps, long live) {
        progress.update([&] { return ":reorder: " + sifting_progress(swaps, live); });
      });
      // The sifting counts every node the store holds, the arguments' own
      // among them; the session's diagrams alone may still have grown by one
      // or two. Then the order they had stays.
      if (session_nodes(in) > before) gbdd::set_order(start);
    });
    progress.wipe();
    printf("reorder: %d nodes -> %d nodes\n", before, session_nodes(in));
  });
}

void reorder_if_due(Interpreter& in, const gbdd::SiftProgress& progress) {
  if (!in.auto_reorder) return;
  try {
    if (gbdd::nodes_in_use() < in.reorder_threshold) return;
    gbdd::garbage_collect();
    if (gbdd::nodes_in_use() < in.reorder_threshold) return;
    timed_reordering(in, [&] { sift_store(progress); });

    in.reorder_threshold = std::max(in.reorder_threshold, 2L * gbdd::live_node_count());
  } catch (const GBddAbort& abort) {
    if (abort.reason != GBddAbort::MEMORY_LIMIT) throw;
    // The order reached stays; the next try waits for the diagrams to double,
    // so that a store at its limit is not sifted again at every step.
    in.reorder_threshold *= 2;
  }
}

// The store's figures, the package's memory and the peak memory of the whole
// process, each named for what it counts: arrays allocated whole hold pages
// never touched, which the process's resident memory does not.
void stats_command(Interpreter& in) {
  GBddStats st{};
  if (!guarded(in, [&] { st = store_stats(); })) return; // counting live nodes takes memory
  printf("live nodes: %ld\n", st.live_nodes);
  printf("peak live nodes: %ld\n", st.peak_live_nodes);
  printf("node slots: %ld\n", st.node_slots);
  printf("bytes per node: %d\n", st.bytes_per_node);
  printf("unique-table buckets: %ld\n", st.unique_buckets);
  printf("computed-table entries: %ld\n", st.cache_entries);
  double rate =
      st.cache_lookups == 0 ? 0.0 : 100.0 * (double)st.cache_hits / (double)st.cache_lookups;
  printf("computed-table hit rate: %.1f%% (%ld of %ld lookups)\n", rate, st.cache_hits,
         st.cache_lookups);
  printf("collections: %ld (%.3f s)\n", st.collections, st.collection_seconds);
  printf("reorderings: %ld (%.3f s)\n", in.reorderings, in.reorder_seconds);
  printf("automatic reordering: %s\n", in.auto_reorder ? "on" : "off");
  printf("store arrays allocated: %ld kB\n", st.store_bytes / 1024);
  printf("package memory held: %ld kB (peak %ld kB)\n", st.held_bytes / 1024,
         st.held_peak_bytes / 1024);
  printf("program memory outside the package: %ld kB\n",
         static_cast<long>(gbdd::outside_bytes() / 1024));
  if (st.limit_bytes != 0)
    printf("package memory limit: %ld kB\n", st.limit_bytes / 1024);
  else
    printf("package memory limit: none\n");
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) == 0)
    printf("process peak resident memory: %ld kB\n", usage.ru_maxrss);
}

void time_command(Interpreter& in, int word_symbol) {
  std::string word = in.idents.text_of(word_symbol);
  if (word == "on")
    in.time_on = true;
  else if (word == "off")
    in.time_on = false;
  else
    msg_calc_error(":time takes \"on\" or \"off\", not \"%s\"\n", word.c_str());
}

void unknown_command(Interpreter& in, int name_symbol) {
  msg_calc_error("unknown command \":%s\", type \":help\"\n", in.idents.text_of(name_symbol));
  in.lexer.skip_to_semicolon();
}
