// Renaming variables through a callback, and shifting all variable indices.
//
// The results are rebuilt with ite_var, so a mapping need not keep the order
// nor be one-to-one. The edge operands of the cores are parts of the rooted
// operand; partial results are held in Roots.

#include "gbdd/gbdd.h"
#include "gbdd/gbdd_internal.h"

namespace gbdd {

namespace {

// One call of rename: the mapping, and a stamp drawn for the call that keys its
// memo entries. The mapping is a plain function that may read state of its own,
// which can change between two calls through the same function: neither the
// function nor its address can key the memo, so no entry answers for another call.
struct Renaming {
  RenameFn map;
  std::uint32_t key;
};

// Memoises r for f, and its complement for the complement of a purely boolean
// f, so that a node reached through either polarity is renamed once.
void memo_put_both(Edge f, std::uint32_t key, OpCode op, Edge r) {
  cache_put(f, key, op, r);
  if (is_boolean_edge(f)) cache_put(negate(f), key, op, negate(r));
}

// f with each x_i replaced by x_m(i), m the call's mapping, or 0 once the mapping
// gives a negative index (reported once). May collect.
Edge rec_rename(Edge f, const Renaming& call) {
  if (is_leaf_edge(f)) return f;
  if (Edge hit = cache_get(f, call.key, OP_RENAME)) return hit;
  int j = call.map(index_at(top_index(f)));
  if (j < 0) {
    internal_error("GBdd::rec_rename : the rename produces negative index");
    return 0;
  }
  Root low(rec_rename(low_of(f), call));
  if (low.edge == 0) return 0;
  Root high(rec_rename(high_of(f), call));
  if (high.edge == 0) return 0;
  note_index(j);
  Edge r = rec_ite_var(level_of(j), high.edge, low.edge);
  memo_put_both(f, call.key, OP_RENAME, r);
  return r;
}

// f with each x_i replaced by x_(i+d), or 0 once an index would turn negative
// (reported once). Memoised under d itself: the result depends on nothing else.
// May collect.
Edge rec_shift(Edge f, int d) {
  if (is_leaf_edge(f)) return f;
  auto key = static_cast<std::uint32_t>(d);
  if (Edge hit = cache_get(f, key, OP_SHIFT)) return hit;
  long j = long(index_at(top_index(f))) + d;
  if (j < 0) {
    internal_error("GBdd::rec_shift : the shift produces negative index");
    return 0;
  }
  Root low(rec_shift(low_of(f), d));
  if (low.edge == 0) return 0;
  Root high(rec_shift(high_of(f), d));
  if (high.edge == 0) return 0;
  note_index(static_cast<int>(j));
  Edge r = rec_ite_var(level_of(static_cast<int>(j)), high.edge, low.edge);
  memo_put_both(f, key, OP_SHIFT, r);
  return r;
}

} // namespace

GBdd rename(const GBdd& f, RenameFn m) {
  if (f.edge == 0) return GBdd::NULL_();
  return reorderable([&] { return GBdd(rec_rename(f.edge, Renaming{m, new_stamp()})); });
}

GBdd shift(const GBdd& f, int d) {
  if (f.edge == 0) return GBdd::NULL_();
  return reorderable([&] { return GBdd(rec_shift(f.edge, d)); });
}

} // namespace gbdd
