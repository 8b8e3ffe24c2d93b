#include "gbdd/gbdd.h"
#include "gbdd/gbdd_internal.h"
#include "gbdd_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace gbdd {

namespace {

// The process's resident high-water mark (VmHWM), in bytes.
std::uint64_t resident_peak() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) std::exit(10);
  unsigned long long kb = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "VmHWM: %llu kB", &kb) == 1) break;
  std::fclose(f);
  return std::uint64_t(kb) << 10;
}

// The n-queens constraint over variables row * n + column, conjoined a
// constraint at a time: its intermediate results grow far beyond its result.
GBdd queens(int n) {
  auto square = [n](int row, int col) { return GBdd::variable(row * n + col); };
  GBdd all = GBdd::TRUE_();
  for (int row = 0; row < n; row++) {
    GBdd some = GBdd::FALSE_();
    for (int col = 0; col < n; col++)
      some = or_(some, square(row, col));
    all = and_(all, some);
  }
  for (int row = 0; row < n; row++)
    for (int col = 0; col < n; col++)
      for (int r = row; r < n; r++)
        for (int c = 0; c < n; c++) {
          if (r == row && c <= col) continue;
          bool attacks = r == row || c == col || r - row == c - col || r - row == col - c;
          if (attacks) all = and_(all, or_(!square(row, col), !square(r, c)));
        }
  return all;
}

// Sanitized builds keep freed heap blocks in a quarantine and a record of the
// stack of every allocation, resident but no part of the program; the children
// of the sweep run without them.
void run_children_without_allocator_records() {
  std::string options = "quarantine_size_mb=0:malloc_context_size=0";
  if (const char* old = std::getenv("ASAN_OPTIONS"); old != nullptr && *old != 0)
    options = std::string(old) + ":" + options;
  setenv("ASAN_OPTIONS", options.c_str(), 1);
}

// The largest board of the sweep: sanitized builds are slow, and there the
// small boards already bind every limit up to a megabyte or so.
#ifndef LIMIT_SWEEP_LARGEST_QUEENS
#define LIMIT_SWEEP_LARGEST_QUEENS 8
#endif

constexpr std::uint64_t SMALLEST_LIMIT = 4 << 10;
// The kernel counts a process's resident pages in per-thread batches of 64
// page faults, so two readings of the same memory may differ by 64 pages.
constexpr std::uint64_t RESIDENT_READING_SLACK = 64 * 4096;

// Queens of growing size under the limit until the limit ends one, and the walks
// of size over what was built. Exits 2 to 4 on a wrong answer or a wrong abort.
void queens_under_limit(std::uint64_t limit) {
  set_memory_limit(limit);
  for (int n = 4; n <= LIMIT_SWEEP_LARGEST_QUEENS; n++) {
    try {
      GBdd q = queens(n);
      GBdd pair = and_(q, GBdd::variable(0));
      GBddChain second{pair, nullptr};
      GBddChain first{q, &second};
      if (shared_size(&first) < size(q) || unsigned_size(q) < size(q)) std::exit(2);
      if (tree_size(q) == TreeCount(0) || !q.depends_on(0)) std::exit(3);
    } catch (const GBddAbort& e) {
      if (e.reason != GBddAbort::MEMORY_LIMIT) std::exit(4);
      break;
    }
  }
  set_memory_limit(0);
}

// Resident memory now (VmRSS), in bytes; the high-water mark starts again from it.
std::uint64_t restart_resident_peak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr || std::fputs("5", f) < 0 || std::fclose(f) != 0) std::exit(11);
  return resident_peak();
}

// The child of one limit of the sweep; its exit status tells what failed. The
// same work first runs under the smallest limit, where the store never holds
// more than a few kilobytes: what the process is resident then, its code and
// stack touched, is the memory of the process with an empty store.
[[noreturn]] void sweep_child(std::uint64_t limit) {
  init_module(8);
  queens_under_limit(SMALLEST_LIMIT);
  garbage_collect();
  std::uint64_t empty_store = restart_resident_peak();
  queens_under_limit(limit);
  std::uint64_t peak = resident_peak();
  std::fprintf(stderr, "limit %llu: held at most %llu, resident %llu over %llu\n",
               (unsigned long long)limit, (unsigned long long)held_memory_peak(),
               (unsigned long long)(peak - empty_store), (unsigned long long)empty_store);
  if (held_memory_peak() > limit) std::exit(8);
#ifndef __SANITIZE_ADDRESS__
  // (The address sanitizer's shadow and allocator regions grow with the heap
  // and are no part of the program: there only the package's own figure counts.)
  if (peak > empty_store + limit + RESIDENT_READING_SLACK) std::exit(9);
#endif
  std::exit(check_store().empty() ? 0 : 5);
}

// Gives the process 64 MiB of address space beyond what it maps; exits 0 when
// the system's limit keeps within them.
[[noreturn]] void address_space_child() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  unsigned long long kb = 0;
  char line[256];
  while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) break;
  if (f != nullptr) std::fclose(f);
  constexpr std::uint64_t ROOM = std::uint64_t(64) << 20;
  rlimit as{rlim_t((kb << 10) + ROOM), RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &as) != 0) std::exit(2);
  std::uint64_t limit = system_memory_limit();
  std::exit(limit > 0 && limit <= ROOM ? 0 : 3);
}

} // namespace

// Under each limit, from a store of a few slots, the queens work: what the
// package holds never passes the limit, and the process's resident memory
// never passes the limit beyond what it was with an empty store.
TEST(MemoryLimitDeathTest, NeitherHeldNorResidentMemoryPassesTheLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  run_children_without_allocator_records();
  const std::uint64_t limits[] = {SMALLEST_LIMIT, 12 << 10, 40 << 10, 100 << 10, 300 << 10,
                                  1835410,        4 << 20,  9 << 20,  30039265};
  for (std::uint64_t limit : limits) {
    SCOPED_TRACE(limit);
    EXPECT_EXIT(sweep_child(limit), testing::ExitedWithCode(0), "");
  }
}

namespace {

// Variables made and held until the limit ends the making: a store full of
// live nodes that the limit keeps from growing.
std::vector<GBdd> fill_store() {
  std::vector<GBdd> filler;
  try {
    for (int k = 0;; k++)
      filler.push_back(GBdd::variable(200000 + k));
  } catch (const GBddAbort&) {
  }
  return filler;
}

} // namespace

// A store held at its limit, nearly all live: nodes made and dropped one after
// another end the operation at the first collection that frees too little,
// instead of collecting again every few nodes.
TEST(MemoryLimit, NearlyFullStoreEndsTheOperationInsteadOfCollectingAgain) {
  garbage_collect();
  // Room for the collector's stack, not for a larger store.
  set_memory_limit(held_memory() + (4 << 10));
  std::vector<GBdd> filler = fill_store();
  filler.resize(filler.size() - 20);
  long collections = memory.gc_count;
  bool ended = false;
  try {
    for (int k = 0; k < 2000; k++)
      GBdd::variable(1000000 + k); // made and dropped at once
  } catch (const GBddAbort& e) {
    ended = e.reason == GBddAbort::MEMORY_LIMIT;
  }
  long taken = memory.gc_count - collections;
  set_memory_limit(0);
  EXPECT_TRUE(ended);
  EXPECT_LE(taken, 1);
  filler.clear();
  garbage_collect();
  EXPECT_EQ(check_store(), "");
}

// A collection that the limit keeps from growing the store as far as it wants
// starts a budget of lookups: an operation that then looks its subproblems up
// again and again, as one does whose computed table the limit keeps small,
// ends as the limit's, leaving the store consistent; a collection that finds
// room again lifts the budget.
TEST(MemoryLimit, AStoreHeldAtItsLimitBoundsTheLookupsOfAnOperation) {
  GBdd f = parity(0, 400);
  std::vector<GBdd> variables; // the renamings below find them all
  for (int i = 0; i < 400; i++)
    variables.push_back(GBdd::variable(i));
  garbage_collect();
  EXPECT_EQ(lookup_budget, UINT64_MAX);
  set_memory_limit(held_memory() + (4 << 10));
  std::vector<GBdd> filler = fill_store();
  EXPECT_NE(lookup_budget, UINT64_MAX) << "the last collection could not grow the store";
  // The budget is seconds of work; a short one shows its end just as well.
  lookup_budget = cache_lookups + 5000;
  bool ended = false;
  // Renamings that make no node: each of the two identities draws a new stamp
  // when it follows the other, so every lookup misses.
  const RenameFn same[] = {[](int i) { return i; }, [](int i) { return i + 0; }};
  try {
    for (int k = 0; k < 1000; k++)
      EXPECT_EQ(rename(f, same[k % 2]), f);
  } catch (const GBddAbort& e) {
    ended = e.reason == GBddAbort::MEMORY_LIMIT;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(lookup_budget, UINT64_MAX) << "the next operation starts afresh";
  set_memory_limit(0);
  filler.clear();
  garbage_collect();
  EXPECT_EQ(lookup_budget, UINT64_MAX);
  EXPECT_EQ(size(f), 400);
  EXPECT_EQ(check_store(), "");
}

// A walk whose working list would pass the limit ends by it, and every mark
// it set is cleared again: the store stays consistent. The counts of nodes,
// questions that make no node, answer all the same by a walk that holds one
// path, and leave no mark either.
TEST(MemoryLimit, WalkEndedByTheLimitLeavesNoMark) {
  GBdd f = parity(0, 400); // 400 nodes, each reached through both polarities
  GBdd g = and_(f, GBdd::variable(400));
  int live = live_node_count(), g_size = size(g), g_unsigned = unsigned_size(g);
  set_memory_limit(held_memory() + 64);
  const std::vector<void (*)(const GBdd&)> walks = {
      [](const GBdd& h) { tree_size(h); },
      [](const GBdd& h) { h.depends_on(1000); },
  };
  int ended = 0;
  for (auto walk : walks) {
    try {
      walk(f);
    } catch (const GBddAbort& e) {
      ended += e.reason == GBddAbort::MEMORY_LIMIT;
    }
  }
  EXPECT_EQ(size(f), 400);
  EXPECT_EQ(unsigned_size(f), 799);
  EXPECT_EQ(size(g), g_size);
  EXPECT_EQ(unsigned_size(g), g_unsigned);
  EXPECT_EQ(live_node_count(), live);
  set_memory_limit(0);
  EXPECT_EQ(ended, static_cast<int>(walks.size()));
  EXPECT_EQ(size(f), 400);
  EXPECT_EQ(unsigned_size(f), 799);
  EXPECT_EQ(check_store(), "");
}

// The system's limit honours the address space RLIMIT_AS leaves the process.
TEST(MemoryLimitDeathTest, SystemLimitKeepsWithinTheAddressSpaceLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_GT(system_memory_limit(), 0u);
  EXPECT_EXIT(address_space_child(), testing::ExitedWithCode(0), "");
}

} // namespace gbdd
