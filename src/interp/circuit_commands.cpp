// :circuit and :cnf: files of other tools read into the session. A file is
// read and checked whole, and every name it brings is checked against the
// session, before anything is declared or assigned, so a bad file defines
// nothing. The functions are built on the variables the new names will have;
// the names are declared only once the build is done, so a build ended early
// (GBddAbort) defines nothing either.

#include "eval/circuit_build.h"
#include "formats/dimacs.h"
#include "formats/netlist.h"
#include "formats/read_file.h"
#include "interp/analysis_commands.h"
#include "interp/commands.h"
#include "interp/interpreter.h"
#include "interp/progress_line.h"
#include "interp/statements.h"
#include "names/messages.h"
#include "names/symbol_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

using gbdd::GBdd;

namespace {

bool is_identifier_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_identifier_char(char c) {
  return is_identifier_start(c) || (c >= '0' && c <= '9') || c == '\'';
}

// A net's name as the calculator's identifier: as written when the lexer reads
// it back as one identifier naming no constant or predefined function;
// otherwise "n_" and the name with each other character made "_".
std::string identifier_for(Interpreter& in, const std::string& net) {
  bool plain = !net.empty() && is_identifier_start(net[0]) && !is_keyword(net.c_str());
  for (char c : net)
    plain = plain && is_identifier_char(c);
  if (plain) {
    IdentInfo* info = in.idents.record(in.symbols.intern("%s", net.c_str()));
    if (!info || !(info->as_const() || info->as_predef_func())) return net;
  }
  std::string r = "n_";
  for (char c : net)
    r.push_back(is_identifier_char(c) ? c : '_');
  return r;
}

void report(const char* file, int line, const std::string& message) {
  // Through printable_text here already, so that a NUL in the file's text shows too.
  msg_calc_error("\"%s\", line %d: %s\n", file, line, printable_text(message).c_str());
}

bool ends_with(const std::string& s, const char* tail) {
  std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// BLIF by its extension or, failing that, by a first directive; else .bench.
bool looks_like_blif(const std::string& name, std::istream& text) {
  if (ends_with(name, ".blif")) return true;
  if (ends_with(name, ".bench")) return false;
  std::string line;
  bool blif = false;
  while (std::getline(text, line)) {
    std::size_t k = line.find_first_not_of(" \t\r");
    if (k == std::string::npos || line[k] == '#') continue;
    blif = line[k] == '.';
    break;
  }
  text.clear();
  text.seekg(0);
  return blif;
}

// Opens the file for reading; false after saying why it cannot be.
bool open_file(const char* file, RegularFile& text) {
  std::string reason;
  if (text.open(file, reason)) {
    stop_unless_it_fits(text.size()); // what is read from it is held as long as the build
    return true;
  }
  msg_calc_error("can't open \"%s\": %s\n", file, reason.c_str());
  return false;
}

// Whether the file failed to be read through, after saying so.
bool read_failed(const char* file, const RegularFile& text) {
  if (text.read_error().empty()) return false;
  msg_calc_error("can't read \"%s\": %s\n", file, text.read_error().c_str());
  return true;
}

// What a name of the session stands for, as its refusals say it.
const char* kind_of(IdentInfo& info) {
  if (info.as_var()) return "variable";
  if (info.as_arg()) return "argument";
  if (info.as_const()) return "constant";
  return "function";
}

// One identifier the file brings. A net that is both a primary input and a
// primary output is one port: the output is the input's variable itself.
struct Port {
  std::string identifier;
  int symbol;
  int net;
  int line;
  bool input;
  bool output;
  std::size_t place; // an output only: its place among the netlist's outputs
};

// Names every input and output; false after reporting the first clash with
// another port or with the session.
bool name_ports(Interpreter& in, const char* file, const Netlist& n, std::vector<Port>& ports) {
  std::unordered_map<std::string, std::size_t> taken; // identifier -> port
  auto add = [&](const NetlistPort& p, bool input, std::size_t place) {
    const std::string& net = n.net_names[p.net];
    std::string id = identifier_for(in, net);
    auto [entry, fresh] = taken.try_emplace(id, ports.size());
    if (!fresh) {
      Port& other = ports[entry->second];
      if (other.net == p.net) { // listed twice, or an input that is also an output
        if (!input && !other.output) {
          other.output = true;
          other.place = place;
        }
        return true;
      }
      report(file, p.line,
             "nets \"" + n.net_names[other.net] + "\" and \"" + net + "\" are both \"" + id + "\"");
      return false;
    }
    int symbol = in.symbols.intern("%s", id.c_str());
    IdentInfo* info = in.idents.record(symbol);
    // An input may be an argument already: naming the arguments before a build
    // chooses their order. An output is a new name: replacing a variable of the
    // session would lose it without a word.
    bool fits = !info || (input && info->as_arg() != nullptr);
    if (!fits) {
      report(file, p.line,
             !input && info->as_arg() ? "\"" + id + "\" is an argument, it can't hold an output"
                                      : "\"" + id + "\" is already used as a " + kind_of(*info));
      return false;
    }
    ports.push_back({id, symbol, p.net, p.line, input, !input, place});
    return true;
  };
  for (const NetlistPort& p : n.inputs)
    if (!add(p, true, 0)) return false;
  for (std::size_t k = 0; k < n.outputs.size(); k++)
    if (!add(n.outputs[k], false, k)) return false;
  return true;
}

// The arguments a file's variables stand for: a name already an argument is
// that argument; the others are the next arguments to be declared, in order,
// but are not declared yet. May collect.
class PendingArgs {
public:
  explicit PendingArgs(IdentTable& idents_) : idents(idents_) {}

  GBdd argument(int symbol) {
    IdentInfo* info = idents.record(symbol);
    if (info && info->as_arg()) return info->as_arg()->var;
    GBdd var = GBdd::variable(idents.arg_count() + (int)fresh.size());
    fresh.push_back({symbol, var});
    return var;
  }

  // Declares the new arguments, in the order they were asked for, so each gets
  // the variable it was built on. Those nodes are held here, so declaring finds
  // them and makes none: nothing can end the declaring halfway.
  void declare() {
    for (const Fresh& f : fresh)
      idents.declare_arg(f.symbol);
  }

private:
  struct Fresh {
    int symbol;
    GBdd var;
  };
  IdentTable& idents;
  std::vector<Fresh> fresh;
};

// What runs between two steps of a build: the progress line and, once a build
// in a fixed order passes a million nodes, the hint that reordering may help;
// then the automatic reordering when it is due.
class BuildSteps {
public:
  BuildSteps(Interpreter& in_, const char* command_, const char* unit_, std::size_t total_)
      : in(in_), command(command_), unit(unit_), total(total_), progress(in_.interactive) {}
  void operator()() {
    done++;
    if (!in.auto_reorder && !in.reorder_hinted && gbdd::nodes_in_use() > HINT_NODES) {
      in.reorder_hinted = true;
      progress.note("over a million nodes in the declared order: \":reorder auto\" or "
                    "--reorder may help\n");
    }
    progress.update([&] { return header() + std::to_string(gbdd::nodes_in_use()) + " nodes"; });
    reorder_if_due(in, [&](long swaps, long live) {
      progress.update([&] {
        return header() + "reordering: " + std::to_string(swaps) + " swaps, " +
               std::to_string(live) + " live nodes";
      });
    });
  }
  void end() { progress.wipe(); }

private:
  static constexpr long HINT_NODES = 1000000;
  std::string header() const {
    return std::string(command) + ": " + std::to_string(done) + " of " + std::to_string(total) +
           " " + unit + ", ";
  }
  Interpreter& in;
  const char* command;
  const char* unit;
  std::size_t total;
  std::size_t done = 0;
  ProgressLine progress;
};

// The netlist of the file, read into the session. May collect.
void read_circuit(Interpreter& in, int file_symbol) {
  const char* file = in.idents.text_of(file_symbol);
  RegularFile input;
  if (!open_file(file, input)) return;
  std::istream& text = input.stream();
  Netlist netlist;
  FormatError error;
  bool blif = looks_like_blif(file, text);
  bool read = blif ? read_blif(text, netlist, error) : read_bench(text, netlist, error);
  if (read_failed(file, input)) return;
  if (!read) {
    report(file, error.line, error.message);
    return;
  }
  std::vector<Port> ports;
  if (!name_ports(in, file, netlist, ports)) return;

  PendingArgs args(in.idents);
  std::vector<GBdd> inputs;
  for (const Port& p : ports)
    if (p.input) inputs.push_back(args.argument(p.symbol));
  BuildSteps steps(in, ":circuit", "gates", netlist.gates.size());
  std::vector<GBdd> outputs = build_netlist(netlist, inputs, [&] { steps(); });
  steps.end();
  args.declare();
  int output_count = 0;
  for (const Port& port : ports) {
    if (!port.output) continue;
    output_count++;
    if (port.input) continue; // the argument is already its value
    in.idents.swap_record(port.symbol, std::make_unique<VarInfo>(port.symbol, outputs[port.place]));
  }
  std::size_t input_count = netlist.inputs.size();
  printf("read \"%s\": %zu input%s, %d output%s\n", printable_text(file).c_str(), input_count,
         plural(input_count), output_count, plural(output_count));
  for (const Port& port : ports)
    if (port.identifier != netlist.net_names[port.net])
      printf("renamed \"%s\" to %s\n", printable_text(netlist.net_names[port.net]).c_str(),
             port.identifier.c_str());
}

// The DIMACS file's formula, read into name. May collect.
void read_cnf(Interpreter& in, int name_symbol, int file_symbol) {
  const char* file = in.idents.text_of(file_symbol);
  const char* name = in.idents.text_of(name_symbol);
  RegularFile input;
  if (!open_file(file, input)) return;
  CnfFormula formula;
  FormatError error;
  bool read = read_dimacs(input.stream(), formula, error);
  if (read_failed(file, input)) return;
  if (!read) {
    report(file, error.line, error.message);
    return;
  }
  IdentInfo* target = in.idents.record(name_symbol);
  if (target && !target->as_var()) {
    msg_calc_error("can't assign \"%s\", not a variable\n", name);
    return;
  }
  // The variables the clauses name, and only those, become arguments, in
  // the order of their numbers: a header alone makes nothing, however many
  // variables it declares. The clauses are renumbered to count them densely.
  std::vector<int> named;
  for (const std::vector<int>& clause : formula.clauses)
    for (int literal : clause)
      named.push_back(literal > 0 ? literal : -literal);
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  std::vector<int> var_symbols;
  for (int k : named) {
    stop_if_interrupted();
    int symbol = in.symbols.intern("x%d", k);
    IdentInfo* info = in.idents.record(symbol);
    if (symbol == name_symbol) {
      msg_calc_error("can't assign \"%s\", a variable of \"%s\"\n", name, file);
      return;
    }
    if (info && !info->as_arg()) {
      msg_calc_error("can't read \"%s\", \"x%d\" is already used as a %s\n", file, k,
                     kind_of(*info));
      return;
    }
    var_symbols.push_back(symbol);
  }
  for (std::vector<int>& clause : formula.clauses) {
    for (int& literal : clause) {
      auto at = std::lower_bound(named.begin(), named.end(), std::abs(literal));
      int dense = static_cast<int>(at - named.begin()) + 1;
      literal = literal > 0 ? dense : -dense;
    }
  }
  PendingArgs args(in.idents);
  std::vector<GBdd> vars;
  for (int symbol : var_symbols)
    vars.push_back(args.argument(symbol));
  // A balanced tree of conjunctions: one fewer than the clauses.
  std::size_t conjunctions = formula.clauses.empty() ? 0 : formula.clauses.size() - 1;
  BuildSteps steps(in, ":cnf", "conjunctions", conjunctions);
  GBdd value = build_cnf(formula, vars, [&] { steps(); });
  steps.end();
  args.declare();
  in.idents.swap_record(name_symbol, std::make_unique<VarInfo>(name_symbol, value));
  printf("read \"%s\": %d variable%s, %zu clause%s into %s\n", printable_text(file).c_str(),
         formula.var_count, plural(formula.var_count), formula.clauses.size(),
         plural(formula.clauses.size()), name);
}

} // namespace

void circuit_command(Interpreter& in, int file_symbol) {
  if (refuse_file_command(in, ":circuit")) return;
  guarded(in, [&] { read_circuit(in, file_symbol); });
}

void cnf_command(Interpreter& in, int name_symbol, int file_symbol) {
  if (refuse_file_command(in, ":cnf")) return;
  guarded(in, [&] { read_cnf(in, name_symbol, file_symbol); });
}
