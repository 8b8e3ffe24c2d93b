/*
 * Turns a list of diagram nodes into BLIF text: node k of the list drives net n.(k+1) through one
 * multiplexer cover on its input, and each output gets a cover that buffers or inverts a net or
 * gives a constant. A reference r reads net n.(r>>1), with bit 0 marking a complement.
 */
#include "formats/blif_writer.h"

namespace {

std::string net_of(NodeRef r) {
  return "n." + std::to_string(r >> 1);
}

bool is_constant(NodeRef r) {
  return r == NODE_TRUE || r == NODE_FALSE;
}

// The cover of "if the input then high else low": a row for each branch that
// is not false, a complemented edge read as a 0 in its column.
void append_mux(std::string& out, const std::string& input, NodeRef low, NodeRef high,
                const std::string& output) {
  out += ".names " + input;
  if (!is_constant(high)) out += ' ' + net_of(high);
  if (!is_constant(low)) out += ' ' + net_of(low);
  out += ' ' + output + '\n';
  auto row = [&](char select, NodeRef branch, bool high_column) {
    if (branch == NODE_FALSE) return;
    out += select;
    if (!is_constant(high)) out += high_column ? ((high & 1) ? '0' : '1') : '-';
    if (!is_constant(low)) out += high_column ? '-' : ((low & 1) ? '0' : '1');
    out += " 1\n";
  };
  // For input x, high the plain reference 4 and low NODE_TRUE, the header is ".names x n.2 OUT"
  // and the rows are "11 1" and "0- 1".
  row('1', high, true);
  row('0', low, false);
}

} // namespace

std::string write_blif(const std::vector<std::string>& inputs, const std::vector<ListNode>& nodes,
                       const std::vector<BlifOutput>& outputs) {
  std::string out = ".model boolcalc\n";
  if (!inputs.empty()) {
    out += ".inputs";
    for (const std::string& name : inputs)
      out += ' ' + name;
    out += '\n';
  }
  out += ".outputs";
  for (const BlifOutput& o : outputs)
    out += ' ' + o.name;
  out += '\n';
  for (std::size_t k = 0; k < nodes.size(); k++) {
    const ListNode& n = nodes[k];
    append_mux(out, inputs[n.arg], n.low, n.high, net_of((k + 1) << 1));
  }
  for (const BlifOutput& o : outputs) {
    // A constant output is a cover without inputs: the row "1" makes it true, and no row leaves it
    // false.
    if (is_constant(o.value)) {
      out += ".names " + o.name + '\n';
      if (o.value == NODE_TRUE) out += "1\n";
      continue;
    }
    out += ".names " + net_of(o.value) + ' ' + o.name + '\n';
    out += (o.value & 1) ? "0 1\n" : "1 1\n";
  }
  out += ".end\n";
  return out;
}
