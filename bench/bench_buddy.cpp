// The benchmark workloads built with BuDDy (libbdd-dev), the reference package.
//
// BuDDy settings: a node table of 4,000,000 nodes at start, growing by at most
// 4,000,000 nodes at a time; operation caches of 1,000,000 entries at start, kept at a
// quarter of the node table as it grows. Its node counts leave out the two leaves and count
// nodes without complement edges, so they must equal GBdd's unsigned_size.
//
// "reorder sift|none GATES ASSIGNMENTS" builds a gate list with automatic sifting (or
// none) and sifts once more at the end; see run_reorder.

#include "workloads.h"

#include <bdd.h>
#include <cstring>
#include <set>
#include <utility>

namespace {

constexpr int INITIAL_NODES = 4000000;
constexpr int INITIAL_CACHE = 1000000;
constexpr int MAX_INCREASE = 4000000;
constexpr int CACHE_RATIO = 4;

struct BuddyOps {
  using Fn = bdd;
  static void declare(int nvars) { bdd_setvarnum(nvars > 0 ? nvars : 1); }
  static Fn variable(int i) { return bdd_ithvar(i); }
  static Fn one() { return bddtrue; }
  static Fn zero() { return bddfalse; }
  static Fn and2(const Fn& a, const Fn& b) { return a & b; }
  static Fn or2(const Fn& a, const Fn& b) { return a | b; }
  static Fn xor2(const Fn& a, const Fn& b) { return a ^ b; }
  static Fn not1(const Fn& a) { return !a; }
  static Fn ite(const Fn& c, const Fn& f, const Fn& g) { return bdd_ite(c, f, g); }
  static std::vector<long> counts(const Fn& f) { return {long(bdd_nodecount(f))}; }
  // The number of placements, a check of the construction itself.
  static void report_queens(const Fn& q, int) { std::printf("solutions %.0f\n", bdd_satcount(q)); }
};

// BuddyOps with automatic reordering switched on as the variables are declared:
// BuDDy reorders blocks of variables only, so each variable gets a block of its own.
struct ReorderOps : BuddyOps {
  static inline bool sift = false;
  static void declare(int nvars) {
    BuddyOps::declare(nvars);
    if (!sift) return;
    bdd_varblockall();
    bdd_autoreorder(BDD_REORDER_SIFT);
  }
};

// The reordering rows start, like the peer runner on BuDDy, from a table of 2^20 nodes:
// BuDDy sifts only once its table is full, so a table of 4,000,000 nodes would put
// off the first sifting until the diagrams are four times as large.
constexpr int REORDER_INITIAL_NODES = 1 << 20;
constexpr int REORDER_INITIAL_CACHE = 1 << 18;

long automatic_reorderings = 0;

void count_reordering(int prestate) {
  if (prestate) automatic_reorderings++;
}

// Nonterminal nodes reachable from the roots, added to `seen`. Creates no node.
void collect_nodes(const std::vector<bdd>& roots, std::set<int>& seen) {
  std::vector<int> stack;
  for (const bdd& r : roots)
    stack.push_back(r.id());
  while (!stack.empty()) {
    int n = stack.back();
    stack.pop_back();
    if (n < 2 || !seen.insert(n).second) continue; // 0 and 1 are the leaves
    stack.push_back(bdd_low(n));
    stack.push_back(bdd_high(n));
  }
}

// Nodes of the outputs together as a package with complement edges stores them: one
// node for each function reached and its negation. BuDDy's nodes of the negated outputs
// are the negations of the outputs' nodes, so the functions reached whose negation is
// reached too are counted once a pair. Creates nodes (the negations).
long complement_edge_nodes(const std::vector<bdd>& outputs, long& unsigned_nodes) {
  std::vector<bdd> negated;
  for (const bdd& f : outputs)
    negated.push_back(!f);
  std::set<int> plain, inverse;
  collect_nodes(outputs, plain);
  collect_nodes(negated, inverse);
  long both = 0;
  for (int n : plain)
    both += inverse.count(n);
  unsigned_nodes = long(plain.size());
  return unsigned_nodes - both / 2;
}

// The value of f under an assignment given by variable index.
bool evaluate(bdd f, const std::string& values) {
  while (f != bddtrue && f != bddfalse)
    f = values[bdd_var(f)] == '1' ? bdd_high(f) : bdd_low(f);
  return f == bddtrue;
}

// Builds the gate list with automatic sifting from the start ("sift") or none, keeping
// every output, then sifts once more and writes:
//   reorderings K         automatic reorderings (the final sifting not included)
//   nodes M U             all outputs together: with complement edges, without
//   cpu S                 building and the final sifting
//   sat NET COUNT         per output: satisfying assignments over all the inputs
//   eval NET BITS         per output: its value under each line of ASSIGNMENTS (one
//                         character 0/1 per input, in variable order)
int run_reorder(const char* method, const char* gates, const char* assignments) {
  bool sift = std::strcmp(method, "sift") == 0;
  if (!sift && std::strcmp(method, "none") != 0) {
    std::fprintf(stderr, "reorder: method %s is neither sift nor none\n", method);
    return 2;
  }
  std::vector<std::string> rows;
  std::ifstream in(assignments);
  if (!in) {
    std::fprintf(stderr, "reorder: cannot read %s\n", assignments);
    return 1;
  }
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) rows.push_back(line);
  bdd_reorder_verbose(0);
  bdd_reorder_hook(count_reordering);
  ReorderOps::sift = sift;

  std::vector<std::string> names;
  std::vector<bdd> outputs;
  int inputs = 0;
  double start = 0;
  if (!bench::build_gate_list<ReorderOps>(gates, inputs, start,
                                          [&](const std::string& name, const bdd& f) {
                                            names.push_back(name);
                                            outputs.push_back(f);
                                          }))
    return 1;
  if (sift) bdd_reorder(BDD_REORDER_SIFT);
  double cpu = bench::cpu_seconds() - start;
  bdd_disable_reorder(); // the checks below walk the diagrams as they stand

  for (const std::string& r : rows)
    if (int(r.size()) != inputs) {
      std::fprintf(stderr, "reorder: an assignment of %zu values for %d inputs\n", r.size(),
                   inputs);
      return 1;
    }
  long unsigned_nodes = 0;
  long nodes = complement_edge_nodes(outputs, unsigned_nodes);
  std::printf("reorderings %ld\nnodes %ld %ld\ncpu %.6f\n", automatic_reorderings, nodes,
              unsigned_nodes, cpu);
  for (std::size_t k = 0; k < outputs.size(); k++)
    std::printf("sat %s %.17g\n", names[k].c_str(), bdd_satcount(outputs[k]));
  for (std::size_t k = 0; k < outputs.size(); k++) {
    std::string bits;
    for (const std::string& r : rows)
      bits += evaluate(outputs[k], r) ? '1' : '0';
    std::printf("eval %s %s\n", names[k].c_str(), bits.c_str());
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "reorder") == 0) {
    bdd_init(REORDER_INITIAL_NODES, REORDER_INITIAL_CACHE);
    bdd_setmaxincrease(MAX_INCREASE);
    bdd_setcacheratio(CACHE_RATIO);
    bdd_gbc_hook(nullptr);
    int status = run_reorder(argv[2], argv[3], argv[4]);
    bdd_done();
    return status;
  }
  bdd_init(INITIAL_NODES, INITIAL_CACHE);
  bdd_setmaxincrease(MAX_INCREASE);
  bdd_setcacheratio(CACHE_RATIO);
  bdd_gbc_hook(nullptr); // no line per collection
  int status = bench::run_main<BuddyOps>(argc, argv);
  bdd_done();
  return status;
}
