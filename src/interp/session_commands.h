#pragma once
// Sessions saved to and loaded from files, and variables written as BLIF
// netlists. The session's names, diagrams and definitions go down to the file
// formats as plain data, and come back up the same way.

#include "eval/exp_node.h"

class Interpreter;

// Writes the arguments, the diagram order, every variable and every user
// function to the file the string symbol names, replacing it whole or not at
// all.
void save_command(Interpreter& in, int file_symbol);
// Reads a session file into the session: all of it, or, when the file is
// damaged or disagrees with the session, nothing.
void load_command(Interpreter& in, int file_symbol);
// The same, for a file named on the command line; false when it failed.
bool load_session(Interpreter& in, const char* file);
// Writes the named variables (a list of EXP_IDENT leaves, released here) as
// one BLIF netlist.
void blif_command(Interpreter& in, int file_symbol, ExpNode* names);
// The parser's action for a definition read back from a session file: keeps
// the definition (the formals are a list of EXP_IDENT leaves, released here).
void capture_definition(Interpreter& in, int symbol, ExpNode* formals, ExpPtr body);
