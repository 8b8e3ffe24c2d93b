/*
 * Supplies the tests' truth-table model and store checker. Functions of up to six variables are
 * kept as 64-bit tables, built into diagrams through minterms with from_table and read back row by
 * row with to_table through eval. Cofactor, quantifier and dependence questions are then answered
 * on the tables alone. check_store walks the hash chains, the free list, the variable order and
 * the alive list and reports the first faults it finds. ErrorRecorder swaps in a handler that
 * counts its calls instead of exiting.
 */
#include "gbdd_test_util.h"

#include "gbdd/gbdd_internal.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_set>

namespace gbdd {

// With six variables there are 64 rows, and shifting 1 by 64 is undefined, so the full mask is
// returned directly. For nvars = 3, rows = 8 and the mask is 0xff.
Table table_mask(int nvars) {
  int rows = 1 << nvars;
  return rows == 64 ? ~Table(0) : (Table(1) << rows) - 1;
}

// Sets the bit of every row whose bit k is 1. For example, k = 0 and nvars = 2 set rows 1 and 3,
// giving 0xa.
Table var_table(int k, int nvars) {
  Table t = 0;
  for (int a = 0; a < (1 << nvars); a++)
    if ((a >> k) & 1) t |= Table(1) << a;
  return t;
}

// Ors one minterm for each set bit; t = 0 gives false. nvars must be at most 6 for the table to
// fit.
GBdd from_table(Table t, int nvars) {
  GBdd f = GBdd::FALSE_();
  for (int a = 0; a < (1 << nvars); a++) {
    if (((t >> a) & 1) == 0) continue;
    GBdd term = GBdd::TRUE_();
    for (int k = 0; k < nvars; k++)
      term = and_(term, (a >> k) & 1 ? GBdd::variable(k) : GBdd::negated_variable(k));
    f = or_(f, term);
  }
  return f;
}

namespace {
// eval takes a plain function pointer, so the row under test reaches assign_bit through this
// file-scope variable.
int current_assignment;
int assign_bit(int k) {
  return (current_assignment >> k) & 1;
}
} // namespace

Table to_table(const GBdd& f, int nvars) {
  Table t = 0;
  for (int a = 0; a < (1 << nvars); a++) {
    current_assignment = a;
    // Rows count as 1 only when they reach the true leaf, so value leaves read as 0.
    if (f.eval(assign_bit) == GBdd::TRUE_().leaf_value()) t |= Table(1) << a;
  }
  return t;
}

// Each row a reads t at a with bit k cleared. For t = 0xc (x1 over two variables) and k = 1, every
// row reads row 0 or row 1, so the result is 0.
Table low_table(Table t, int k, int nvars) {
  Table r = 0;
  for (int a = 0; a < (1 << nvars); a++)
    if ((t >> (a & ~(1 << k))) & 1) r |= Table(1) << a;
  return r;
}

Table high_table(Table t, int k, int nvars) {
  Table r = 0;
  for (int a = 0; a < (1 << nvars); a++)
    if ((t >> (a | (1 << k))) & 1) r |= Table(1) << a;
  return r;
}

// Existential quantification ors the two cofactors, and universal quantification ands them.
Table exist_table(Table t, int k, int nvars) {
  return low_table(t, k, nvars) | high_table(t, k, nvars);
}

Table forall_table(Table t, int k, int nvars) {
  return low_table(t, k, nvars) & high_table(t, k, nvars);
}

bool table_depends_on(Table t, int k, int nvars) {
  return low_table(t, k, nvars) != high_table(t, k, nvars);
}

// Terms are split on " +\n" and literals on '.'. A literal may start with '!', and it must then be
// 'X' followed by at least one character, which is parsed as the variable number. Empty text or an
// empty literal returns the null handle.
GBdd parse_default_sop(const std::string& text) {
  if (text == "true") return GBdd::TRUE_();
  if (text == "false") return GBdd::FALSE_();
  GBdd sum = GBdd::FALSE_();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(" +\n", start);
    std::string term = text.substr(start, end == std::string::npos ? end : end - start);
    GBdd product = GBdd::TRUE_();
    std::size_t lit = 0;
    while (lit <= term.size()) {
      std::size_t dot = term.find('.', lit);
      std::string literal = term.substr(lit, dot == std::string::npos ? dot : dot - lit);
      bool negative = !literal.empty() && literal[0] == '!';
      if (negative) literal.erase(0, 1);
      if (literal.size() < 2 || literal[0] != 'X') return GBdd();
      GBdd x = GBdd::variable(std::stoi(literal.substr(1)));
      product = and_(product, negative ? !x : x);
      if (dot == std::string::npos) break;
      lit = dot + 1;
    }
    sum = or_(sum, product);
    if (end == std::string::npos) break;
    start = end + 3;
  }
  return sum;
}

std::string default_sop(const GBdd& f) {
  char* text = nullptr;
  std::size_t length = 0;
  FILE* out = open_memstream(&text, &length);
  print_sop(f, out, default_var_name);
  std::fclose(out);
  std::string s(text, length);
  std::free(text);
  return s;
}

// Every fault is counted, but only the first five are written.
std::string check_store() {
  std::ostringstream faults;
  int reported = 0;
  auto fault = [&](const std::string& text, NodeId id) {
    if (reported++ < 5) faults << text << " (slot " << id << ")\n";
  };
  // Returns false for faults that make the child unreadable, so the caller skips its later checks.
  // Order and complement faults are reported but still let the walk go on.
  auto child_ok = [&](Edge e, NodeId parent) {
    const GBddNode* p = node_at(parent);
    if (e == 0) return fault("internal node with a null child", parent), false;
    if (id_of(e) < FIRST_SLOT || id_of(e) >= memory.frontier)
      return fault("child outside the used slots", parent), false;
    const GBddNode* c = node_at(id_of(e));
    if (c->index == POISON_INDEX) return fault("child is a free slot", parent), false;
    if (c->index <= p->index) fault("index does not increase along a path", parent);
    if (is_complemented(e) && !is_boolean_edge(e)) fault("complement without boolean", parent);
    return true;
  };

  std::unordered_set<NodeId> in_chains;
  std::set<std::tuple<int, Edge32, Edge32>> keys;
  for (std::uint64_t b = 0; b < memory.bucket_count; b++) {
    for (NodeId id = memory.buckets[b].head; id != 0; id = node_at(id)->next) {
      const GBddNode* n = node_at(id);
      if ((n->next & (MARK_BIT | MARK2_BIT)) != 0) fault("mark left on a node", id);
      if (n->index == POISON_INDEX) {
        fault("free slot in a chain", id);
        // Leaves this chain when it hits a free slot or a node seen before, since following it
        // further could loop.
        break;
      }
      if (!in_chains.insert(id).second) {
        fault("node in two chains", id);
        break;
      }
      std::uint64_t hash = node_hash(n->index, n->low, n->high);
      if (bucket_of(hash) != b) fault("node in the wrong chain", id);
      std::uint32_t bits = summary_bits(hash);
      if ((memory.buckets[b].summary & bits) != bits)
        fault("node missing from its bucket's summary", id);
      if (!keys.insert({n->index, n->low, n->high}).second) fault("two nodes alike", id);
      if (n->index == LEAF_INDEX) continue;
      if (n->low == n->high) fault("node with equal children", id);
      if (!child_ok(n->low, id) || !child_ok(n->high, id)) continue;
      // In a boolean node, only the low edge may carry the complement bit.
      if (is_boolean_edge(n->low) && is_boolean_edge(n->high) && is_complemented(n->high))
        fault("complemented high edge in a boolean node", id);
    }
  }
  long free_slots = 0;
  for (NodeId id = memory.free_list; id != 0; id = node_at(id)->next) {
    if (node_at(id)->index != POISON_INDEX) fault("live node on the free list", id);
    // Stops after more entries than there are slots, which guards against a cycle.
    if (++free_slots > slot_count()) break;
  }
  if (free_slots != static_cast<long>(memory.free_count)) fault("free count is wrong", 0);
  // Every slot from FIRST_SLOT up to the frontier, apart from the boolean leaf, must be either
  // free or in a chain.
  long used = static_cast<long>(memory.frontier) - FIRST_SLOT - 1; // the boolean leaf aside
  if (free_slots + static_cast<long>(in_chains.size()) != used)
    fault("slots neither free nor in a chain: " +
              std::to_string(used - free_slots - static_cast<long>(in_chains.size())),
          0);
  // level_index and index_level must be inverse maps over the whole order.
  for (int l = 0; l < order_size; l++) {
    int i = level_index[l];
    if (i < 0 || i >= order_size || index_level[i] != l) {
      fault("the order's two maps disagree at level " + std::to_string(l), 0);
      break;
    }
  }
  // Every non-null handle must point at a node still in a chain or at the boolean leaf.
  for (const GBdd* p = alive_head.next; p != &alive_head; p = p->next) {
    if (p->edge == 0) continue;
    NodeId id = id_of(p->edge);
    if (node_at(id)->index == POISON_INDEX)
      fault("handle on a free slot", id);
    else if (id != BOOLEAN_LEAF_SLOT && !in_chains.count(id))
      fault("handle on a lost node", id);
  }
  return faults.str();
}

int ErrorRecorder::calls = 0;

namespace {
void record_error() {
  ErrorRecorder::calls++;
}
} // namespace

ErrorRecorder::ErrorRecorder() {
  calls = 0;
  set_error_handler(record_error);
}

// Installing nullptr brings back the exiting default, as the Report tests show.
ErrorRecorder::~ErrorRecorder() {
  set_error_handler(nullptr);
}

std::vector<GBdd> all_functions(int n) {
  std::vector<GBdd> fs;
  for (Table t = 0; t <= table_mask(n); t++)
    fs.push_back(from_table(t, n));
  return fs;
}

// Builds from the highest variable down, so each xor_ adds the next lower variable on top.
GBdd parity(int first, int count) {
  GBdd p = GBdd::FALSE_();
  for (int k = first + count - 1; k >= first; k--)
    p = xor_(GBdd::variable(k), p);
  return p;
}

} // namespace gbdd
