#include "interp/progress_line.h"

#include <cstdio>

ProgressLine::ProgressLine(bool shown_)
    : shown(shown_), start(std::chrono::steady_clock::now()), last(start) {}

ProgressLine::~ProgressLine() {
  wipe();
}

void ProgressLine::draw(const std::string& text, std::chrono::steady_clock::time_point now) {
  double seconds = std::chrono::duration<double>(now - start).count();
  // Back to the line's start, the text, and the rest of the old text erased.
  fprintf(stderr, "\r%s, %.0f s\033[K", text.c_str(), seconds);
  fflush(stderr);
  drawn = true;
}

void ProgressLine::wipe() {
  if (!drawn) return;
  fputs("\r\033[K", stderr);
  fflush(stderr);
  drawn = false;
}

void ProgressLine::note(const char* text) {
  if (!shown) return;
  wipe();
  fputs(text, stderr);
  fflush(stderr);
}
