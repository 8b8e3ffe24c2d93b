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
// function. It never stops halfway: the slots and list room it may need are
// reserved before it touches a node, and an interrupt or the memory limit is
// honoured only between two swaps.

#include "gbdd/gbdd.h"
#include "gbdd/gbdd_internal.h"

#include <algorithm>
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

// One reordering from start to end: the per-level lists and the reference
// counts. Whatever way it ends, the computed table is emptied: its entries hold
// edges whose nodes may have been rewritten or released.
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
    for (GBdd* p = alive_head.next; p != &alive_head; p = p->next)
      refs[id_of(p->edge)]++;
    for (std::uint32_t k = 0; k < root_count; k++)
      refs[id_of(root_stack[k])]++;
  }
  ~Reordering() { cache_clear(); }
  Reordering(const Reordering&) = delete;
  Reordering& operator=(const Reordering&) = delete;

  void swap(int l);
  long live_nodes() const { return live; }
  long nodes_at(int l) const { return static_cast<long>(levels[l].size()); }
  long swaps = 0;

private:
  Edge find_or_make(int level, Edge high, Edge low, CountedVector<NodeId>& made);

  CountedVector<CountedVector<NodeId>> levels;
  CountedVector<std::uint32_t> refs; // by slot
  long live = 0;                     // internal nodes
};

// The edge of the node (level, high, low), made into the reserved room and
// listed in `made` when the table has none; canonical as get_node makes it.
Edge Reordering::find_or_make(int level, Edge high, Edge low, CountedVector<NodeId>& made) {
  if (high == low) return low;
  Edge flags = canonical_children(high, low);
  auto lo = static_cast<Edge32>(low);
  auto hi = static_cast<Edge32>(high);
  for (NodeId id = memory.buckets[node_bucket(level, lo, hi)]; id != 0;) {
    const GBddNode* n = node_at(id);
    if (n->index == level && n->low == lo && n->high == hi) return edge_to(id) | flags;
    id = n->next;
  }
  NodeId id = make_reserved_node(level, lo, hi);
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
void Reordering::swap(int l) {
  if (swap_hook != nullptr) swap_hook();
  if (interrupt_requested()) throw GBddAbort{GBddAbort::INTERRUPT};
  CountedVector<NodeId>& xs = levels[l];
  CountedVector<NodeId>& ys = levels[l + 1];
  // Everything the swap may need, taken before it changes anything.
  if (!reserve_slots(2 * xs.size())) throw GBddAbort{GBddAbort::MEMORY_LIMIT};
  if (refs.size() < memory.capacity) refs.resize(memory.capacity);
  CountedVector<NodeId> upper;
  CountedVector<NodeId> lower;
  upper.reserve(xs.size() + ys.size());
  lower.reserve(2 * xs.size());

  for (NodeId id : xs)
    unlink_node(id);
  for (NodeId id : ys) {
    unlink_node(id);
    node_at(id)->index = l;
    link_node(id);
  }
  // Nodes of x that keep their children go first, so that the nodes made below
  // find them in the table.
  auto tests_y = [l](Edge e) { return node_of(e)->index == l; };
  for (NodeId id : xs) {
    GBddNode* n = node_at(id);
    if (tests_y(n->high) || tests_y(n->low)) continue;
    n->index = l + 1;
    link_node(id);
    lower.push_back(id);
  }
  for (NodeId id : xs) {
    GBddNode* n = node_at(id);
    if (n->index != l) continue; // moved down above
    Edge high = n->high;
    Edge low = n->low;
    Edge f11 = tests_y(high) ? high_of(high) : high;
    Edge f10 = tests_y(high) ? low_of(high) : high;
    Edge f01 = tests_y(low) ? high_of(low) : low;
    Edge f00 = tests_y(low) ? low_of(low) : low;
    // The stored high edge and its own stored high edge are never complemented
    // in a boolean node, so f11 is not, and neither is the new high edge.
    Edge new_high = find_or_make(l + 1, f11, f01, lower);
    Edge new_low = find_or_make(l + 1, f10, f00, lower);
    refs[id_of(new_high)]++;
    refs[id_of(new_low)]++;
    n = node_at(id);
    n->high = static_cast<Edge32>(new_high);
    n->low = static_cast<Edge32>(new_low);
    link_node(id);
    upper.push_back(id);
    refs[id_of(high)]--;
    refs[id_of(low)]--;
  }
  // A node of y that lost its last reference: its children are still reached
  // from the nodes made above, so nothing deeper goes with it.
  for (NodeId id : ys) {
    if (refs[id] != 0) {
      upper.push_back(id);
      continue;
    }
    GBddNode* n = node_at(id);
    unlink_node(id);
    refs[id_of(n->low)]--;
    refs[id_of(n->high)]--;
    assert(refs[id_of(n->low)] != 0 && refs[id_of(n->high)] != 0);
    release_slot(id);
    live--;
  }
  xs.swap(upper);
  ys.swap(lower);

  int x = level_index[l];
  int y = level_index[l + 1];
  level_index[l] = y;
  level_index[l + 1] = x;
  index_level[y] = l;
  index_level[x] = l + 1;
  swaps++;
  total_swaps++;
}

// Moves the variable at level `from` through the levels and leaves it where the
// live nodes were fewest. Only `bottom` levels are visited: below the deepest
// node a move changes nothing.
void sift_variable(Reordering& r, int from, int bottom, long max_swaps, double max_growth) {
  int pos = from;
  long best = r.live_nodes();
  int best_pos = pos;
  auto step = [&](int to) {
    r.swap(std::min(pos, to));
    pos = to;
    if (r.live_nodes() < best) {
      best = r.live_nodes();
      best_pos = pos;
    }
    return double(r.live_nodes()) <= max_growth * double(best) && r.swaps < max_swaps;
  };
  auto go_down = [&] {
    while (pos + 1 < bottom && step(pos + 1)) {
    }
  };
  auto go_up = [&] {
    while (pos > 0 && step(pos - 1)) {
    }
  };
  // The nearer end first: the way back from it is the shorter.
  if (pos - 0 > bottom - 1 - pos) {
    go_down();
    if (r.swaps < max_swaps) go_up();
  } else {
    go_up();
    if (r.swaps < max_swaps) go_down();
  }
  while (pos < best_pos)
    step(pos + 1);
  while (pos > best_pos)
    step(pos - 1);
}

SiftResult run_sift(long max_swaps, double max_growth, bool converge) {
  Reordering r;
  SiftResult result{r.live_nodes(), r.live_nodes(), 0};
  for (;;) {
    long pass_start = r.live_nodes();
    int bottom = 0;                          // one past the deepest level with nodes
    std::vector<std::pair<long, int>> order; // (nodes, index), the most nodes first
    for (int l = 0; l < order_size; l++) {
      if (r.nodes_at(l) == 0) continue;
      bottom = l + 1;
      order.push_back({-r.nodes_at(l), level_index[l]});
    }
    std::sort(order.begin(), order.end());
    for (auto [nodes, v] : order) {
      if (r.swaps >= max_swaps) break;
      sift_variable(r, index_level[v], bottom, max_swaps, max_growth);
    }
    if (!converge || r.live_nodes() >= pass_start || r.swaps >= max_swaps) break;
  }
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
  for (int p = 0; p < static_cast<int>(order.size()); p++)
    for (int cur = index_level[order[p]]; cur > p; cur--)
      r.swap(cur - 1);
  return true;
}

SiftResult sift(long max_swaps, double max_growth, bool converge) {
  return run_sift(max_swaps, max_growth, converge);
}

SiftResult sift_converge(long max_swaps) {
  return run_sift(max_swaps, 1.2, true);
}

} // namespace gbdd
