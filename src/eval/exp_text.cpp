#include "eval/exp_text.h"

#include "eval/ident_table.h"

namespace {

// Binding strength of the infix operators, weakest first; 0 for the rest.
int infix_level(const ExpNode* n) {
  switch (n->kind) {
  case EXP_EQUIV: return 1;
  case EXP_XOR: return n->count == 2 ? 1 : 0; // with another count, the call-like form
  case EXP_IMPLIES: return 2;
  case EXP_OR: return 3;
  case EXP_AND: return 4;
  default: return 0;
  }
}

bool left_associative(int level) {
  return level >= 3;
}

// The forms that open with a word and take everything to their right that
// still fits their last operand.
bool is_prefix_form(const ExpNode* n) {
  switch (n->kind) {
  case EXP_NOT:
  case EXP_ITE:
  case EXP_LET:
  case EXP_EXIST:
  case EXP_FORALL: return true;
  default: return false;
  }
}

// Whether n ends where its text ends whatever follows: negations of an atom or
// of an operation in parentheses. The other prefix forms take in what follows.
bool is_closed(const ExpNode* n) {
  while (n->kind == EXP_NOT)
    n = n->children[0];
  return !is_prefix_form(n);
}

// Where a subtree is written: delimited on both sides by tokens that end any
// expression, as an operand of an infix operator, or as the last operand of a
// prefix form (which binds tighter than every infix operator).
enum Place { PLACE_FREE, PLACE_LEFT, PLACE_RIGHT, PLACE_PREFIX };

class Writer {
public:
  explicit Writer(const IdentTable& idents_) : idents(idents_) {}

  void name(int symbol) { out += idents.text_of(symbol); }

  // parent_level: that of the infix operator whose operand n is.
  void write(const ExpNode* n, Place place, int parent_level = 0) {
    int level = infix_level(n);
    bool parens = false;
    if (level > 0 && place == PLACE_PREFIX) parens = true;
    if (level > 0 && (place == PLACE_LEFT || place == PLACE_RIGHT)) {
      bool own_side = left_associative(level) == (place == PLACE_LEFT);
      parens = level < parent_level || (level == parent_level && !own_side);
    }
    if (is_prefix_form(n) && !is_closed(n) && (place == PLACE_LEFT || place == PLACE_RIGHT))
      parens = true;
    if (parens) out += '(';
    write_bare(n);
    if (parens) out += ')';
  }

  std::string out;

private:
  void write_list(const ExpNode* n) {
    out += '(';
    for (int i = 0; i < n->count; i++) {
      if (i > 0) out += ", ";
      write(n->children[i], PLACE_FREE);
    }
    out += ')';
  }

  void write_infix(const ExpNode* n, const char* op) {
    int level = infix_level(n);
    write(n->children[0], PLACE_LEFT, level);
    out += op;
    write(n->children[1], PLACE_RIGHT, level);
  }

  // The identifiers of a quantifier: one, or a right-leaning chain of EXP_AND.
  // Written without the parentheses the language allows around them, which
  // would cost the parser two more places on its stack at every level of a
  // nest of quantifiers: what was typed must read back as deep as it nests.
  void write_vars(const ExpNode* n) {
    for (; n->kind == EXP_AND; n = n->children[1]) {
      name(n->children[0]->symbol);
      out += ", ";
    }
    name(n->symbol);
  }

  void write_bare(const ExpNode* n) {
    switch (n->kind) {
    case EXP_IDENT: name(n->symbol); return;
    case EXP_NOT:
      out += "not ";
      write(n->children[0], PLACE_PREFIX);
      return;
    case EXP_AND: write_infix(n, " and "); return;
    case EXP_OR: write_infix(n, " or "); return;
    case EXP_IMPLIES: write_infix(n, " => "); return;
    case EXP_EQUIV: write_infix(n, " = "); return;
    case EXP_XOR:
      if (n->count == 2) {
        write_infix(n, " xor ");
        return;
      }
      out += "xor";
      write_list(n);
      return;
    case EXP_NOR:
      out += "nor";
      write_list(n);
      return;
    case EXP_AT_MOST_ONE:
      out += "#";
      write_list(n);
      return;
    case EXP_ITE:
      out += "if ";
      write(n->children[0], PLACE_FREE);
      out += " then ";
      write(n->children[1], PLACE_FREE);
      out += " else ";
      write(n->children[2], PLACE_PREFIX);
      return;
    case EXP_CALL:
      name(n->symbol);
      write_list(n);
      return;
    case EXP_LET:
      out += "let ";
      name(n->symbol);
      out += " := ";
      write(n->children[0], PLACE_FREE);
      out += " in ";
      write(n->children[1], PLACE_FREE);
      return;
    case EXP_EXIST:
    case EXP_FORALL:
      out += n->kind == EXP_EXIST ? "exist " : "forall ";
      write_vars(n->children[0]);
      out += ' ';
      write(n->children[1], PLACE_PREFIX);
      return;
    }
  }

  const IdentTable& idents;
};

} // namespace

std::string definition_text(const IdentTable& idents, int symbol, int arity, const int* formals,
                            const ExpNode* body) {
  Writer w(idents);
  w.name(symbol);
  w.out += '(';
  for (int i = 0; i < arity; i++) {
    if (i > 0) w.out += ", ";
    w.name(formals[i]);
  }
  w.out += ") := ";
  w.write(body, PLACE_FREE);
  w.out += ';';
  return w.out;
}

bool same_tree(const ExpNode* a, const ExpNode* b) {
  if (a->kind != b->kind || a->symbol != b->symbol || a->count != b->count) return false;
  for (int i = 0; i < a->count; i++)
    if (!same_tree(a->children[i], b->children[i])) return false;
  return true;
}
