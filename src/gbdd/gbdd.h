#pragma once
// GBdd: reduced, shared binary decision diagrams with complement edges.
//
// A GBdd handle holds one edge word: a node's slot number shifted left by two,
// with COMPLEMENT_BIT and BOOLEAN_BIT in its two low bits. Every handle is linked into the alive
// list. The mark-and-sweep collector's roots are the handles on that list and the intermediate
// results of the operations under way; a node survives a collection exactly when a root reaches
// it, except the boolean leaf (the node of TRUE_ and FALSE_), which lives for the whole run. Two
// handles denote the same function exactly when their edges are equal.
//
// A variable has an index, the number its user gives it, and a level, its place
// in the variable order; every diagram tests its variables from the top level
// down. Until the order is changed (see "variable order" below) each level is
// its index. Handles denote the same functions across every change of the order;
// the functions below take and give variable indices unless they say otherwise.
//
// Every public name lives in namespace gbdd, so that short names such as size, hash and
// rename meet no name of the C library or of a program that uses the package.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace gbdd {

using Edge = std::uintptr_t;

constexpr Edge COMPLEMENT_BIT = 1;
constexpr Edge BOOLEAN_BIT = 2;

class GBdd {
public:
  GBdd(); // the null function (edge 0)
  GBdd(const GBdd& other);
  explicit GBdd(Edge e); // wraps a result of a recursive core
  ~GBdd();
  GBdd& operator=(const GBdd& other);

  bool operator==(const GBdd& other) const { return edge == other.edge; }
  bool operator!=(const GBdd& other) const { return edge != other.edge; }

  // Queries; all but is_boolean need a non-null handle.
  bool is_boolean() const { return (edge & BOOLEAN_BIT) != 0; }
  bool is_leaf() const;
  int top_index() const;             // LEAF_INDEX for a leaf
  int top_level() const;             // the top variable's level; LEAF_INDEX for a leaf
  std::uintptr_t leaf_value() const; // 0 for an internal node
  GBdd low() const;                  // else-cofactor read through the edge
  GBdd high() const;                 // then-cofactor read through the edge
  std::uintptr_t eval(int (*assign)(int)) const;
  bool depends_on(int i) const;

  // Package constants, owned by the store.
  static const GBdd& TRUE_();
  static const GBdd& FALSE_();
  static const GBdd& NULL_();
  // Projection on variable i, its negation, and the leaf holding v. May collect.
  static GBdd variable(int i);
  static GBdd negated_variable(int i);
  static GBdd leaf(std::uintptr_t v);

  // The alive list's own sentinel: constant-initialised and linked to itself, so
  // that it exists before any other handle of the program, whatever the order in
  // which translation units run their static initialisers.
  enum class Sentinel { ALIVE_HEAD };
  constexpr explicit GBdd(Sentinel) : edge(0), next(this), pred(this) {}

  Edge edge;
  GBdd* next;
  GBdd* pred;
};

constexpr int LEAF_INDEX = 2147483647;

// ---- reporting ---------------------------------------------------------
void internal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int verbose_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void set_error_handler(void (*handler)());
int set_verbose(int v);
void check_alive_list(const GBdd* ref);

// ---- store ---------------------------------------------------------------
int garbage_collect();
// Reports, as the store does when the system refuses it memory below the
// limit, that memory is exhausted, and ends the run.
[[noreturn]] void memory_exhausted();
bool init_module();
bool init_module(int block_size);
bool init_module(std::uintptr_t true_value, std::uintptr_t false_value);
bool init_module(int block_size, std::uintptr_t true_value, std::uintptr_t false_value);
int live_node_count();
long allocation_count();
// The nodes the store holds, reachable or garbage: never fewer than
// live_node_count(), and known without a walk.
long nodes_in_use();

// The store's figures, for reports.
struct GBddStats {
  long live_nodes;    // reachable from live handles
  // The most internal nodes found live, by a collection (intermediate results
  // included) or by a count of live nodes, since the store was made.
  long peak_live_nodes;
  long node_slots;    // slots of the node array, used or not
  int bytes_per_node; // node record, unique-table bucket and serial
  long unique_buckets;
  long cache_entries;
  long cache_lookups;
  long cache_hits;
  long collections;
  double collection_seconds;
  long store_bytes; // node array, unique table, serials and computed table
  // What the package holds against the limit: the store's arrays whole, touched
  // or not, and the working arrays of the operations; now and at most since the
  // store was made.
  long held_bytes;
  long held_peak_bytes;
  long limit_bytes; // 0: none
};
GBddStats store_stats();

// ---- ending an operation early ---------------------------------------------
// Thrown where a node is made, once an interrupt was requested or the store would
// pass its memory limit. The operation unwinds through handles that release
// themselves; the store stays consistent and what was built is garbage.
struct GBddAbort {
  enum Reason { INTERRUPT, MEMORY_LIMIT } reason;
};
// Async-signal-safe: only sets a flag, read where nodes are made.
void request_interrupt();
void clear_interrupt();
bool interrupt_requested();
// Bytes the package may hold: the store, its tables and the working arrays of
// its operations; 0 lifts the limit.
void set_memory_limit(std::uint64_t bytes);
std::uint64_t memory_limit();
// Bytes the package holds now, and the most it held since the store was made.
std::uint64_t held_memory();
std::uint64_t held_memory_peak();
// The program's own memory outside the package (its trees, tables and the
// working memory of its walks), which the limit bounds too: the program counts
// it here as it allocates and frees, and the store grows only while the two
// together stay within the limit.
void count_outside_bytes(std::int64_t delta);
std::uint64_t outside_bytes();
// Past the limit the program may take this much more of its own, so that a
// question asked with the store at its limit can still be read and answered.
constexpr std::uint64_t OUTSIDE_SLACK_BYTES = std::uint64_t(4) << 20;
// Whether the package's memory and the program's together pass the limit by
// more than OUTSIDE_SLACK_BYTES; check_outside_memory then throws GBddAbort
// (MEMORY_LIMIT). The program's loops that build structures of their own call
// one of them as they grow.
bool past_memory_limit();
void check_outside_memory();
// The limit a program sets when its user gave none: the least of the machine's
// physical memory less an eighth, the memory.max of the process's control group
// and its ancestors, and the address space RLIMIT_AS leaves beyond what the
// process already maps; 0 when none of them is known.
std::uint64_t system_memory_limit();

#ifdef GBDD_FUZZ_RESET
// Empties the store as if the process had just started (the capacity stays, the
// serials go on; the collection and allocation counts and the high-water mark of
// the memory held start again, the limit and the interrupt are cleared); only the
// constants may still be alive. Only fuzzing builds, which run many sessions in
// one process, have it.
bool reset_store();
#endif

// ---- Boolean core (May collect) -------------------------------------------
GBdd and_(const GBdd& x, const GBdd& y);
GBdd or_(const GBdd& x, const GBdd& y);
GBdd operator!(const GBdd& x);
GBdd ite(const GBdd& c, const GBdd& f, const GBdd& g);
GBdd xor_(const GBdd& f, const GBdd& g);
GBdd impl(const GBdd& f, const GBdd& g);
GBdd smooth(const GBdd& f, int v);

// ---- tests and predicates ---------------------------------------------------
int test_impl(const GBdd& f, const GBdd& g);
int test_and(const GBdd& f, const GBdd& g);
int eval_bool(const GBdd& f, int (*assign)(int));
bool is_null(const GBdd& f);
bool is_true(const GBdd& f);
bool is_false(const GBdd& f);
int cmp(const GBdd& f, const GBdd& g);
int hash(const GBdd& f);
unsigned hash_mod(const GBdd& f, unsigned n);

// ---- sizes, support, marks ----------------------------------------------------
// An exact unsigned count of any size: tree sizes and model counts outgrow every
// machine word.
class TreeCount {
public:
  TreeCount(std::uint64_t v = 0);
  TreeCount& operator+=(const TreeCount& o);
  TreeCount& shift_left(int bits); // multiplies by 2^bits
  bool operator==(const TreeCount& o) const { return limbs == o.limbs; }
  std::string to_string() const; // decimal
private:
  std::vector<std::uint32_t> limbs; // little-endian base 2^32, no leading zeros
};

struct GBddChain { // a caller's record for shared_size: only these fields are read
  GBdd f;
  GBddChain* next;
};

int size(const GBdd& f);
int shared_size(const GBddChain* chain);
int unsigned_size(const GBdd& f);
TreeCount tree_size(const GBdd& f);
GBdd support(const GBdd& f);
GBdd support_cube(const GBdd& f);
int support_count(const GBdd& f);
int support_max(const GBdd& f);
int get_mark(const GBdd& f, int key);
void put_mark(const GBdd& f, int key, int value);

// ---- generalised cofactors (May collect) ---------------------------------------
GBdd restrict(const GBdd& f, const GBdd& c);
GBdd constrain(const GBdd& f, const GBdd& c);
GBdd constrain_td(const GBdd& f, const GBdd& c);
GBdd low_cofactor(const GBdd& f, int i);
GBdd high_cofactor(const GBdd& f, int i);
GBdd ite_var(int i, const GBdd& g, const GBdd& h);

// ---- quantification (May collect) -----------------------------------------------
// The set `vars` names is read in index order, whatever the variable order: the
// variable of its support with the smallest index, then the positive cofactor of
// the set on it, until a constant. A conjunction of variables names its support.
GBdd forall(const GBdd& vars, const GBdd& f);
GBdd exist(const GBdd& vars, const GBdd& f);
GBdd forall(int i, const GBdd& f);
GBdd exist(int i, const GBdd& f);
// These two quantify every variable whose LEVEL is i or deeper: once the order
// differs from the index order, that is not every index >= i.
GBdd forall_x2max(int i, const GBdd& f);
GBdd exist_x2max(int i, const GBdd& f);

// ---- renaming (May collect) --------------------------------------------------------
using RenameFn = int (*)(int);
GBdd rename(const GBdd& f, RenameFn m);
GBdd shift(const GBdd& f, int d);

// ---- variable order -------------------------------------------------------------
// Level of variable index i, and the index at a level. An index the order does
// not hold yet sits at the level of its own number, below every level the order
// holds: a variable first used after a reordering goes to the bottom.
int level_of_index(int i);
int index_of_level(int level);
// Levels the order holds: at least one more than the largest variable index used
// so far. Indices from 2^24 on keep their level and are never reordered.
int level_count();
// Gives up the variables of index `first` and above: each goes back to the
// level of its own number, below every variable under `first`, which keep their
// order among themselves, so that a program that numbers its variables from 0
// and drops the newest after a failed step makes them again at the bottom of
// the order, as on first use, and finds no gap in the levels of those it kept.
// No live diagram may test a variable it gives up. Makes no node and cannot
// fail; when a level moves it collects (where the limit leaves room to) and
// rebuilds the unique table's chains.
void forget_variables_from(int first);
// Total of the swaps done by reordering since the store was made.
long swap_count();

// Every reordering below collects garbage first, changes only the order and the
// shape of the diagrams (every handle keeps its function), and empties the
// computed table. An interrupt or the memory limit stops it between two swaps,
// with GBddAbort: the order reached so far stays, and the store is consistent.
// None may be called while an operation runs (from a renaming or an assignment
// callback): the operation's walk would meet diagrams of another shape.
//
// Exchanges the variables at levels l and l+1, at a cost in the nodes of those
// two levels. Reports through internal_error, and changes nothing, unless
// 0 <= l and l+1 < level_count().
void swap_levels(int l);
// Moves to the order given as the indices from the top level down. A partial
// order puts the indices it lists on the top levels, in its order, and keeps the
// relative order of the rest below them. A negative, repeated or too large
// (2^24 or more) index is reported through internal_error and changes nothing;
// false then.
bool set_order(const std::vector<int>& order);

struct SiftResult {
  long nodes_before; // live internal nodes when the sifting started
  long nodes_after;
  long swaps; // swaps it did
};
// Sifts every variable, those with the most nodes first: each moves through the
// levels, stopping in a direction once the live nodes pass `max_growth` times the
// fewest seen in that direction, or once even the nodes of the variables it
// shares a diagram with could not bring them back under that fewest; it is left
// where they were fewest, the latest such place on a tie. A variable that meets
// a symmetric neighbour (exchanging the two changes no diagram) takes it along
// as one group for the rest of the sifting, and a group moves past whole groups.
// The sifting stops starting new moves once it has done `max_swaps` swaps; the
// move under way still returns its group to its best place, undoing at most
// every exchange of groups it made. Levels below the
// deepest node are not visited. With `converge`, passes repeat while one leaves
// at least a hundredth fewer nodes than the one before (and at least one node
// fewer), within the same budget; then each two neighbours outside groups, from
// the top level down, move once as one block, stopping in a direction at a
// growth of a tenth, and part again where the nodes were fewest.
// `progress`, when given, is called before every swap with the swaps done and
// the live nodes, for a program that shows how a long sifting goes; it must not
// call the package.
using SiftProgress = std::function<void(long swaps, long live_nodes)>;
SiftResult sift(long max_swaps = 1000000, double max_growth = 1.2, bool converge = false,
                const SiftProgress& progress = nullptr);
SiftResult sift_converge(long max_swaps = 1000000, const SiftProgress& progress = nullptr);

// Automatic reordering, off until switched on: once `first_threshold` nodes were
// made since it was switched on, the operation under way stops, the store sifts,
// and the operation starts again from its operands; the threshold then doubles,
// counted from the end of that sifting. It runs only between operations, never
// inside eval, print_sop or a renaming's callback, but it may run between any
// two calls: a program that walks diagrams by their tops across calls must not
// switch it on.
void set_auto_reorder(bool on, long first_threshold = 4004);
bool auto_reorder();
// Automatic reorderings since the store was made.
long auto_reorder_count();

// ---- diagnostic dumps ---------------------------------------------------------------
using LeafPrinter = void (*)(FILE* out, std::uintptr_t value);
void default_leaf_printer(FILE* out, std::uintptr_t value);
void print_tree(const GBdd& f, FILE* out, LeafPrinter p);
void print_tree(const GBdd& f);
void print_sideways(const GBdd& f, FILE* out, LeafPrinter p);
void print_sideways(const GBdd& f);
void print_table(const GBdd& f);

// ---- rendering as a sum of products -----------------------------------------------
using VarNameFn = const char* (*)(int);
const char* default_var_name(int i);
const char* table_var_name(int i);
void set_sop_strings(const char* true_text, const char* false_text, const char* neg_prefix,
                     const char* lit_sep, const char* term_sep, const char* pos_prefix,
                     const char* term_prefix, const char* term_suffix);
void print_sop(const GBdd& f, FILE* out, VarNameFn name);
void print_sop(const GBdd& f, FILE* out, const char* const* names);
void print_sop(const GBdd& f);
// The table forms with the table's length: indices outside it, and empty entries,
// are named by default_var_name.
void print_sop(const GBdd& f, FILE* out, const char* const* names, int count);
void print_sop_line(const GBdd& f, FILE* out, VarNameFn name);
void print_sop_line(const GBdd& f, FILE* out, const char* const* names);
void print_sop_line(const GBdd& f);
void print_sop_line(const GBdd& f, FILE* out, const char* const* names, int count);

} // namespace gbdd
