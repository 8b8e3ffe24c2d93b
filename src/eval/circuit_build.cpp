#include "eval/circuit_build.h"

#include <algorithm>

using gbdd::and_;
using gbdd::GBdd;
using gbdd::or_;
using gbdd::xor_;

namespace {

// The operands with the deepest top level first. Folded in this order, each
// step puts its operand above all that is built so far and costs the nodes of
// that operand alone, so that an n-input gate takes time linear in n; folded
// from the top down, each step would walk all that is built so far.
std::vector<GBdd> deepest_first(std::vector<GBdd> operands) {
  std::stable_sort(operands.begin(), operands.end(),
                   [](const GBdd& a, const GBdd& b) { return a.top_level() > b.top_level(); });
  return operands;
}

GBdd cover_function(const NetlistGate& g, const std::vector<GBdd>& value) {
  GBdd sum = GBdd::FALSE_();
  for (const std::string& row : g.rows) {
    std::vector<GBdd> literals;
    for (std::size_t k = 0; k < row.size(); k++) {
      if (row[k] == '-') continue;
      const GBdd& in = value[g.inputs[k]];
      literals.push_back(row[k] == '1' ? in : !in);
    }
    GBdd product = GBdd::TRUE_();
    for (const GBdd& literal : deepest_first(std::move(literals)))
      product = and_(product, literal);
    sum = or_(sum, product);
  }
  return g.rows_value ? sum : !sum;
}

GBdd gate_function(const NetlistGate& g, const std::vector<GBdd>& value) {
  if (g.kind == GATE_COVER) return cover_function(g, value);
  std::vector<GBdd> operands;
  operands.reserve(g.inputs.size());
  for (int n : g.inputs)
    operands.push_back(value[n]);
  operands = deepest_first(std::move(operands));
  GBdd r = operands[0];
  for (std::size_t k = 1; k < operands.size(); k++) {
    const GBdd& in = operands[k];
    switch (g.kind) {
    case GATE_AND:
    case GATE_NAND: r = and_(r, in); break;
    case GATE_OR:
    case GATE_NOR: r = or_(r, in); break;
    default: r = xor_(r, in); break;
    }
  }
  bool negated =
      g.kind == GATE_NAND || g.kind == GATE_NOR || g.kind == GATE_XNOR || g.kind == GATE_NOT;
  return negated ? !r : r;
}

GBdd clause_function(const std::vector<int>& clause, const std::vector<GBdd>& vars) {
  std::vector<GBdd> literals;
  literals.reserve(clause.size());
  for (int literal : clause) {
    const GBdd& v = vars[(literal > 0 ? literal : -literal) - 1];
    literals.push_back(literal > 0 ? v : !v);
  }
  GBdd r = GBdd::FALSE_();
  for (const GBdd& literal : deepest_first(std::move(literals)))
    r = or_(r, literal);
  return r;
}

} // namespace

std::vector<GBdd> build_netlist(const Netlist& netlist, const std::vector<GBdd>& inputs,
                                const std::function<void()>& between) {
  std::size_t nets = netlist.net_names.size();
  std::vector<GBdd> value(nets);
  std::vector<int> readers(nets, 0);
  std::vector<bool> kept(nets, false);
  // Only the gates some output depends on are built: the gates come in order,
  // so one pass from the last gate back finds them.
  std::vector<bool> needed(nets, false);
  for (const NetlistPort& p : netlist.outputs)
    kept[p.net] = needed[p.net] = true;
  for (auto g = netlist.gates.rbegin(); g != netlist.gates.rend(); ++g)
    if (needed[g->output])
      for (int n : g->inputs)
        needed[n] = true;
  for (const NetlistGate& g : netlist.gates)
    if (needed[g.output])
      for (int n : g.inputs)
        readers[n]++;
  for (std::size_t k = 0; k < netlist.inputs.size(); k++)
    value[netlist.inputs[k].net] = inputs[k];
  for (const NetlistGate& g : netlist.gates) {
    if (!needed[g.output]) continue;
    value[g.output] = gate_function(g, value);
    // The step comes before the nets this gate read last are let go, as a
    // command file's `del` follows the assignment that read them last: a
    // reordering the step starts then meets the store as it does there, and
    // the build reaches the same orders and sizes as the command file does.
    if (between) between();
    for (int n : g.inputs)
      if (--readers[n] == 0 && !kept[n]) value[n] = GBdd();
    if (readers[g.output] == 0 && !kept[g.output]) value[g.output] = GBdd(); // read by none
  }
  std::vector<GBdd> outputs;
  outputs.reserve(netlist.outputs.size());
  for (const NetlistPort& p : netlist.outputs)
    outputs.push_back(value[p.net]);
  return outputs;
}

GBdd build_cnf(const CnfFormula& formula, const std::vector<GBdd>& vars,
               const std::function<void()>& between) {
  std::vector<GBdd> level;
  level.reserve(formula.clauses.size());
  for (const std::vector<int>& clause : formula.clauses) {
    level.push_back(clause_function(clause, vars));
    if (level.back() == GBdd::FALSE_()) return GBdd::FALSE_();
  }
  if (level.empty()) return GBdd::TRUE_();
  while (level.size() > 1) {
    std::vector<GBdd> next;
    next.reserve((level.size() + 1) / 2);
    for (std::size_t k = 0; k + 1 < level.size(); k += 2) {
      next.push_back(and_(level[k], level[k + 1]));
      if (next.back() == GBdd::FALSE_()) return GBdd::FALSE_();
      if (between) between();
    }
    if (level.size() % 2 == 1) next.push_back(level.back());
    level = std::move(next);
  }
  return level[0];
}
