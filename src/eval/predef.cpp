/*
 * Each handler receives its operands as an array and adapts them to one diagram operation. Invalid
 * operands get a message and the null function instead of a result. predef_table pairs each
 * language name with its handler and arity, and upcons solves its equation by a memoised recursion
 * on pairs of cofactors.
 */
#include "eval/predef.h"

#include "names/messages.h"

#include <cstdio>
#include <map>
#include <utility>

using gbdd::constrain;
using gbdd::constrain_td;
using gbdd::Edge;
using gbdd::GBdd;
using gbdd::index_of_level;
using gbdd::ite;
using gbdd::LEAF_INDEX;
using gbdd::restrict;
using gbdd::support;
using gbdd::test_and;
using gbdd::test_impl;

namespace {

const GBdd& truth(bool b) {
  return b ? GBdd::TRUE_() : GBdd::FALSE_();
}

GBdd ite_handler(int, const GBdd* op) {
  return ite(op[0], op[1], op[2]);
}
GBdd compare_handler(int, const GBdd* op) {
  // The result is a constant, not a pointwise equivalence: true only when the two operand diagrams
  // compare equal.
  return truth(op[0] == op[1]);
}
GBdd implies_handler(int, const GBdd* op) {
  // Turns the inclusion test into the constant true or false.
  return truth(test_impl(op[0], op[1]) != 0);
}
GBdd cuts_handler(int, const GBdd* op) {
  return truth(test_and(op[0], op[1]) != 0);
}

GBdd restrict_handler(int, const GBdd* op) {
  // A false second operand is refused before restrict is called, giving a message and the null
  // function.
  if (op[1] == GBdd::FALSE_()) {
    msg_calc_error("can't restrict by false() function\n");
    return GBdd::NULL_();
  }
  return restrict(op[0], op[1]);
}

GBdd constrain_handler(int, const GBdd* op) {
  if (op[1] == GBdd::FALSE_()) {
    msg_calc_error("can't constrain by false() function\n");
    return GBdd::NULL_();
  }
  return constrain(op[0], op[1]);
}

GBdd constrain_td_handler(int, const GBdd* op) {
  if (op[1] == GBdd::FALSE_()) {
    msg_calc_error("can't constrain by false() function\n");
    return GBdd::NULL_();
  }
  return constrain_td(op[0], op[1]);
}

GBdd upcons_handler(int, const GBdd* op) {
  return upcons(op[0], op[1]);
}
GBdd supp_handler(int, const GBdd* op) {
  return support(op[0]);
}

GBdd root_handler(int count, const GBdd* op) {
  if (count == 0) {
    msg_calc_error("at least 1 operand is expected for 'root'\n");
    return GBdd::NULL_();
  }
  // A smaller top level is higher in the order, so the minimum wins. For operands with top levels
  // 3 and 1, m ends at 1. Constant operands leave m at LEAF_INDEX.
  int m = LEAF_INDEX; // the highest level among the operands' tops
  for (int i = 0; i < count; i++)
    if (op[i].top_level() < m) m = op[i].top_level();
  // When every operand is a constant there is no variable to return.
  if (m == LEAF_INDEX) return GBdd::NULL_();
  return GBdd::variable(index_of_level(m));
}

// A constant has no top variable, hence no Shannon cofactors.
GBdd high_handler(int, const GBdd* op) {
  return op[0].is_leaf() ? GBdd::NULL_() : op[0].high();
}
GBdd low_handler(int, const GBdd* op) {
  return op[0].is_leaf() ? GBdd::NULL_() : op[0].low();
}

// upcons is defined by a recursion on pairs of sub-functions; the memo keeps
// the cost linear in the pairs visited instead of the paths.
using UpconsMemo = std::map<std::pair<Edge, Edge>, GBdd>;

GBdd rec_upcons(const GBdd& f, const GBdd& g, UpconsMemo& memo) {
  // A null operand gives null. When f is constant, g must equal it for a solution. When g is
  // constant, the answer is f or its complement.
  if (f == GBdd::NULL_() || g == GBdd::NULL_()) return GBdd::NULL_();
  if (f == GBdd::TRUE_()) return g == GBdd::TRUE_() ? GBdd::TRUE_() : GBdd::NULL_();
  if (f == GBdd::FALSE_()) return g == GBdd::FALSE_() ? GBdd::TRUE_() : GBdd::NULL_();
  if (g == GBdd::TRUE_()) return f;
  if (g == GBdd::FALSE_()) return !f;

  auto key = std::make_pair(f.edge, g.edge);
  if (auto hit = memo.find(key); hit != memo.end()) return hit->second;

  // Only the operands whose top is at v are split. With f topped at 2 and g at 4, v is 2 and g
  // serves as both of its own cofactors.
  int v = std::min(f.top_level(), g.top_level()); // the split is at the top level
  GBdd f1 = f.top_level() == v ? f.high() : f;
  GBdd f0 = f.top_level() == v ? f.low() : f;
  GBdd g1 = g.top_level() == v ? g.high() : g;
  GBdd g0 = g.top_level() == v ? g.low() : g;
  GBdd h = rec_upcons(f1, g1, memo);
  GBdd l = rec_upcons(f0, g0, memo);
  // When either pair of cofactors has no solution, the pair as a whole has none.
  GBdd r = (h == GBdd::NULL_() || l == GBdd::NULL_())
               ? GBdd::NULL_()
               : ite(GBdd::variable(index_of_level(v)), h, l);
  // Failures are memoised as null too, so a pair reached again is not re-explored.
  memo.emplace(key, r);
  return r;
}

} // namespace

GBdd upcons(const GBdd& f, const GBdd& g) {
  UpconsMemo memo;
  return rec_upcons(f, g, memo);
}

// The order of the rows fixes the symbol numbers. root has arity -1 and checks its operand count
// in its handler.
const PredefRow predef_table[] = {
    {"ite", ite_handler, 3, "functionnal if then else"},
    {"compare", compare_handler, 2, "tests the equivalence"},
    {"implies", implies_handler, 2, "tests the inclusion"},
    {"cuts", cuts_handler, 2, "tests the intersection"},
    {"restrict", restrict_handler, 2, "restrict(f,g) is equivalent to f if g"},
    {"constrain", constrain_handler, 2, "constrain(f,g) is equivalent to f if g"},
    {"constrain_td", constrain_td_handler, 2, "constrain_td(f,g) is equivalent to f if g"},
    {"upcons", upcons_handler, 2, "upper function `x` such that constrain(op1,x) = op2"},
    {"supp", supp_handler, 1, "support"},
    {"root", root_handler, -1, "Shannon decomposition"},
    {"high", high_handler, 1, "Shannon decomposition"},
    {"low", low_handler, 1, "Shannon decomposition"},
    {nullptr, nullptr, 0, nullptr},
};
