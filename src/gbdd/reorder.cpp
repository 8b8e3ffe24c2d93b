// Reordering: swapping two adjacent levels in place, moving to a given order,
// and sifting.
//
// A reordering starts with a collection, then one pass over the store lists the
// nodes of each level and counts the references to every node: from the nodes
// above it and from the roots (the handles on the alive list and the edges on
// the root stack). The lists and counts live only while the reordering runs. A
// swap touches only the nodes of its two levels: a node that loses its last
// reference is known at once and its slot goes back to the free list.
//
// A swap rewrites each node of the upper level in place, keeping its slot, so
// every edge into it, from a node or from a handle, still denotes the same
// function. It never stops halfway: the slots, list and table room it may need
// are reserved before it touches a node, and an interrupt or the memory limit is
// honoured only between two swaps.
//
// While a reordering runs, each level has a unique table of its own, keyed by
// the two children alone and chained through the nodes' `next` field, in place
// of the store's: a swap then touches only the tables of its two levels, and in
// them only the nodes it rewrites, makes or frees; a node of y that moves up and
// a node of x that moves down as it is keep their places, their keys unchanged.
// A swap of two variables no diagram joins only exchanges the two tables. The
// store's chains are rebuilt once, when the reordering ends.

#include "gbdd/gbdd.h"
#include "gbdd/gbdd_internal.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <unordered_set>
#include <utility>

namespace gbdd {

void (*swap_hook)() = nullptr;
long reorder_at = LONG_MAX;
int entry_depth = 0;

namespace {

long total_swaps = 0;
long reorder_step = 0; // nodes to be made before the next automatic reordering
long auto_reorders = 0;

// The levels the order holds: those of every index used so far.
int held_levels() {
  long wanted = std::max<long>(order_size, long(index_high_water) + 1);
  return static_cast<int>(std::min<long>(wanted, MAX_ORDER_SIZE));
}

// The buckets of a level's table for `nodes` nodes: a power of two, at least
// one a node.
std::size_t buckets_for(std::size_t nodes) {
  return std::bit_ceil(std::max<std::size_t>(nodes, 4));
}

// The bucket of the children (low, high) in a table of `buckets` buckets, a power
// of two: the top bits of their hash.
inline std::size_t level_bucket(Edge32 low, Edge32 high, std::size_t buckets) {
  return static_cast<std::size_t>(children_hash(low, high) >> (64 - std::countr_zero(buckets)));
}

// One reordering from start to end: the per-level lists and tables and the
// reference counts. Whatever way it ends, the store's chains are rebuilt and the
// computed table is emptied: its entries hold edges whose nodes may have been
// rewritten or released.
class Reordering {
public:
  Reordering() {
    garbage_collect();
    int deepest = -1;
    for (std::uint64_t id = FIRST_SLOT + 1; id < memory.frontier; id++) {
      const GBddNode* n = node_at(NodeId(id));
      if (n->index != POISON_INDEX && n->index != LEAF_INDEX) deepest = std::max(deepest, n->index);
    }
    extend_order(std::max(held_levels(), deepest + 1));
    levels.resize(order_size);
    refs.resize(memory.capacity);
    for (std::uint64_t id = FIRST_SLOT + 1; id < memory.frontier; id++) {
      const GBddNode* n = node_at(NodeId(id));
      if (n->index == POISON_INDEX || n->index == LEAF_INDEX) continue;
      refs[id_of(n->low)]++;
      refs[id_of(n->high)]++;
      live++;
      if (n->index >= 0 && n->index < order_size) levels[n->index].push_back(NodeId(id));
    }
    for (int l = 0; l < order_size; l++)
      for (NodeId id : levels[l])
        if (refs[id] == 0) tops.push_back(id);
    for (GBdd* p = alive_head.next; p != &alive_head; p = p->next)
      refs[id_of(p->edge)]++;
    for (std::uint32_t k = 0; k < root_count; k++)
      refs[id_of(root_stack[k])]++;
    // Every table is made before the first node leaves the store's chains: until
    // then the store is as the collection left it, whatever ends the reordering.
    tables.resize(order_size);
    for (int l = 0; l < order_size; l++)
      if (!levels[l].empty()) tables[l].resize(buckets_for(levels[l].size()));
    chained = true;
    for (int l = 0; l < order_size; l++)
      for (NodeId id : levels[l])
        insert(tables[l], id);
  }
  ~Reordering() {
    if (chained) {
      // The lists and tables go first: the store's bucket array may grow here.
      CountedVector<CountedVector<NodeId>>().swap(tables);
      CountedVector<CountedVector<NodeId>>().swap(levels);
      rechain_store();
    }
    cache_clear();
  }
  Reordering(const Reordering&) = delete;
  Reordering& operator=(const Reordering&) = delete;

  // With `independent`, the caller knows that no diagram depends on both
  // variables.
  void swap(int l, bool independent = false);
  long live_nodes() const { return live; }
  long nodes_at(int l) const { return static_cast<long>(levels[l].size()); }
  const CountedVector<NodeId>& level(int l) const { return levels[l]; }
  std::uint32_t references(NodeId id) const { return refs[id]; }
  // The nodes no node points to, when the reordering started.
  const CountedVector<NodeId>& roots() const { return tops; }
  long swaps = 0;
  const SiftProgress* progress = nullptr; // told of every swap, when set

private:
  static void insert(CountedVector<NodeId>& table, NodeId id) {
    GBddNode* n = node_at(id);
    NodeId& head = table[level_bucket(n->low, n->high, table.size())];
    n->next = head;
    head = id;
  }
  static void remove(CountedVector<NodeId>& table, NodeId id) {
    const GBddNode* n = node_at(id);
    NodeId* link = &table[level_bucket(n->low, n->high, table.size())];
    while (*link != id) {
      assert(*link != 0);
      link = &node_at(*link)->next;
    }
    *link = n->next;
  }
  // Makes the table of the level of `ids` room for `nodes` nodes, at most
  // MAX_LOAD to a bucket: a table is grown, never emptied, by a swap, so that
  // the swap's work stays with the nodes it changes.
  static constexpr std::size_t MAX_LOAD = 2;
  static void fit(CountedVector<NodeId>& table, const CountedVector<NodeId>& ids,
                  std::size_t nodes) {
    if (nodes <= MAX_LOAD * table.size()) return;
    CountedVector<NodeId> grown(buckets_for(nodes));
    table.swap(grown);
    for (NodeId id : ids)
      insert(table, id);
  }
  Edge find_or_make(CountedVector<NodeId>& table, int level, Edge high, Edge low,
                    CountedVector<NodeId>& made);
  void exchange_variables(int l);

  CountedVector<CountedVector<NodeId>> levels;
  CountedVector<CountedVector<NodeId>> tables; // by level; bucket heads
  bool chained = false;                        // the nodes are in the level tables
  CountedVector<std::uint32_t> refs;           // by slot
  CountedVector<NodeId> tops;
  // The nodes of x a swap rewrites, kept between swaps for its room.
  CountedVector<NodeId> rewritten;
  long live = 0; // internal nodes
};

// The edge of the node (level, high, low), made into the reserved room and
// listed in `made` when the level's table has none; canonical as get_node makes
// it.
inline Edge Reordering::find_or_make(CountedVector<NodeId>& table, int level, Edge high, Edge low,
                                     CountedVector<NodeId>& made) {
  if (high == low) return low;
  Edge flags = canonical_children(high, low);
  auto lo = static_cast<Edge32>(low);
  auto hi = static_cast<Edge32>(high);
  NodeId& head = table[level_bucket(lo, hi, table.size())];
  for (NodeId id = head; id != 0;) {
    const GBddNode* n = node_at(id);
    if (n->low == lo && n->high == hi) return edge_to(id) | flags;
    id = n->next;
  }
  NodeId id = make_reserved_node(level, lo, hi);
  node_at(id)->next = head;
  head = id;
  refs[id_of(low)]++;
  refs[id_of(high)]++;
  made.push_back(id);
  live++;
  return edge_to(id) | flags;
}

// Exchanges the variables at levels l and l+1. Calling x the variable at l and
// y the one at l+1: the nodes of y keep their fields and move up to level l; a
// node of x whose children do not test y moves down to l+1 as it is; any other
// node of x becomes, in its own slot, a node of y whose children are nodes of x,
// made or found at l+1. The nodes of y that no edge reaches any more go.
void Reordering::swap(int l, bool independent) {
  if (swap_hook != nullptr) swap_hook();
  if (progress != nullptr && *progress) (*progress)(swaps, live);
  if (interrupt_requested()) throw GBddAbort{GBddAbort::INTERRUPT};
  CountedVector<NodeId>& xs = levels[l];
  CountedVector<NodeId>& ys = levels[l + 1];
  if (independent) {
    // No diagram depends on both variables, so no node of x has a child at y:
    // the nodes only change levels, each keeping its place in its level's table,
    // and none is made or freed.
    for (NodeId id : xs)
      node_at(id)->index = l + 1;
    for (NodeId id : ys)
      node_at(id)->index = l;
    xs.swap(ys);
    tables[l].swap(tables[l + 1]);
    exchange_variables(l);
    return;
  }
  // Everything the swap may need, taken before it changes anything. The lists
  // and tables of x and y stay theirs: those of x become level l+1's, and those
  // of y level l's, so that each grows only past the most its variable held.
  if (!reserve_slots(2 * xs.size())) throw GBddAbort{GBddAbort::MEMORY_LIMIT};
  if (refs.size() < memory.capacity) refs.resize(memory.capacity);
  rewritten.reserve(xs.size());
  xs.reserve(2 * xs.size());
  ys.reserve(xs.size() + ys.size());
  CountedVector<NodeId>& down = tables[l];
  CountedVector<NodeId>& up = tables[l + 1];
  fit(down, xs, 2 * xs.size());
  fit(up, ys, xs.size() + ys.size());

  for (NodeId id : ys)
    node_at(id)->index = l;
  // Nodes of x that keep their children stay in the table and list of x. The
  // others leave both before any node is made, so that no lookup finds them.
  auto tests_y = [l](Edge e) { return node_of(e)->index == l; };
  rewritten.clear();
  std::size_t kept = 0;
  for (NodeId id : xs) {
    GBddNode* n = node_at(id);
    if (tests_y(n->high) || tests_y(n->low)) {
      remove(down, id);
      rewritten.push_back(id);
      continue;
    }
    n->index = l + 1;
    xs[kept++] = id;
  }
  xs.resize(kept);
  for (NodeId id : rewritten) {
    GBddNode* n = node_at(id);
    Edge high = n->high;
    Edge low = n->low;
    Edge f11 = tests_y(high) ? high_of(high) : high;
    Edge f10 = tests_y(high) ? low_of(high) : high;
    Edge f01 = tests_y(low) ? high_of(low) : low;
    Edge f00 = tests_y(low) ? low_of(low) : low;
    // The stored high edge and its own stored high edge are never complemented
    // in a boolean node, so f11 is not, and neither is the new high edge.
    Edge new_high = find_or_make(down, l + 1, f11, f01, xs);
    Edge new_low = find_or_make(down, l + 1, f10, f00, xs);
    refs[id_of(new_high)]++;
    refs[id_of(new_low)]++;
    n = node_at(id);
    n->high = static_cast<Edge32>(new_high);
    n->low = static_cast<Edge32>(new_low);
    refs[id_of(high)]--;
    refs[id_of(low)]--;
  }
  // A node of y that lost its last reference: its children are still reached
  // from the nodes made above, so nothing deeper goes with it. The others stay
  // in the table and list of y, which the rewritten nodes of x join: at least
  // one child of each is a node of x, so none is alike to a node of y.
  kept = 0;
  for (NodeId id : ys) {
    if (refs[id] != 0) {
      ys[kept++] = id;
      continue;
    }
    GBddNode* n = node_at(id);
    remove(up, id);
    refs[id_of(n->low)]--;
    refs[id_of(n->high)]--;
    assert(refs[id_of(n->low)] != 0 && refs[id_of(n->high)] != 0);
    release_slot(id);
    live--;
  }
  ys.resize(kept);
  for (NodeId id : rewritten) {
    insert(up, id);
    ys.push_back(id);
  }
  tables[l].swap(tables[l + 1]);
  xs.swap(ys);
  exchange_variables(l);
}

void Reordering::exchange_variables(int l) {
  int x = level_index[l];
  int y = level_index[l + 1];
  level_index[l] = y;
  level_index[l + 1] = x;
  index_level[y] = l;
  index_level[x] = l + 1;
  swaps++;
  total_swaps++;
}

// Which variables interact: two do when some diagram depends on both. Only
// then can moving one past the other change the number of nodes, which bounds
// how much a move can still gain. Variables are named by index, which a swap
// does not change. Without the matrix (a store of very many variables) every
// pair counts as interacting, and the bounds stop nothing.
class Interaction {
public:
  explicit Interaction(const CountedVector<NodeId>& roots);
  bool operator()(int u, int v) const {
    return words == 0 || (bits[std::size_t(u) * words + std::size_t(v) / 64] >> (v % 64) & 1) != 0;
  }

private:
  static constexpr int MAX_VARIABLES = 8192;
  std::size_t words = 0; // per row
  CountedVector<std::uint64_t> bits;
};

// Each root (a node no other node points to) is walked for its support; every
// two variables of one support interact. A diagram below a root has a support
// within the root's, so the roots suffice.
Interaction::Interaction(const CountedVector<NodeId>& roots) {
  if (order_size > MAX_VARIABLES) return;
  words = (std::size_t(order_size) + 63) / 64;
  bits.assign(words * std::size_t(order_size), 0);
  CountedVector<std::uint32_t> seen(memory.frontier, 0);
  CountedVector<std::uint64_t> support(words);
  CountedVector<int> vars;
  CountedVector<NodeId> stack;
  std::uint32_t walk = 0;
  for (NodeId root : roots) {
    walk++;
    std::fill(support.begin(), support.end(), 0);
    vars.clear();
    stack.push_back(root);
    seen[root] = walk;
    while (!stack.empty()) {
      const GBddNode* n = node_at(stack.back());
      stack.pop_back();
      int v = index_at(n->index);
      if ((support[v / 64] >> (v % 64) & 1) == 0) {
        support[v / 64] |= std::uint64_t(1) << (v % 64);
        vars.push_back(v);
      }
      for (Edge32 child : {n->high, n->low}) {
        NodeId c = id_of(child);
        if (seen[c] == walk || node_at(c)->index == LEAF_INDEX) continue;
        seen[c] = walk;
        stack.push_back(c);
      }
    }
    for (int v : vars)
      for (std::size_t w = 0; w < words; w++)
        bits[std::size_t(v) * words + w] |= support[w];
  }
}

// Sifting of groups. Two adjacent variables are symmetric when exchanging them
// leaves every diagram as it is; such a pair moves on as one group, which plain
// sifting of single variables cannot find: alone, either of the two is best
// beside the other. A group is a run of levels whose variables share one group
// number; a move exchanges a group with the whole group next to it, so groups
// stay runs. Every move is logged, so that the group can go back to the best
// place seen by undoing moves.
class GroupSifter {
public:
  GroupSifter(Reordering& r, const Interaction& interacts, int bottom, long max_swaps,
              double max_growth)
      : r(r), interacts(interacts), bottom(bottom), max_swaps(max_swaps),
        max_growth(max_growth), group(order_size) {
    for (int v = 0; v < order_size; v++)
      group[v] = v;
  }
  // Sifts the group of the variable of index v, unless this pass moved it already.
  void sift(int v);
  void new_pass() { sifted.clear(); }
  // Sifts the variables at levels first and first + 1, when neither is in a
  // group, as one block with at most `growth` for max_growth, and parts them
  // again wherever they end.
  void sift_pair(int first, double growth);

private:
  // An exchange moved the block of `upper` levels at `first` below the block of
  // `lower` levels under it. A merge took the `upper` levels at `first` into the
  // moving group; `lower` is the group number they had.
  struct Event {
    bool merge;
    int first;
    int upper;
    int lower;
    long nodes; // live nodes after it
  };
  int group_top(int level) const {
    int g = group[index_at(level)];
    while (level > 0 && group[index_at(level - 1)] == g)
      level--;
    return level;
  }
  int group_size(int top) const {
    int g = group[index_at(top)];
    int l = top;
    while (l + 1 < order_size && group[index_at(l + 1)] == g)
      l++;
    return l - top + 1;
  }
  // Moves the group of `upper` levels at `top` below the `lower` levels under it.
  void exchange(int top, int upper, int lower) {
    for (int i = upper - 1; i >= 0; i--)
      for (int k = 0; k < lower; k++)
        r.swap(top + i + k, !interacts(index_at(top + i + k), index_at(top + i + k + 1)));
  }
  bool symmetric(int x) const;
  // Takes the `count` levels at `first`, beside the moving group, into it (group
  // number g), logged.
  void merge(int first, int count, int g) {
    log.push_back({true, first, count, group[index_at(first)], r.live_nodes()});
    for (int l = first; l < first + count; l++)
      group[index_at(l)] = g;
    size += count;
  }
  long interacting_nodes(int g, int from, int to) const;
  bool move_down();
  bool move_up();
  void undo_to(std::size_t events);
  void move_to_best();

  Reordering& r;
  const Interaction& interacts;
  int bottom;
  long max_swaps;
  double max_growth;
  CountedVector<int> group; // by index
  std::unordered_set<int> sifted;
  CountedVector<Event> log;
  int top = 0;  // the moving group's top level and size
  int size = 0;
  long limit = 0; // the fewest nodes seen in the current direction
  bool merging = true; // the moving group takes in symmetric neighbours
};

// Whether the variables at levels x and x+1 are symmetric: every node of x has
// a child at x+1, the nodes of x+1 are reached from x only, and every node's
// middle cofactors agree (f10 == f01), or its outer ones do (f11 == f00) for all.
// The variables' own nodes (x, or y, alone) are left out: a session holds them
// for its names, and they stay one node each in any order.
bool GroupSifter::symmetric(int x) const {
  if (r.nodes_at(x) == 0 || !interacts(index_at(x), index_at(x + 1))) return false;
  auto at_y = [x](Edge e) { return node_of(e)->index == x + 1; };
  auto variable = [](const GBddNode* n) { return n->high == TRUE_EDGE && n->low == FALSE_EDGE; };
  bool plain = true;
  bool crossed = true;
  long arcs = 0;
  for (NodeId id : r.level(x)) {
    if (variable(node_at(id))) continue;
    Edge f = edge_to(id);
    Edge f1 = high_of(f);
    Edge f0 = low_of(f);
    if (!at_y(f1) && !at_y(f0)) return false;
    arcs += (at_y(f1) && !variable(node_of(f1))) + (at_y(f0) && !variable(node_of(f0)));
    Edge f11 = at_y(f1) ? high_of(f1) : f1;
    Edge f10 = at_y(f1) ? low_of(f1) : f1;
    Edge f01 = at_y(f0) ? high_of(f0) : f0;
    Edge f00 = at_y(f0) ? low_of(f0) : f0;
    plain = plain && f10 == f01;
    crossed = crossed && f11 == f00;
    if (!plain && !crossed) return false;
  }
  long refs = 0;
  for (NodeId id : r.level(x + 1))
    if (!variable(node_at(id))) refs += r.references(id);
  return arcs == refs;
}

// The nodes at levels from..to-1 whose variables interact with the group of
// number g (at levels top..top+size-1).
long GroupSifter::interacting_nodes(int g, int from, int to) const {
  long nodes = 0;
  for (int l = from; l < to; l++) {
    int u = index_at(l);
    for (int m = top; m < top + size; m++)
      if (group[index_at(m)] == g && interacts(index_at(m), u)) {
        nodes += r.nodes_at(l);
        break;
      }
  }
  return nodes;
}

// Moves the group down, one group at a time, merging with a symmetric neighbour
// on the way. It stops once the nodes pass max_growth times the fewest seen
// going down, or once even the interacting nodes below vanishing could not bring
// them under that fewest. False when the swap budget ran out.
bool GroupSifter::move_down() {
  int g = group[index_at(top)];
  long below = interacting_nodes(g, top + size, bottom);
  limit = r.live_nodes();
  while (top + size < bottom && r.live_nodes() - below < limit) {
    if (r.swaps >= max_swaps) return false;
    int next = top + size;
    int next_size = group_size(next);
    if (merging && symmetric(next - 1)) {
      merge(next, next_size, g);
      below = interacting_nodes(g, top + size, bottom);
      continue;
    }
    below -= interacting_nodes(g, next, next + next_size);
    exchange(top, size, next_size);
    log.push_back({false, top, size, next_size, r.live_nodes()});
    top += next_size;
    if (double(r.live_nodes()) > max_growth * double(limit)) break;
    limit = std::min(limit, r.live_nodes());
  }
  return true;
}

// The same upwards. What cannot vanish bounds the nodes from below: those of the
// group itself, those of the top level, and those of the levels that do not
// interact with the group.
bool GroupSifter::move_up() {
  int g = group[index_at(top)];
  auto lower_bound = [&] {
    long nodes = r.live_nodes() - interacting_nodes(g, 1, top);
    for (int l = top; l < top + size; l++)
      nodes -= r.nodes_at(l);
    return nodes;
  };
  long least = lower_bound();
  limit = r.live_nodes();
  while (top > 0 && least <= limit) {
    if (r.swaps >= max_swaps) return false;
    int prev = group_top(top - 1);
    int prev_size = top - prev;
    if (merging && symmetric(top - 1)) {
      merge(prev, prev_size, g);
      top = prev;
      least = lower_bound();
      continue;
    }
    least += interacting_nodes(g, std::max(prev, 1), top);
    exchange(prev, prev_size, size);
    log.push_back({false, prev, prev_size, size, r.live_nodes()});
    top = prev;
    if (double(r.live_nodes()) > max_growth * double(limit)) break;
    limit = std::min(limit, r.live_nodes());
  }
  return true;
}

// Undoes the logged events past the first `events`, the latest first.
void GroupSifter::undo_to(std::size_t events) {
  while (log.size() > events) {
    Event e = log.back();
    log.pop_back();
    if (e.merge) {
      // The merged levels go back to their own group; the moving group keeps
      // the rest, above them or below them.
      for (int l = e.first; l < e.first + e.upper; l++)
        group[index_at(l)] = e.lower;
      size -= e.upper;
      if (e.first == top) top += e.upper;
    } else {
      // Exchanged back: the block now on top goes below the other again.
      bool moved_down = top != e.first;
      exchange(e.first, e.lower, e.upper);
      top = moved_down ? e.first : e.first + e.upper;
    }
  }
}

void GroupSifter::sift(int v) {
  int g = group[v];
  if (!sifted.insert(g).second) return;
  top = group_top(index_level[v]);
  size = group_size(top);
  move_to_best();
}

// The pair is a group only while it moves, and takes in no neighbour: a merge
// would outlast the pair and leave its second variable inside a run of the
// first's group.
void GroupSifter::sift_pair(int first, double growth) {
  if (group_top(first) != first || group_size(first) != 1 || group_size(first + 1) != 1) return;
  int y = index_at(first + 1);
  int own = group[y];
  group[y] = group[index_at(first)];
  top = first;
  size = 2;
  merging = false;
  double single_growth = max_growth;
  max_growth = std::min(growth, max_growth);
  move_to_best();
  max_growth = single_growth;
  merging = true;
  group[y] = own;
}

// Moves the group of `size` levels at `top` down and up, and back to where the
// nodes were fewest.
void GroupSifter::move_to_best() {
  log.clear();
  long start = r.live_nodes();
  // The nearer end first: the way back from it is the shorter.
  bool budget = true;
  if (top > bottom - (top + size)) {
    budget = move_down() && move_up();
  } else {
    budget = move_up() && move_down();
  }
  (void)budget;
  // The latest of the fewest wins a tie: after a merge the group stays whole.
  std::size_t best = 0;
  long fewest = start;
  for (std::size_t k = 0; k < log.size(); k++)
    if (log[k].nodes <= fewest) {
      fewest = log[k].nodes;
      best = k + 1;
    }
  undo_to(best);
}

constexpr double PAIR_GROWTH = 1.1;

// Moves the variables of `order`, indices, to the top levels in that order.
void move_to_order(Reordering& r, const std::vector<int>& order) {
  for (int p = 0; p < static_cast<int>(order.size()); p++)
    for (int cur = index_level[order[p]]; cur > p; cur--)
      r.swap(cur - 1);
}

SiftResult run_sift(long max_swaps, double max_growth, bool converge,
                    const SiftProgress& progress) {
  Reordering r;
  r.progress = &progress;
  SiftResult result{r.live_nodes(), r.live_nodes(), 0};
  std::vector<int> start_order(level_index, level_index + order_size);
  Interaction interacts(r.roots());
  int bottom = 0; // one past the deepest level with nodes
  for (int l = 0; l < order_size; l++)
    if (r.nodes_at(l) != 0) bottom = l + 1;
  GroupSifter sifter(r, interacts, bottom, max_swaps, max_growth);
  for (;;) {
    long pass_start = r.live_nodes();
    std::vector<std::pair<long, int>> order; // (nodes, index), the most nodes first
    for (int l = 0; l < bottom; l++)
      if (r.nodes_at(l) != 0) order.push_back({-r.nodes_at(l), level_index[l]});
    std::sort(order.begin(), order.end());
    sifter.new_pass();
    for (auto [nodes, v] : order) {
      if (r.swaps >= max_swaps) break;
      sifter.sift(v);
    }
    // A pass that gained less than a hundredth is not repeated: on the netlists
    // measured, the passes after it gain a few tenths of a percent together at
    // the cost of as many passes again.
    long gain = pass_start - r.live_nodes();
    if (!converge || gain < std::max(1L, pass_start / 100) || r.swaps >= max_swaps) break;
  }
  // A converged sifting ends with one pass over the pairs of neighbours, from the
  // top down: two variables that each only lose by moving alone may gain by
  // moving together (c499 from 29 561 nodes to 26 681, c7552 from 11 471 to
  // 10 732). Its moves stop at a growth of a tenth, which finds the same orders
  // as a fifth on the netlists measured, in three fifths of the time.
  if (converge)
    for (int l = 0; l + 1 < bottom && r.swaps < max_swaps; l++)
      sifter.sift_pair(l, PAIR_GROWTH);
  // Every move ends where its nodes were fewest, its start included, so the
  // sifting cannot end larger than it began; should it ever, the start order
  // comes back, so that no reordering leaves the diagrams larger.
  if (r.live_nodes() > result.nodes_before) move_to_order(r, start_order);
  result.nodes_after = r.live_nodes();
  result.swaps = r.swaps;
  return result;
}

} // namespace

void reorder_now() {
  reorder_step *= 2;
  reorder_at = memory.allocation_count + reorder_step; // also when the sifting stops early
  auto_reorders++;
  sift();
  reorder_at = memory.allocation_count + reorder_step;
}

void set_auto_reorder(bool on, long first_threshold) {
  reorder_step = std::max(1L, first_threshold);
  reorder_at = on ? memory.allocation_count + reorder_step : LONG_MAX;
}

bool auto_reorder() {
  return reorder_at != LONG_MAX;
}

long auto_reorder_count() {
  return auto_reorders;
}

int level_of_index(int i) {
  return level_of(i);
}

int index_of_level(int level) {
  return index_at(level);
}

int level_count() {
  return held_levels();
}

long swap_count() {
  return total_swaps;
}

void swap_levels(int l) {
  if (l < 0 || l + 1 >= held_levels()) {
    internal_error("GBdd swap_levels:: no levels %d and %d", l, l + 1);
    return;
  }
  Reordering r;
  r.swap(l);
}

bool set_order(const std::vector<int>& order) {
  std::unordered_set<int> seen;
  for (int i : order) {
    if (i < 0 || i >= MAX_ORDER_SIZE || !seen.insert(i).second) {
      internal_error("GBdd set_order:: index %d is out of range or repeated", i);
      return false;
    }
  }
  for (int i : order)
    note_index(i);
  Reordering r;
  move_to_order(r, order);
  return true;
}

SiftResult sift(long max_swaps, double max_growth, bool converge, const SiftProgress& progress) {
  return run_sift(max_swaps, max_growth, converge, progress);
}

SiftResult sift_converge(long max_swaps, const SiftProgress& progress) {
  return run_sift(max_swaps, 1.2, true, progress);
}

} // namespace gbdd
