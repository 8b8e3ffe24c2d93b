/*
 * Keeps the message state in file-scope variables: the verbosity level, the control-character
 * switch, the program name, two separate error counters and the spinner's tick and phase. Named
 * messages write a heading and then the formatted line to standard error, while calculator errors
 * go, escaped, to standard output. Every error path writes its text first and then passes it to
 * locate, which hands the first line to whatever locator msg_set_error_locator stored. Fatal and
 * internal errors exit with status 1 once located.
 */
#include "names/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// At 0, msg_info and msg_spin print nothing; msg_verbose prints only when its needed value is at
// most this level.
int level = 0;
int show_controls = 0;
const char* program_name = " ";
int error_count = 0;
int calc_error_count = 0;
// Starting at 1 rather than 0 brings the first spinner frame one call sooner: with period 3, the
// first frame comes on the third call and later frames on every fourth.
int spin_tick = 1;
int spin_phase = 0;
const char spinner[] = "|/-\\";
std::function<void(const std::string&)> error_locator;

std::string format_text(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  // A null buffer makes vsnprintf only measure, and it consumes the va_list it reads, hence the
  // copy; the real args stay fresh for the second call.
  int n = vsnprintf(nullptr, 0, format, again);
  va_end(again);
  // A negative result (a formatting failure) and an empty message both give an empty string.
  if (n <= 0) return std::string();
  // The extra byte holds the terminating NUL that vsnprintf writes; the resize then drops it.
  std::string text(std::size_t(n) + 1, '\0');
  vsnprintf(text.data(), text.size(), format, args);
  text.resize(std::size_t(n));
  return text;
}

// Hands an error's first line to the locator. Every error kind comes here, so
// an error added anywhere later is located without more ado.
void locate(const std::string& text) {
  // With no newline, find gives npos and substr keeps the whole text.
  if (error_locator) error_locator(text.substr(0, text.find('\n')));
}

// A progress message; a leading carriage return or backspace is made visible
// when show_controls is on, so a log of the output stays readable.
void progress(const char* format, va_list args) {
  // Only the first character is examined; skipping it lets the visible marker stand in its place.
  if (show_controls == 1 && format[0] == '\r') {
    fputs(" \n^R", stderr);
    format++;
  } else if (show_controls == 1 && format[0] == '\b') {
    fputs("\n^B", stderr);
    format++;
  }
  vfprintf(stderr, format, args);
  fflush(stderr);
}

// The message and a newline, after the heading of a named message; returns
// the message.
std::string line(const char* format, va_list args) {
  std::string text = format_text(format, args);
  fputs(text.c_str(), stderr);
  fputc('\n', stderr);
  return text;
}

} // namespace

int msg_level_on() {
  return level = 1;
}
int msg_set_level(int n) {
  return level = n;
}
int msg_level() {
  return level;
}
void msg_show_controls() {
  show_controls = 1;
}
void msg_set_program_name(const char* text) {
  program_name = text;
}
int msg_error_count() {
  return error_count;
}

int msg_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  fputs(text.c_str(), stderr);
  locate(text);
  return ++error_count;
}

int msg_stop_if_errors() {
  // Returns only when there are no errors; otherwise it exits.
  if (error_count == 0) return 0;
  fprintf(stderr, "*** %d Errors stop\n", error_count);
  exit(1);
}

void msg_warning(const char* format, ...) {
  fprintf(stderr, "%s Warning :\n", program_name);
  va_list args;
  va_start(args, format);
  line(format, args);
  va_end(args);
}

void msg_fatal(const char* format, ...) {
  fprintf(stderr, "%s Error :\n", program_name);
  va_list args;
  va_start(args, format);
  std::string text = line(format, args);
  va_end(args);
  locate(text);
  exit(1);
}

void msg_internal_error(const char* format, ...) {
  fputs("Sorry, Internal Error :\n", stderr);
  va_list args;
  va_start(args, format);
  std::string text = line(format, args);
  va_end(args);
  locate(text);
  exit(1);
}

int msg_spin(int period) {
  // A backspace written to a file or pipe would only clutter it, so the spinner draws only on a
  // terminal at a nonzero level.
  if (level == 0 || !isatty(2)) return level;
  if (spin_tick < period) {
    spin_tick++;
    return level;
  }
  spin_tick = 0;
  // The backspace puts the cursor back, so the next frame overwrites this one; the phase cycles
  // through the four spinner characters.
  fprintf(stderr, "%c\b", spinner[spin_phase]);
  fflush(stderr);
  spin_phase = (spin_phase + 1) % 4;
  return level;
}

int msg_verbose(int needed, const char* format, ...) {
  if (needed > level) return level;
  va_list args;
  va_start(args, format);
  progress(format, args);
  va_end(args);
  return level;
}

int msg_info(const char* format, ...) {
  if (level == 0) return level;
  va_list args;
  va_start(args, format);
  progress(format, args);
  va_end(args);
  return level;
}

std::string printable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 32 && c <= 126) || c == '\n') {
      out.push_back(ch);
      continue;
    }
    char hex[5];
    // Five bytes hold the backslash, the x, two hex digits and the NUL, so byte 7 becomes "\x07".
    snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
  }
  return out;
}

void msg_calc_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = printable_text(format_text(format, args));
  va_end(args);
  // Counted in calc_error_count, not error_count, so msg_stop_if_errors takes no notice of it.
  fwrite(text.data(), 1, text.size(), stdout);
  calc_error_count++;
  locate(text);
}

void msg_set_error_locator(std::function<void(const std::string&)> locator) {
  error_locator = std::move(locator);
}

int msg_calc_error_count() {
  return calc_error_count;
}

#ifdef BOOLCALC_FUZZ_RESET
void msg_reset() {
  level = 0;
  show_controls = 0;
  program_name = " ";
  error_count = 0;
  calc_error_count = 0;
  spin_tick = 1;
  spin_phase = 0;
}
#endif
