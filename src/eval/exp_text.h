#pragma once
// Expression trees as source text that the grammar reads back to the same
// tree, and the comparison of two trees.

#include "eval/exp_node.h"

#include <string>

class IdentTable;

// The definition of a user function as one line of source text,
// "name(formal, ...) := body;", with no more parentheses than the grammar
// needs to build the same tree again: a long chain of one operator stays as
// flat as it was typed.
std::string definition_text(const IdentTable& idents, int symbol, int arity, const int* formals,
                            const ExpNode* body);
// Whether two trees have the same shape, kinds and symbols.
bool same_tree(const ExpNode* a, const ExpNode* b);
