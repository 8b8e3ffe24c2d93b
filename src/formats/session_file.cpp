/*
 * Turns a Session into versioned, line-oriented text and back. write_session writes, in order: the
 * header, the arguments, the order, a node count, the node lines, the variable and function lines,
 * and then a crc line over all the text before it. read_session runs a Reader that walks the same
 * lines in the same order. Each step stops at the first fault and records its line and message. In
 * the text, nodes are numbered from 1 with '-' for a complemented edge; in a NodeRef that is twice
 * the number plus one.
 */
#include "formats/session_file.h"

#include "formats/crc32.h"
#include "formats/read_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr char MAGIC[] = "boolcalc-session";
constexpr int VERSION = 1;

// Any uint64 has at most twenty digits, so to_chars always fits in this buffer.
void append_number(std::string& out, std::uint64_t n) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, end);
}

// A node is written as its number, with '-' first when complemented: r = 7 gives 7 >> 1 = 3 and is
// written "-3".
void append_ref(std::string& out, NodeRef r) {
  if (r == NODE_TRUE) {
    out += 'T';
  } else if (r == NODE_FALSE) {
    out += 'F';
  } else if (r == NODE_NULL) {
    out += "null";
  } else {
    if (r & 1) out += '-';
    append_number(out, r >> 1);
  }
}

// Letters, digits, '_' and the apostrophe: the characters a name may use in the file.
bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '\'';
}

bool is_name(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word)
    if (!is_name_char(c)) return false;
  return true;
}

// Cuts the next word, up to a single space, off the front of a line.
std::string_view next_word(std::string_view& line) {
  // A doubled space yields an empty word, which each caller then rejects.
  std::size_t space = line.find(' ');
  std::string_view word = line.substr(0, space);
  line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  return word;
}

bool parse_number(std::string_view word, std::uint64_t& n) {
  // Rejecting leading zeros gives each number one spelling. from_chars must use the whole word, so
  // a sign or an overflow fails too.
  if (word.empty() || (word.size() > 1 && word[0] == '0')) return false;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  return ec == std::errc() && end == word.data() + word.size();
}

// A reference to a constant or to a node numbered from 1 to limit.
bool parse_ref(std::string_view word, std::uint64_t limit, NodeRef& r, std::string& fault) {
  if (word == "T") return r = NODE_TRUE, true;
  if (word == "F") return r = NODE_FALSE, true;
  bool complement = !word.empty() && word[0] == '-';
  if (complement) word.remove_prefix(1);
  std::uint64_t n;
  // Keeping n below 2^62 means n << 1 | 1 cannot overflow or reach NODE_NULL.
  if (!parse_number(word, n) || n == 0 || n > (UINT64_MAX >> 2)) {
    fault = "malformed node reference";
    return false;
  }
  // A node line passes its own index k as limit, so it can name only earlier nodes: the third node
  // line (k = 2) accepts "2" and rejects "3".
  if (n > limit) {
    fault = "node " + std::string(word) + " is not defined before this line";
    return false;
  }
  // "-3" becomes 3 << 1 | 1 = 7.
  r = n << 1 | (complement ? 1 : 0);
  return true;
}

// Tracks the read position, the start of the current line and the line count, so that fail can
// tell where each fault lies.
class Reader {
public:
  Reader(std::string_view text_, Session& session_, FormatError& error_)
      : text(text_), session(session_), error(error_) {}

  bool read() {
    std::string_view l;
    if (!next_line(l)) return fail("empty file, not a session file");
    std::string_view magic = next_word(l);
    // The header is the magic word, one space, and a version number with nothing after it.
    if (magic != MAGIC) return fail("not a session file");
    std::uint64_t version;
    if (!parse_number(l, version)) return fail("malformed header");
    if (version != VERSION)
      return fail("session format version " + std::string(l) + ", only version 1 is read");
    return arguments() && order() && nodes() && roots();
  }

private:
  bool fail(const std::string& message) {
    error = {line, message};
    return false;
  }

  // The next line without its newline; false at the end of the text. A last
  // line without a newline is no line: the file was cut short.
  bool next_line(std::string_view& l) {
    // A huge file spends its time here, one line at a time, so the interrupt check is made for
    // each line.
    stop_if_interrupted();
    line_start = pos;
    std::size_t end = text.find('\n', pos);
    // The line is counted even when no line follows, so a truncation fault names the line where
    // text was missing.
    line++;
    if (end == std::string_view::npos) return false;
    l = text.substr(pos, end - pos);
    pos = end + 1;
    return true;
  }

  bool truncated() { return fail("file ends early: it was cut short"); }

  bool arguments() {
    std::string_view l;
    if (!next_line(l)) return truncated();
    if (next_word(l) != "arguments") return fail("the arguments line is missing");
    // The views point into text, which outlives this set.
    std::unordered_set<std::string_view> seen;
    while (!l.empty()) {
      std::string_view name = next_word(l);
      if (!is_name(name)) return fail("malformed argument name");
      if (!seen.insert(name).second)
        return fail("argument \"" + std::string(name) + "\" is listed twice");
      session.arguments.emplace_back(name);
    }
    return true;
  }

  bool order() {
    std::string_view l;
    if (!next_line(l)) return truncated();
    if (next_word(l) != "order") return fail("the order line is missing");
    // Maps a name to its argument number. Each placed name is distinct, so when the counts match,
    // every argument appears exactly once.
    std::unordered_map<std::string_view, int> number;
    for (std::size_t k = 0; k < session.arguments.size(); k++)
      number.emplace(session.arguments[k], (int)k);
    std::vector<bool> placed(session.arguments.size());
    while (!l.empty()) {
      std::string_view name = next_word(l);
      auto found = number.find(name);
      if (found == number.end())
        return fail(std::string(1, '"').append(name).append("\" in the order is not an argument"));
      if (placed[found->second])
        return fail(std::string("argument \"").append(name).append("\" is ordered twice"));
      placed[found->second] = true;
      session.order.push_back(found->second);
    }
    if (session.order.size() != session.arguments.size())
      return fail("the order does not hold every argument");
    return true;
  }

  bool nodes() {
    std::string_view l;
    if (!next_line(l)) return truncated();
    std::uint64_t count;
    if (next_word(l) != "nodes" || !parse_number(l, count)) return fail("malformed nodes line");
    // Each node line takes at least six bytes: room for more would be wasted.
    session.nodes.reserve(std::min<std::uint64_t>(count, (text.size() - pos) / 6));
    std::string fault;
    for (std::uint64_t k = 0; k < count; k++) {
      if (!next_line(l)) return truncated();
      std::uint64_t arg;
      if (!parse_number(next_word(l), arg)) return fail("malformed node line");
      // The test comes before the cast to int, so the cast only sees numbers below the argument
      // count.
      if (arg >= session.arguments.size()) return fail("node tests no argument of the file");
      ListNode node{(int)arg, 0, 0};
      if (!parse_ref(next_word(l), k, node.low, fault)) return fail(fault);
      if (!parse_ref(next_word(l), k, node.high, fault)) return fail(fault);
      // Any extra word after the two references makes the line malformed.
      if (!l.empty()) return fail("malformed node line");
      session.nodes.push_back(node);
    }
    return true;
  }

  bool roots() {
    std::string_view l;
    std::string fault;
    // Variable and function lines can come in any order and number, until the crc line ends the
    // loop.
    for (;;) {
      if (!next_line(l)) return truncated();
      std::string_view head = next_word(l);
      if (head == "variable") {
        std::string_view name = next_word(l);
        if (!is_name(name)) return fail("malformed variable name");
        NodeRef r = NODE_NULL;
        // Only the literal "null" means the null function. Any other value must name a node from
        // the whole list.
        if (l != "null" && !parse_ref(l, session.nodes.size(), r, fault))
          return fail("variable \"" + std::string(name) + "\": " + fault);
        session.variables.push_back({std::string(name), r, line});
        continue;
      }
      if (head == "function") {
        if (l.empty()) return fail("function without a definition");
        session.functions.push_back({std::string(l), line});
        continue;
      }
      if (head != "crc") return fail("malformed line");
      return checksum(l);
    }
  }

  bool checksum(std::string_view word) {
    // This matches the writer, which computes the checksum over everything before the crc line.
    std::uint32_t want = crc32(text.substr(0, line_start));
    char hex[9];
    snprintf(hex, sizeof hex, "%08x", want);
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdef") != std::string_view::npos)
      return fail("malformed checksum line");
    if (word != hex) return fail("checksum does not match: the file is damaged");
    if (pos != text.size()) {
      // The fault is reported at the line after the crc line.
      line++;
      return fail("text after the checksum");
    }
    return true;
  }

  std::string_view text;
  Session& session;
  FormatError& error;
  std::size_t pos = 0;
  std::size_t line_start = 0;
  int line = 0;
};

} // namespace

std::string write_session(const Session& session) {
  std::string out;
  out.reserve(64 + session.nodes.size() * 20);
  out += MAGIC;
  out += ' ';
  append_number(out, VERSION);
  out += "\narguments";
  for (const std::string& name : session.arguments)
    out += ' ' + name;
  out += "\norder";
  for (int k : session.order)
    out += ' ' + session.arguments[k];
  out += "\nnodes ";
  append_number(out, session.nodes.size());
  out += '\n';
  for (const ListNode& n : session.nodes) {
    append_number(out, (std::uint64_t)n.arg);
    out += ' ';
    append_ref(out, n.low);
    out += ' ';
    append_ref(out, n.high);
    out += '\n';
  }
  for (const SessionVariable& v : session.variables) {
    out += "variable " + v.name + ' ';
    append_ref(out, v.value);
    out += '\n';
  }
  for (const SessionFunction& f : session.functions)
    out += "function " + f.definition + '\n';
  char line[16];
  // "crc ", eight hex digits, the newline and the terminator take fourteen bytes, so sixteen is
  // enough.
  snprintf(line, sizeof line, "crc %08x\n", crc32(out));
  out += line;
  return out;
}

bool read_session(std::string_view text, Session& session, FormatError& error) {
  // The session starts empty, so after a failed read it holds only what this text gave before the
  // fault.
  session = Session();
  return Reader(text, session, error).read();
}
