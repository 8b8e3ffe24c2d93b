/*
 * Formats satisfying cubes as dnf products. It writes or counts them one per line through
 * for_each_sat_cube, whose callback ends the walk by returning false.
 */
#include "output/cubes.h"

using gbdd::GBdd;
using gbdd::GBddAbort;
using gbdd::interrupt_requested;

std::string cube_text(const std::vector<SatLiteral>& cube, const std::vector<const char*>& names) {
  if (cube.empty()) return "1";
  std::string text;
  for (const SatLiteral& l : cube) {
    if (!text.empty()) text += ".";
    if (l.negative) text += "-";
    text += names[l.index];
  }
  return text;
}

long write_cubes(FILE* out, const GBdd& f, const std::vector<const char*>& names, long limit,
                 bool* more) {
  if (more) *more = false;
  // False still counts as one written line, "0".
  if (f == GBdd::FALSE_()) {
    if (out) fputs("0\n", out);
    return 1;
  }
  long lines = 0;
  try {
    for_each_sat_cube(f, [&](const std::vector<SatLiteral>& cube) {
      if (interrupt_requested()) throw GBddAbort{GBddAbort::INTERRUPT};
      if (lines == limit) { // only reached with `more`
        *more = true;
        return false;
      }
      if (out) fprintf(out, "%s\n", cube_text(cube, names).c_str());
      // Without more, the walk stops once limit lines are written. With more it continues one
      // extra call: for limit 2, the third cube sets *more unwritten.
      return ++lines < limit || more != nullptr;
    });
  } catch (const GBddAbort&) {
    if (out) fflush(out);
    throw;
  }
  if (out) fflush(out);
  return lines;
}
