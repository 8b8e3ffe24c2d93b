/*
 * Keeps one owned record per symbol number in a vector that swap_record grows on demand, and
 * alongside it the argument symbols and their printed names in argument order. declare_arg appends
 * to both argument vectors and installs an ArgInfo; forget_args_from undoes that from the newest
 * end.
 */
#include "eval/ident_table.h"

#include "names/messages.h"
#include "names/symbol_table.h"

using gbdd::GBdd;

IdentTable::IdentTable(const SymbolTable& symbols_) : symbols(symbols_) {}

IdentInfo* IdentTable::record(int symbol) const {
  // Symbol 0 and any number beyond the vector give null without growing the table.
  if (symbol <= 0 || symbol >= (int)records.size()) return nullptr;
  return records[symbol].get();
}

std::unique_ptr<IdentInfo> IdentTable::swap_record(int symbol, std::unique_ptr<IdentInfo> info) {
  if (symbol >= (int)records.size()) records.resize(symbol + 1);
  std::swap(records[symbol], info);
  return info;
}

void IdentTable::set_const(int symbol, const GBdd& value) {
  if (record(symbol)) msg_fatal("set_const:: %s already defined", text_of(symbol));
  swap_record(symbol, std::make_unique<ConstInfo>(symbol, value));
}

GBdd IdentTable::declare_arg(int symbol) {
  // The argument number is the count before appending, so the first argument declared gets
  // variable 0.
  GBdd var = GBdd::variable(arg_count());
  arg_texts.push_back(text_of(symbol));
  arg_symbols.push_back(symbol);
  swap_record(symbol, std::make_unique<ArgInfo>(symbol, var));
  return var;
}

void IdentTable::forget_args_from(int count) {
  while (arg_count() > count) {
    // Swapping in null drops the ArgInfo, and the returned old record is destroyed here.
    swap_record(arg_symbols.back(), nullptr);
    arg_symbols.pop_back();
    arg_texts.pop_back();
  }
}

const char* IdentTable::text_of(int symbol) const {
  return symbols.text_of(symbol);
}
