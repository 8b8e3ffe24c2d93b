/*
 * Reads DIMACS CNF line by line: blank and "c" lines are skipped, a "%" line stops the read, and
 * the one "p" line sets the counts. Every other line is split into integer words, each 0 closing
 * the clause being built, so a clause may span lines. An open clause and the clause count are
 * checked after the last line.
 */
#include "formats/dimacs.h"

#include "formats/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// A whole word as a decimal integer within long: an optional "-" and digits,
// every byte of the word; a NUL inside is no end of it.
bool parse_integer(const std::string& word, long& value) {
  // digits is where the digits start: 1 after a leading "-", else 0, so an empty word or a lone
  // "-" has none and fails.
  std::size_t digits = !word.empty() && word[0] == '-' ? 1 : 0;
  if (digits == word.size()) return false;
  for (std::size_t k = digits; k < word.size(); k++)
    if (word[k] < '0' || word[k] > '9') return false;
  char* end = nullptr;
  errno = 0;
  // The byte check leaves strtol nothing to skip or stop at, so errno is what catches a value
  // beyond long.
  value = std::strtol(word.c_str(), &end, 10);
  return errno == 0 && end == word.c_str() + word.size();
}

bool fail(FormatError& error, int line, const std::string& message) {
  error = {line, message};
  return false;
}

bool read_header(const std::string& raw, int line, long& vars, long& clauses, FormatError& error) {
  std::stringstream words(raw);
  std::string p, format, v, c, extra;
  words >> p >> format >> v >> c;
  // A missing word leaves its string empty, which fails the checks; a fifth word read into extra
  // is refused too.
  if (format != "cnf" || !parse_integer(v, vars) || !parse_integer(c, clauses) || vars < 0 ||
      clauses < 0 || vars > 100000000 || (words >> extra))
    return fail(error, line, "bad header, expected \"p cnf VARIABLES CLAUSES\"");
  return true;
}

} // namespace

bool read_dimacs(std::istream& text, CnfFormula& formula, FormatError& error) {
  formula = CnfFormula();
  long vars = 0;
  long expected = 0;
  bool header = false;
  std::vector<int> clause;
  int clause_line = 0; // where the open clause started
  int line = 0;
  std::string raw;
  while (std::getline(text, raw)) {
    stop_if_interrupted();
    line++;
    std::size_t first = raw.find_first_not_of(" \t\r");
    if (first == std::string::npos || raw[first] == 'c') continue;
    if (raw[first] == '%') break;
    if (raw[first] == 'p') {
      if (header) return fail(error, line, "second header");
      if (!read_header(raw.substr(first), line, vars, expected, error)) return false;
      header = true;
      formula.var_count = (int)vars;
      continue;
    }
    if (!header) return fail(error, line, "clause before the header \"p cnf VARIABLES CLAUSES\"");
    std::stringstream words(raw);
    for (std::string word; words >> word;) {
      long literal;
      if (!parse_integer(word, literal)) return fail(error, line, "bad literal \"" + word + "\"");
      if (literal == 0) {
        // A 0 ends the clause even when it is empty, so a line "0" adds an empty clause.
        formula.clauses.push_back(std::move(clause));
        clause.clear();
        continue;
      }
      // With 3 variables, -4 and 4 are refused. Since vars is at most 100000000, the casts to int
      // keep the value.
      if (literal > vars || literal < -vars)
        return fail(error, line,
                    "literal " + word + " beyond the " + std::to_string(vars) + " variable" +
                        plural(vars));
      if (clause.empty()) clause_line = line;
      clause.push_back((int)literal);
    }
  }
  // An empty file has no line 0: its fault is on its first, as in the other readers.
  if (!header) return fail(error, std::max(line, 1), "no header \"p cnf VARIABLES CLAUSES\"");
  if (!clause.empty()) return fail(error, clause_line, "clause without its final 0");
  if ((long)formula.clauses.size() != expected)
    return fail(error, line,
                std::to_string(formula.clauses.size()) + " clause" +
                    plural(formula.clauses.size()) + ", the header says " +
                    std::to_string(expected));
  return true;
}
