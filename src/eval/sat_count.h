#pragma once
// Counting, picking and listing the satisfying assignments of a function.

#include "gbdd/gbdd.h"

#include <functional>
#include <string>
#include <vector>

// The number of assignments to the variables 0 to var_count - 1 that make the
// purely boolean f true. Every variable of f must be below var_count. Linear in
// the size of f; creates no node.
gbdd::TreeCount sat_count(const gbdd::GBdd& f, int var_count);

// One literal of a satisfying assignment: variable `index`, true unless `negative`.
struct SatLiteral {
  int index;
  bool negative;
};

// One satisfying assignment of the purely boolean f, as the literals of the
// path from the root that takes the low branch wherever it does not lead to
// false; in variable order. Empty when f is true or false (tell them apart by f).
std::vector<SatLiteral> sat_path(const gbdd::GBdd& f);

// Calls visit on each path from the root of the purely boolean f to true, low
// branch before high: the literals of the path, in variable order from the
// top. The paths are disjoint cubes whose sum is f; true has one, the empty
// cube, and false none. visit returns false to end the walk early; the walk
// then returns false. Each path costs at most one step per variable, since
// every branch other than false leads to true. Creates no node.
bool for_each_sat_cube(const gbdd::GBdd& f,
                       const std::function<bool(const std::vector<SatLiteral>&)>& visit);
