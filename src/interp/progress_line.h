#pragma once
// One line on standard error, at the terminal only, for work that runs past a
// second: redrawn in place at most ten times a second and wiped when the work
// ends, so that a script's output never holds it.

#include <chrono>
#include <string>

class ProgressLine {
public:
  // Shown only when `shown` (the run is interactive).
  explicit ProgressLine(bool shown);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Redraws the line as `text` and the seconds since the work began, once the
  // work has run a second and the last redraw is a tenth of a second old.
  // `text` is asked for only then.
  template <class Text> void update(Text text) {
    if (!shown) return;
    auto now = std::chrono::steady_clock::now();
    if (now - start < std::chrono::seconds(1)) return;
    if (drawn && now - last < std::chrono::milliseconds(100)) return;
    last = now;
    draw(text(), now);
  }
  // Writes a line of its own on the console, the progress line wiped first.
  void note(const char* text);
  // Wipes the line, before the work's results are printed.
  void wipe();

private:
  void draw(const std::string& text, std::chrono::steady_clock::time_point now);

  bool shown;
  bool drawn = false;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point last;
};
