#pragma once
// The extension commands, ":" followed by a word: counting, picking and
// listing solutions, covers, pictures, the store's figures, timing, and reading
// netlists and CNF files. Each prints on standard output, echo or not.

#include "eval/exp_node.h"
#include "gbdd/gbdd.h"

#include <functional>
#include <string>

class Interpreter;

void command_help();
void sat_count_command(Interpreter& in, ExpPtr tree);
void sat_command(Interpreter& in, ExpPtr tree);
// Lists the solutions of the tree's value as disjoint products, one a line,
// at most as many as count_symbol's text says (negated when it was written
// with a minus); count_symbol 0: all of them.
void allsat_command(Interpreter& in, ExpPtr tree, int count_symbol, bool negated);
void isop_command(Interpreter& in, ExpPtr tree);
// file_symbol 0: to standard output.
void dot_command(Interpreter& in, ExpPtr tree, int file_symbol);
void order_command(Interpreter& in);
void order_command(Interpreter& in, ExpNode* name_list);
// word_symbol 0: sift now; else "auto" or "off".
void reorder_command(Interpreter& in, int word_symbol);
// Runs a reordering of the store, counting it and its time for :stats.
void timed_reordering(Interpreter& in, const std::function<void()>& work);
// Sifts when automatic reordering is on and the reachable nodes passed the
// threshold. The memory limit ends the sifting only, keeping the order reached;
// an interrupt ends the command. Call it only between two package operations.
// `progress`, when given, is told of every swap of the sifting.
void reorder_if_due(Interpreter& in, const gbdd::SiftProgress& progress = nullptr);
void stats_command(Interpreter& in);
void time_command(Interpreter& in, int word_symbol);
void circuit_command(Interpreter& in, int file_symbol);
void cnf_command(Interpreter& in, int name_symbol, int file_symbol);
// Says the command is unknown and skips the rest of it, up to the next ";".
void unknown_command(Interpreter& in, int name_symbol);
