#pragma once
// Satisfying assignments written as products in the dnf notation: one
// solution, or the disjoint cubes of a function, one per line.

#include "eval/sat_count.h"
#include "gbdd/gbdd.h"

#include <cstdio>
#include <string>
#include <vector>

// The product of the literals in the dnf notation (a.-c), "1" for none;
// names[n] is the printed name of argument n.
std::string cube_text(const std::vector<SatLiteral>& cube, const std::vector<const char*>& names);

// Writes the disjoint cubes of the purely boolean f, its paths to true low
// before high, one per line, and "0" alone for false: at most limit lines,
// limit at least 1. With out null it only counts them. Returns the number of
// lines. With `more` given, the walk goes one cube past the limit, unwritten,
// and says whether there was one. An interrupt stops it between lines by
// throwing GBddAbort, as the package does where it makes nodes.
long write_cubes(FILE* out, const gbdd::GBdd& f, const std::vector<const char*>& names, long limit,
                 bool* more = nullptr);
