#pragma once
// Reading the files that others wrote, with a bound: only a regular file is
// read, and only as long as it was when opened, so that a device, a pipe or a
// file that keeps growing cannot keep a reader going; an interrupt stops
// every reading loop.

#include <string>

// Reads the regular file path names whole into text: true on success;
// otherwise false with why in reason (the system's words, or "not a regular
// file"). Opening never waits for a writer, as a FIFO's would. Stops with
// gbdd::GBddAbort (INTERRUPT) once an interrupt was requested.
bool read_regular_file(const char* path, std::string& text, std::string& reason);

// Throws gbdd::GBddAbort (INTERRUPT) when an interrupt was requested: reading
// loops, which make no node, call it where the package would have stopped them.
void stop_if_interrupted();
