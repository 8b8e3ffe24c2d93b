#include "interp/session_commands.h"

#include "eval/exp_text.h"
#include "formats/atomic_file.h"
#include "formats/blif_writer.h"
#include "formats/read_file.h"
#include "formats/session_file.h"
#include "grammar.h"
#include "interp/commands.h"
#include "interp/interpreter.h"
#include "interp/lexer.h"
#include "interp/parser.h"
#include "interp/statements.h"
#include "names/messages.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using gbdd::COMPLEMENT_BIT;
using gbdd::Edge;
using gbdd::GBdd;
using gbdd::GBddAbort;
using gbdd::ite;
using gbdd::set_order;

namespace {

std::string counted(std::size_t n, const char* noun) {
  return std::to_string(n) + " " + noun + plural(static_cast<long long>(n));
}

// What a session file holds, as :save and :load report it.
std::string session_counts(const Session& session) {
  return counted(session.arguments.size(), "argument") + ", " +
         counted(session.variables.size(), "variable") + ", " +
         counted(session.functions.size(), "function") + ", " +
         counted(session.nodes.size(), "node");
}

void report(const char* file, int line, const std::string& message) {
  // Through printable_text here already, so that a NUL in the file's text shows too.
  msg_calc_error("\"%s\", line %d: %s\n", file, line, printable_text(message).c_str());
}

// Diagrams as a plain node list, children first, each shared node once; a
// node's arg is its variable index. Reads the diagrams and makes no node, so
// the edges it holds stay those of the rooted functions it was given.
class NodeLister {
public:
  // The reference to f's root, listing the nodes below it not listed yet.
  NodeRef add(const GBdd& f) {
    if (f == GBdd::NULL_()) return NODE_NULL;
    std::vector<Edge> pending;
    if (unseen(f)) pending.push_back(f.edge & ~COMPLEMENT_BIT);
    while (!pending.empty()) {
      GBdd n(pending.back());
      if (numbers.count(n.edge)) {
        pending.pop_back();
        continue;
      }
      GBdd low = n.low();
      GBdd high = n.high();
      if (unseen(low)) {
        pending.push_back(low.edge & ~COMPLEMENT_BIT);
        continue;
      }
      if (unseen(high)) {
        pending.push_back(high.edge & ~COMPLEMENT_BIT);
        continue;
      }
      pending.pop_back();
      gbdd::check_outside_memory(); // the list and its numbers grow with the diagrams
      nodes.push_back({n.top_index(), ref_of(low.edge), ref_of(high.edge)});
      numbers.emplace(n.edge, NodeRef(nodes.size()) << 1);
    }
    return ref_of(f.edge);
  }

  std::vector<ListNode> nodes;

private:
  bool unseen(const GBdd& f) const {
    return !f.is_leaf() && numbers.count(f.edge & ~COMPLEMENT_BIT) == 0;
  }

  NodeRef ref_of(Edge e) const {
    if (e == GBdd::TRUE_().edge) return NODE_TRUE;
    if (e == GBdd::FALSE_().edge) return NODE_FALSE;
    return numbers.at(e & ~COMPLEMENT_BIT) | (e & COMPLEMENT_BIT);
  }

  std::unordered_map<Edge, NodeRef> numbers; // by uncomplemented edge
};

#ifdef BOOLCALC_FUZZ_RESET
bool refused_outside_scratch(const char* file, const char* message) {
  if (!outside_scratch(file)) return false;
  msg_calc_error(message, file);
  return true;
}
#endif

void write_session_file(Interpreter& in, const char* file) {
  const IdentTable& idents = in.idents;
  Session session;
  for (const char* name : idents.arg_names())
    session.arguments.push_back(name);
  // The arguments from the top level down; an argument's number is its index.
  for (int level = 0; level < gbdd::level_count(); level++) {
    int index = gbdd::index_of_level(level);
    if (index < idents.arg_count()) session.order.push_back(index);
  }
  NodeLister lister;
  for (int s = 1; s < idents.slot_count(); s++) {
    IdentInfo* info = idents.record(s);
    if (!info) continue;
    if (VarInfo* var = info->as_var()) {
      session.variables.push_back({idents.text_of(s), lister.add(var->value)});
    } else if (UsrFuncInfo* f = info->as_usr_func()) {
      std::string text = definition_text(idents, s, f->arity, f->formals.get(), f->body.get());
      session.functions.push_back({text});
    }
  }
  session.nodes = std::move(lister.nodes);
  std::string reason;
  if (!write_file_atomically(file, write_session(session), reason)) {
    msg_calc_error("can't write \"%s\": %s\n", file, reason.c_str());
    return;
  }
  printf("saved \"%s\": %s\n", printable_text(file).c_str(), session_counts(session).c_str());
}

// Parses text as one definition and nothing more, without defining it; false
// when it is anything else. The lexer reads the text in place of the current
// input, which it then takes up again where it was.
bool read_back(Interpreter& in, const std::string& text, DefinitionCapture& capture) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(
      fmemopen(const_cast<char*>(text.data()), text.size(), "r"), fclose);
  if (!f) return false;
  Lexer& lexer = in.lexer;
  Lexer::InputState outer = lexer.suspend();
  int last_token = lexer.last_token;
  std::string token_text = lexer.token_text;
  int token_line = lexer.token_line;
  in.capture = &capture;
  bool whole = lexer.start_input(f.get());
  parse_command(in);
  whole = whole && capture.done && lexer.next_token() == TK_QUIT && lexer.end_token;
  in.capture = nullptr;
  lexer.end_token = false;
  lexer.unterminated_comment_line = 0; // the text is refused whole; no comment of the input's
  lexer.last_token = last_token;
  lexer.token_text = token_text;
  lexer.token_line = token_line;
  lexer.resume(outer);
  if (lexer.input_interrupted) {
    lexer.input_interrupted = false;
    throw GBddAbort{GBddAbort::INTERRUPT}; // the load ends as a build would
  }
  return whole;
}

bool refuse(const char* file, const char* name) {
  msg_calc_error("can't load \"%s\", \"%s\" is defined otherwise in this session\n", file, name);
  return false;
}

// The session file read into the session, all of it or nothing. May collect.
bool read_session_file(Interpreter& in, const char* file) {
  IdentTable& idents = in.idents;
  std::string text;
  std::string reason;
  if (!read_regular_file(file, text, reason)) {
    msg_calc_error("can't open \"%s\": %s\n", file, reason.c_str());
    return false;
  }
  Session session;
  FormatError error;
  if (!read_session(text, session, error)) {
    report(file, error.line, error.message);
    return false;
  }

  // Every name once, and a name: the file is damaged otherwise.
  std::unordered_set<std::string> names;
  auto fresh_name = [&](const std::string& name, int line) {
    if (is_keyword(name.c_str())) {
      report(file, line, "\"" + name + "\" is a word of the language, not a name");
      return false;
    }
    if (!names.insert(name).second) {
      report(file, line, "\"" + name + "\" is defined twice");
      return false;
    }
    // Looked up, not interned: a refused file leaves the symbol numbers alone.
    IdentInfo* info = idents.record(in.symbols.lookup("%s", name.c_str()));
    if (info && (info->as_const() || info->as_predef_func())) {
      report(file, line, "\"" + name + "\" is a built-in name");
      return false;
    }
    return true;
  };
  for (const std::string& name : session.arguments)
    if (!fresh_name(name, SESSION_ARGUMENTS_LINE)) return false;
  for (const SessionVariable& v : session.variables)
    if (!fresh_name(v.name, v.line)) return false;
  // The names take their symbol numbers in the file's order, as they had them
  // where they were saved, before the definitions name any of them.
  std::vector<int> var_symbols;
  for (const std::string& name : session.arguments)
    in.symbols.intern("%s", name.c_str());
  for (const SessionVariable& v : session.variables)
    var_symbols.push_back(in.symbols.intern("%s", v.name.c_str()));
  std::vector<DefinitionCapture> definitions(session.functions.size());
  for (std::size_t k = 0; k < session.functions.size(); k++) {
    const SessionFunction& f = session.functions[k];
    if (!read_back(in, f.definition, definitions[k])) {
      report(file, f.line, "the definition does not read back");
      return false;
    }
    if (!fresh_name(idents.text_of(definitions[k].symbol), f.line)) return false;
  }

  // A session with no arguments yet takes the file's diagram order too, so that
  // every size comes out as it was saved; should the load fail, the order of
  // first use comes back (as far as an interrupt lets it).
  struct AdoptedOrder {
    int count = 0;
    ~AdoptedOrder() {
      if (count == 0) return;
      std::vector<int> first_use(count);
      std::iota(first_use.begin(), first_use.end(), 0);
      try {
        set_order(first_use);
      } catch (const GBddAbort&) {
      }
    }
  } adopted;
  bool in_order = std::is_sorted(session.order.begin(), session.order.end());
  if (idents.arg_count() == 0 && !in_order && set_order(session.order))
    adopted.count = static_cast<int>(session.order.size());

  // The file's arguments are the session's of the same name; the others come
  // below them, in the file's order, and are declared only once all is built.
  std::vector<GBdd> arg_vars;
  std::vector<int> fresh_args;
  for (const std::string& name : session.arguments) {
    int symbol = in.symbols.intern("%s", name.c_str());
    IdentInfo* info = idents.record(symbol);
    if (info && !info->as_arg()) return refuse(file, name.c_str());
    int index =
        info ? info->as_arg()->var.top_index() : idents.arg_count() + (int)fresh_args.size();
    if (!info) fresh_args.push_back(symbol);
    arg_vars.push_back(GBdd::variable(index));
  }

  // Each node through ite on the session's variables, so that the diagrams
  // come out right whatever order the session keeps.
  std::vector<GBdd> built(session.nodes.size());
  auto value_of = [&](NodeRef r) -> GBdd {
    if (r == NODE_NULL) return GBdd::NULL_();
    if (r == NODE_TRUE) return GBdd::TRUE_();
    if (r == NODE_FALSE) return GBdd::FALSE_();
    const GBdd& node = built[(r >> 1) - 1];
    return (r & 1) ? !node : node;
  };
  for (std::size_t k = 0; k < session.nodes.size(); k++) {
    const ListNode& n = session.nodes[k];
    GBdd high = value_of(n.high);
    GBdd low = value_of(n.low);
    built[k] = ite(arg_vars[n.arg], high, low);
  }

  std::vector<int> new_vars;
  std::vector<GBdd> new_values;
  for (std::size_t k = 0; k < session.variables.size(); k++) {
    const SessionVariable& v = session.variables[k];
    GBdd value = value_of(v.value);
    IdentInfo* info = idents.record(var_symbols[k]);
    if (info && !(info->as_var() && info->as_var()->value == value))
      return refuse(file, v.name.c_str());
    if (info) continue; // defined alike
    new_vars.push_back(var_symbols[k]);
    new_values.push_back(value);
  }
  std::vector<DefinitionCapture*> new_functions;
  for (DefinitionCapture& d : definitions) {
    IdentInfo* info = idents.record(d.symbol);
    if (!info) {
      new_functions.push_back(&d);
      continue;
    }
    UsrFuncInfo* f = info->as_usr_func();
    bool alike = f && f->arity == (int)d.formals.size() &&
                 std::equal(d.formals.begin(), d.formals.end(), f->formals.get()) &&
                 same_tree(f->body.get(), d.body.get());
    if (!alike) return refuse(file, idents.text_of(d.symbol));
  }

  adopted.count = 0; // kept: the load can no longer fail
  // Nothing below makes a node: each fresh argument's variable is held above.
  for (int symbol : fresh_args)
    idents.declare_arg(symbol);
  for (std::size_t k = 0; k < new_vars.size(); k++)
    idents.swap_record(new_vars[k], std::make_unique<VarInfo>(new_vars[k], new_values[k]));
  for (DefinitionCapture* d : new_functions) {
    int arity = (int)d->formals.size();
    std::unique_ptr<int[]> formals(new int[arity]);
    std::copy(d->formals.begin(), d->formals.end(), formals.get());
    idents.swap_record(d->symbol, std::make_unique<UsrFuncInfo>(
                                      d->symbol, arity, std::move(formals), std::move(d->body)));
  }
  printf("loaded \"%s\": %s\n", printable_text(file).c_str(), session_counts(session).c_str());
  return true;
}

void write_blif_file(Interpreter& in, const char* file, const std::vector<int>& names) {
  const IdentTable& idents = in.idents;
  std::vector<BlifOutput> outputs;
  NodeLister lister;
  std::unordered_set<int> listed;
  for (int symbol : names) {
    if (!listed.insert(symbol).second) continue; // one output per name
    const char* name = idents.text_of(symbol);
    IdentInfo* info = idents.record(symbol);
    if (!info || !info->as_var()) {
      msg_calc_error("can't write \"%s\", \"%s\" is not a variable\n", file, name);
      return;
    }
    if (info->as_var()->value == GBdd::NULL_()) {
      msg_calc_error("can't write \"%s\", \"%s\" holds no function\n", file, name);
      return;
    }
    outputs.push_back({name, lister.add(info->as_var()->value)});
  }
  // The inputs are the arguments the nodes test, top level first.
  std::vector<int> used;
  for (const ListNode& n : lister.nodes)
    used.push_back(n.arg);
  auto by_level = [](int a, int b) { return gbdd::level_of_index(a) < gbdd::level_of_index(b); };
  std::sort(used.begin(), used.end(), by_level);
  used.erase(std::unique(used.begin(), used.end()), used.end());
  std::unordered_map<int, int> position;
  std::vector<std::string> inputs;
  for (int index : used) {
    position.emplace(index, (int)inputs.size());
    inputs.push_back(idents.arg_names()[index]);
  }
  for (ListNode& n : lister.nodes)
    n.arg = position.at(n.arg);
  std::string reason;
  if (!write_file_atomically(file, write_blif(inputs, lister.nodes, outputs), reason)) {
    msg_calc_error("can't write \"%s\": %s\n", file, reason.c_str());
    return;
  }
  printf("wrote \"%s\": %s, %s, %s\n", printable_text(file).c_str(),
         counted(inputs.size(), "input").c_str(), counted(outputs.size(), "output").c_str(),
         counted(lister.nodes.size(), "node").c_str());
}

} // namespace

void save_command(Interpreter& in, int file_symbol) {
  if (refuse_file_command(in, ":save")) return;
  const char* file = in.idents.text_of(file_symbol);
#ifdef BOOLCALC_FUZZ_RESET
  if (refused_outside_scratch(file, "can't write \"%s\"\n")) return;
#endif
  guarded(in, [&] { write_session_file(in, file); });
}

// --load runs in safe mode too: files named on the command line are the user's own.
void load_command(Interpreter& in, int file_symbol) {
  if (refuse_file_command(in, ":load")) return;
  load_session(in, in.idents.text_of(file_symbol));
}

bool load_session(Interpreter& in, const char* file) {
#ifdef BOOLCALC_FUZZ_RESET
  if (refused_outside_scratch(file, "can't open \"%s\"\n")) return false;
#endif
  bool loaded = false;
  guarded(in, [&] { loaded = read_session_file(in, file); });
  return loaded;
}

void blif_command(Interpreter& in, int file_symbol, ExpNode* name_list) {
  if (refuse_file_command(in, ":blif")) {
    delete_list(name_list);
    return;
  }
  std::vector<int> names;
  for (ExpNode* p = name_list; p; p = p->sibling)
    names.push_back(p->symbol);
  delete_list(name_list);
  const char* file = in.idents.text_of(file_symbol);
#ifdef BOOLCALC_FUZZ_RESET
  if (refused_outside_scratch(file, "can't write \"%s\"\n")) return;
#endif
  guarded(in, [&] { write_blif_file(in, file, names); });
}

void capture_definition(Interpreter& in, int symbol, ExpNode* formal_list, ExpPtr body) {
  DefinitionCapture* capture = in.capture;
  std::vector<int> formals;
  for (ExpNode* p = formal_list; p; p = p->sibling)
    formals.push_back(p->symbol);
  delete_list(formal_list);
  if (!capture) return;
  // A formal bound twice is refused when typed; read back, it does not define.
  for (std::size_t i = 0; i < formals.size(); i++)
    if (std::find(formals.begin(), formals.begin() + i, formals[i]) != formals.begin() + i) return;
  capture->symbol = symbol;
  capture->formals = std::move(formals);
  capture->body = std::move(body);
  capture->done = true;
}
