// Quantification over a cube of variables, over one variable, and over every
// variable from an index down; the existential forms are the complements of the
// universal ones on the complement.
//
// Each core is memoised under its own operation code and what it quantifies over
// (the index, or the part of the set from the operand's top down), so shared
// sub-diagrams are quantified once, not once per path, and calls over the same
// variables share their entries. The edge operands are parts of rooted operands;
// partial results are held in Roots.

#include "gbdd/gbdd.h"
#include "gbdd/gbdd_internal.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace gbdd {

namespace {

// f with the variables of the set quantified universally. The set is the chain
// of high cofactors from cube down to a leaf, whichever leaf ends it; a
// constant set is empty. The result for f depends only on the variables of the
// set at or below f's top, and these are the chain from the cube once it is past
// the variables above f: that cube keys the memo. May collect.
Edge rec_forall(Edge cube, Edge f) {
  int j = top_index(f);
  while (top_index(cube) < j)
    cube = high_of(cube);
  if (is_leaf_edge(cube)) return f;
  if (Edge hit = cache_get(f, cube, OP_FORALL)) return hit;

  bool kept = j < top_index(cube); // f's top variable is not in the set
  Edge rest = kept ? cube : high_of(cube);
  Root low(rec_forall(rest, low_of(f)));
  Root high(rec_forall(rest, high_of(f)));
  Edge r = kept ? get_node(j, high.edge, low.edge) : rec_and(high.edge, low.edge);
  cache_put(f, cube, OP_FORALL, r);
  return r;
}

// f with the variable at level i quantified universally, memoised under i. May
// collect.
Edge rec_forall_var(int i, Edge f) {
  int k = top_index(f);
  if (i < k) return f;
  if (i == k) return rec_and(high_of(f), low_of(f));
  auto key = static_cast<std::uint32_t>(i);
  if (Edge hit = cache_get(f, key, OP_FORALL_VAR)) return hit;
  Root low(rec_forall_var(i, low_of(f)));
  Root high(rec_forall_var(i, high_of(f)));
  Edge r = get_node(k, high.edge, low.edge);
  cache_put(f, key, OP_FORALL_VAR, r);
  return r;
}

// f with every variable of level >= i quantified universally: below the bound a
// reduced function holds for all assignments only when it is true. Memoised
// under i. May collect.
Edge rec_forall_x2max(int i, Edge f) {
  int k = top_index(f);
  if (k >= i) return f == TRUE_EDGE ? TRUE_EDGE : FALSE_EDGE;
  auto key = static_cast<std::uint32_t>(i);
  if (Edge hit = cache_get(f, key, OP_FORALL_X2MAX)) return hit;
  Root low(rec_forall_x2max(i, low_of(f)));
  Root high(rec_forall_x2max(i, high_of(f)));
  Edge r = get_node(k, high.edge, low.edge);
  cache_put(f, key, OP_FORALL_X2MAX, r);
  return r;
}

// The variables a set names, as the chain of high cofactors that rec_forall
// walks. A set is read in index order: the variable of its support with the
// smallest index, then the set's positive cofactor on it, until a constant. So
// the set is a property of the function, whatever the order: a conjunction of
// variables names its support, and `a + b` names a alone (a = 1 makes it
// true), also once b has moved above a. While the order keeps the support's
// variables in index order, this is the diagram's own high chain, returned as
// it is. May collect.
GBdd set_chain(const GBdd& vars) {
  if (!vars.is_boolean()) return vars;
  // A conjunction of variables, the usual set, names its support in every
  // order: told from its chain alone, without a walk that makes nodes.
  Edge e = vars.edge;
  while (!is_leaf_edge(e) && low_of(e) == FALSE_EDGE)
    e = high_of(e);
  if (e == TRUE_EDGE) return vars;
  std::vector<int> indices; // of the support, from the top level down
  for (e = support(vars).edge; !is_leaf_edge(e); e = low_of(e))
    indices.push_back(index_at(top_index(e)));
  if (std::is_sorted(indices.begin(), indices.end())) return vars;
  std::vector<int> named;
  GBdd rest = vars;
  while (!rest.is_leaf()) {
    int first = INT_MAX;
    for (Edge e = support(rest).edge; !is_leaf_edge(e); e = low_of(e))
      first = std::min(first, index_at(top_index(e)));
    named.push_back(first);
    rest = high_cofactor(rest, first);
  }
  GBdd cube = GBdd::TRUE_();
  for (int i : named)
    cube = and_(cube, GBdd::variable(i));
  return cube;
}

} // namespace

// A null set quantifies nothing.
GBdd forall(const GBdd& vars, const GBdd& f) {
  if (!f.is_boolean()) {
    internal_error("GBdd forall:: 2d operand must be purely boolean gbdd");
    return GBdd::NULL_();
  }
  if (vars.edge == 0) return f;
  GBdd chain = set_chain(vars);
  return reorderable([&] { return GBdd(rec_forall(chain.edge, f.edge)); });
}

GBdd exist(const GBdd& vars, const GBdd& f) {
  if (!f.is_boolean()) {
    internal_error("GBdd exist:: 2d operand must be purely boolean gbdd");
    return GBdd::NULL_();
  }
  if (vars.edge == 0) return f;
  GBdd chain = set_chain(vars);
  return reorderable([&] { return GBdd(negate(rec_forall(chain.edge, negate(f.edge)))); });
}

GBdd forall(int i, const GBdd& f) {
  if (!f.is_boolean()) {
    internal_error("GBdd forall:: 2d operand must be purely boolean gbdd");
    return GBdd::NULL_();
  }
  return reorderable([&] { return GBdd(rec_forall_var(level_of(i), f.edge)); });
}

GBdd exist(int i, const GBdd& f) {
  if (!f.is_boolean()) {
    internal_error("GBdd exist:: 2d operand must be purely boolean gbdd");
    return GBdd::NULL_();
  }
  return reorderable([&] { return GBdd(negate(rec_forall_var(level_of(i), negate(f.edge)))); });
}

GBdd forall_x2max(int i, const GBdd& f) {
  if (!f.is_boolean()) {
    internal_error("GBdd forall_x2max:: 2d operand must be purely boolean gbdd");
    return GBdd::NULL_();
  }
  return reorderable([&] { return GBdd(rec_forall_x2max(i, f.edge)); });
}

GBdd exist_x2max(int i, const GBdd& f) {
  if (!f.is_boolean()) {
    internal_error("GBdd exist_x2max:: 2d operand must be purely boolean gbdd");
    return GBdd::NULL_();
  }
  return reorderable([&] { return GBdd(negate(rec_forall_x2max(i, negate(f.edge)))); });
}

} // namespace gbdd
