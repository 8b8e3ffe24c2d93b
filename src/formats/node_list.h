#pragma once
// Diagrams as plain data: a list of nodes, each after the nodes it points to,
// that the file formats write and read without knowing the package.

#include <cstdint>

// A reference to a node: twice its number, plus one for the complemented
// edge. Node 0 is the true leaf, so NODE_TRUE is the constant 1 and NODE_FALSE
// the constant 0; NODE_NULL is the null function.
using NodeRef = std::uint64_t;
constexpr NodeRef NODE_TRUE = 0;
constexpr NodeRef NODE_FALSE = 1;
constexpr NodeRef NODE_NULL = UINT64_MAX;

// Node k of a list (from 1) is at index k - 1.
struct ListNode {
  int arg;      // the number of the argument it tests
  NodeRef low;  // an earlier node, or a constant
  NodeRef high; // likewise
};
