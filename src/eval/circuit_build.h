#pragma once
// The functions of a netlist's outputs and of a CNF formula.

#include "formats/dimacs.h"
#include "formats/netlist.h"
#include "gbdd/gbdd.h"

#include <functional>
#include <vector>

// The function of each output of the checked netlist, in the order of its
// outputs, given the function of each input in the order of its inputs. Only
// the gates some output depends on are built, and an internal net is released
// as soon as its last reader is built. May collect.
// `between`, when given, runs after each gate, between two package operations.
std::vector<gbdd::GBdd> build_netlist(const Netlist& netlist,
                                      const std::vector<gbdd::GBdd>& inputs,
                                      const std::function<void()>& between = nullptr);

// The conjunction of the clauses, with vars[k - 1] standing for x_k. Clauses are
// conjoined pairwise in a balanced tree, so that each intermediate diagram
// speaks of a run of neighbouring clauses only. May collect. `between`, when
// given, runs after each conjunction, between two package operations.
gbdd::GBdd build_cnf(const CnfFormula& formula, const std::vector<gbdd::GBdd>& vars,
                     const std::function<void()>& between = nullptr);
