#pragma once
// Functions written out as a flat BLIF netlist: one multiplexer cover per
// diagram node, shared nodes once, and one cover per output that buffers or
// inverts the node it stands for.

#include "formats/node_list.h"

#include <string>
#include <vector>

struct BlifOutput {
  std::string name;
  NodeRef value; // a node of the list or a constant, never NODE_NULL
};

// The text of the netlist. inputs are the input names, listed in that order;
// a node's arg is an index into them. Names are the calculator's identifiers,
// which BLIF carries as they are; the nodes' nets are named "n.K", which no
// identifier can be.
std::string write_blif(const std::vector<std::string>& inputs, const std::vector<ListNode>& nodes,
                       const std::vector<BlifOutput>& outputs);
