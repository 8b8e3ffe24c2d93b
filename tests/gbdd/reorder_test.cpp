// Reordering: swaps, set_order and sifting keep every handle's function and the
// store's invariants, reach the sizes the order implies, and stop cleanly at a
// swap boundary.

#include "gbdd/gbdd.h"
#include "gbdd/gbdd_internal.h"
#include "gbdd_test_util.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace gbdd {

namespace {

constexpr int N = 6;

struct Held {
  GBdd f;
  Table t;
};

// Every test starts and ends in the index order: the store, and so its order, is
// shared by all the tests of a process.
class Reorder : public GBddTest {
protected:
  void SetUp() override { restore_index_order(); }
  void TearDown() override {
    set_auto_reorder(false);
    swap_hook = nullptr;
    clear_interrupt();
    set_memory_limit(0);
    restore_index_order();
    GBddTest::TearDown();
  }
  static void restore_index_order() {
    std::vector<int> identity(level_count());
    std::iota(identity.begin(), identity.end(), 0);
    set_order(identity);
  }
};

// The index of the top variable of a table's function in the current order, or
// LEAF_INDEX for a constant.
int top_of_table(Table t) {
  int top = LEAF_INDEX;
  for (int k = 0; k < N; k++)
    if (table_depends_on(t, k, N) && (top == LEAF_INDEX || level_of_index(k) < level_of_index(top)))
      top = k;
  return top;
}

void expect_functions(const std::vector<Held>& pool, const char* after) {
  ASSERT_EQ(check_store(), "") << after;
  for (const Held& h : pool) {
    ASSERT_EQ(to_table(h.f, N), h.t) << after;
    ASSERT_EQ(h.f.top_index(), top_of_table(h.t)) << after;
  }
}

std::vector<int> random_order(std::mt19937_64& random, int n) {
  std::vector<int> p(n);
  std::iota(p.begin(), p.end(), 0);
  std::shuffle(p.begin(), p.end(), random);
  return p;
}

} // namespace

TEST_F(Reorder, RandomReorderingsBetweenOperationsKeepEveryFunction) {
  std::mt19937_64 random(29);
  std::vector<Held> pool;
  for (int k = 0; k < N; k++)
    pool.push_back({GBdd::variable(k), var_table(k, N)});
  auto pick = [&]() -> Held& { return pool[random() % pool.size()]; };
  const Table all = table_mask(N);
  for (int step = 0; step < 1500; step++) {
    Held a = pick(), b = pick(), c = pick();
    int v = static_cast<int>(random() % N);
    Held r;
    switch (random() % 8) {
    case 0: r = {and_(a.f, b.f), a.t & b.t}; break;
    case 1: r = {or_(a.f, b.f), a.t | b.t}; break;
    case 2: r = {xor_(a.f, b.f), a.t ^ b.t}; break;
    case 3: r = {ite(a.f, b.f, c.f), (a.t & b.t) | (~a.t & c.t & all)}; break;
    case 4: r = {exist(v, a.f), exist_table(a.t, v, N)}; break;
    case 5: r = {high_cofactor(a.f, v), high_table(a.t, v, N)}; break;
    case 6:
      r = {ite_var(v, b.f, c.f), (var_table(v, N) & b.t) | (~var_table(v, N) & c.t & all)};
      break;
    default: r = {parse_default_sop(default_sop(a.f)), a.t}; break; // names by index
    }
    ASSERT_EQ(to_table(r.f, N), r.t) << "step " << step;
    ASSERT_EQ(r.f.depends_on(v), table_depends_on(r.t, v, N)) << "step " << step;
    pool.push_back(r);
    if (pool.size() > 30) pool.erase(pool.begin() + N + random() % (pool.size() - N));
    if (step % 11 != 0) continue;
    switch (random() % 4) {
    case 0: swap_levels(static_cast<int>(random() % (N - 1))); break;
    case 1: set_order(random_order(random, N)); break;
    case 2: sift(); break;
    default: garbage_collect(); break;
    }
    expect_functions(pool, ("reordering after step " + std::to_string(step)).c_str());
  }
}

namespace {
int renaming[N];
int renamed(int i) {
  return renaming[i];
}
} // namespace

TEST_F(Reorder, SetOrderGivesTheSizesOfTheSameFunctionsBuiltInThatOrder) {
  std::mt19937_64 random(31);
  for (int round = 0; round < 12; round++) {
    std::vector<GBdd> fs;
    for (int k = 0; k < 4; k++)
      fs.push_back(from_table(random() & table_mask(N), N));
    std::vector<int> p = random_order(random, N);
    // In the index order, variable p[k] renamed to k stands where p[k] will stand.
    for (int k = 0; k < N; k++)
      renaming[p[k]] = k;
    std::vector<int> expected;
    GBddChain* expected_chain = nullptr;
    std::vector<GBddChain> links(fs.size());
    for (std::size_t k = 0; k < fs.size(); k++) {
      links[k] = {rename(fs[k], renamed), expected_chain};
      expected_chain = &links[k];
      expected.push_back(size(links[k].f));
    }
    int expected_shared = shared_size(expected_chain);

    ASSERT_TRUE(set_order(p));
    for (int k = 0; k < N; k++)
      ASSERT_EQ(index_of_level(k), p[k]);
    GBddChain* chain = nullptr;
    std::vector<GBddChain> own(fs.size());
    for (std::size_t k = 0; k < fs.size(); k++) {
      EXPECT_EQ(size(fs[k]), expected[k]) << "round " << round;
      own[k] = {fs[k], chain};
      chain = &own[k];
    }
    EXPECT_EQ(shared_size(chain), expected_shared) << "round " << round;
    restore_index_order();
  }
}

TEST_F(Reorder, PartialAndInvalidOrders) {
  GBdd f = from_table(0x6996'1234'8421'f00fULL, N);
  Table t = to_table(f, N);
  ASSERT_TRUE(set_order({3, 1}));
  std::vector<int> levels;
  for (int l = 0; l < N; l++)
    levels.push_back(index_of_level(l));
  EXPECT_EQ(levels, (std::vector<int>{3, 1, 0, 2, 4, 5}));
  for (int k = 0; k < N; k++)
    EXPECT_EQ(index_of_level(level_of_index(k)), k);

  ErrorRecorder errors;
  long swaps = swap_count();
  std::string messages = CAPTURE_STDERR({
    EXPECT_FALSE(set_order({2, 4, 2}));
    EXPECT_FALSE(set_order({0, -1}));
    swap_levels(-1);
    swap_levels(level_count() - 1);
  });
  EXPECT_EQ(ErrorRecorder::calls, 4);
  EXPECT_NE(messages.find("GBdd set_order:: index 2 is out of range or repeated"),
            std::string::npos);
  std::string last = std::to_string(level_count() - 1) + " and " + std::to_string(level_count());
  EXPECT_NE(messages.find("GBdd swap_levels:: no levels " + last), std::string::npos);
  EXPECT_EQ(swap_count(), swaps);
  for (int l = 0; l < N; l++)
    EXPECT_EQ(index_of_level(l), levels[l]);
  EXPECT_EQ(to_table(f, N), t);
}

TEST_F(Reorder, QueriesAnswerByIndexAndByLevelOnceTheOrderDiffers) {
  GBdd f = and_(GBdd::variable(0), or_(GBdd::variable(1), GBdd::variable(5)));
  Table t = to_table(f, N);
  ASSERT_TRUE(set_order({5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(f.top_index(), 5);
  EXPECT_EQ(f.top_level(), 0);
  EXPECT_EQ(support_max(f), 5);
  EXPECT_EQ(support_count(f), 3);
  // Levels 4 and 5 hold indices 1 and 0.
  EXPECT_EQ(to_table(exist_x2max(4, f), N), exist_table(exist_table(t, 0, N), 1, N));
  // A variable first used now goes below every level the order holds.
  int fresh = level_count() + 3;
  GBdd x = GBdd::variable(fresh);
  EXPECT_EQ(level_of_index(fresh), fresh);
  EXPECT_GT(level_of_index(fresh), level_of_index(0));
  EXPECT_EQ(level_count(), fresh + 1);
  EXPECT_EQ(x.top_index(), fresh);
}

TEST_F(Reorder, SiftingFindsTheLinearOrderOfAPairedSum) {
  // x0.y0 + ... with every x declared first: x_k is index k and y_k index PAIRS+k.
  constexpr int PAIRS = 8;
  GBdd sum = GBdd::FALSE_();
  for (int k = 0; k < PAIRS; k++)
    sum = or_(sum, and_(GBdd::variable(k), GBdd::variable(PAIRS + k)));
  int before = size(sum);
  EXPECT_GT(before, 1 << PAIRS);
  SiftResult r = sift_converge();
  EXPECT_EQ(size(sum), 2 * PAIRS);
  EXPECT_LT(r.nodes_after, r.nodes_before);
  EXPECT_EQ(r.nodes_after, live_node_count());
  EXPECT_GT(r.swaps, 0);
  for (int k = 0; k < PAIRS; k++) // each x sits right beside its y
    EXPECT_EQ(std::abs(level_of_index(k) - level_of_index(PAIRS + k)), 1) << k;
}

// A ripple-carry adder: every output is symmetric in a_k and b_k, so sifting
// meets pairs side by side and moves them on as groups, which a group's move and
// its undoing must keep whole. From the declared order (every a before every b)
// each pair ends side by side; from any start every output keeps its value.
TEST_F(Reorder, SiftingKeepsSymmetricPairsTogether) {
  constexpr int BITS = 6;
  std::mt19937_64 random(43);
  for (int round = 0; round < 6; round++) {
    if (round > 0) set_order(random_order(random, 2 * BITS));
    std::vector<GBdd> outputs;
    GBdd carry = GBdd::FALSE_();
    for (int k = 0; k < BITS; k++) {
      GBdd a = GBdd::variable(k);
      GBdd b = GBdd::variable(BITS + k);
      outputs.push_back(xor_(xor_(a, b), carry));
      carry = or_(and_(a, b), and_(carry, or_(a, b)));
    }
    outputs.push_back(carry);
    sift();
    for (int k = 0; k < BITS && round == 0; k++)
      EXPECT_EQ(std::abs(level_of_index(k) - level_of_index(BITS + k)), 1) << round << " " << k;
    static unsigned sum; // the assignment eval reads: a in the low bits, b above
    for (sum = 0; sum < (1u << (2 * BITS)); sum++) {
      unsigned total = (sum & ((1u << BITS) - 1)) + (sum >> BITS);
      for (int k = 0; k <= BITS; k++)
        ASSERT_EQ(eval_bool(outputs[k], [](int i) { return int(sum >> i & 1); }), int(total >> k & 1))
            << round << " output " << k << " at " << sum;
    }
    EXPECT_EQ(check_store(), "") << round;
  }
}

// x.(z ^ w), z + (w ^ y) and x in the order x y w z: sifting one variable at a
// time stops above the fewest nodes of any order, which the converged sifting
// reaches by moving two neighbours together.
TEST_F(Reorder, ConvergedSiftingMovesNeighboursTogether) {
  const std::vector<int> start = {1, 2, 0, 3};
  std::vector<GBdd> outputs;
  {
    GBdd w = GBdd::variable(0), x = GBdd::variable(1), y = GBdd::variable(2), z = GBdd::variable(3);
    outputs = {and_(x, xor_(z, w)), or_(z, xor_(w, y)), x};
  }
  std::vector<int> order = {0, 1, 2, 3};
  int fewest = live_node_count();
  do {
    set_order(order);
    fewest = std::min(fewest, live_node_count());
  } while (std::next_permutation(order.begin(), order.end()));
  set_order(start);
  sift();
  EXPECT_GT(live_node_count(), fewest);
  set_order(start);
  sift_converge();
  EXPECT_EQ(live_node_count(), fewest);
  EXPECT_EQ(check_store(), "");
}

TEST_F(Reorder, AutomaticReorderingRestartsOperationsThatKeepTheirResults) {
  std::mt19937_64 random(41);
  std::vector<Held> pool;
  for (int k = 0; k < N; k++)
    pool.push_back({GBdd::variable(k), var_table(k, N)});
  const Table all = table_mask(N);
  long before = auto_reorder_count();
  set_auto_reorder(true, 16);
  for (int step = 0; step < 400; step++) {
    Held a = pool[random() % pool.size()], b = pool[random() % pool.size()];
    int v = static_cast<int>(random() % N);
    Held r;
    switch (random() % 5) {
    case 0: r = {and_(a.f, b.f), a.t & b.t}; break;
    case 1: r = {xor_(a.f, b.f), a.t ^ b.t}; break;
    case 2:
      r = {ite_var(v, a.f, b.f), (var_table(v, N) & a.t) | (~var_table(v, N) & b.t & all)};
      break;
    case 3: r = {forall(v, a.f), forall_table(a.t, v, N)}; break;
    default: r = {parse_default_sop(default_sop(a.f)), a.t}; break;
    }
    ASSERT_EQ(to_table(r.f, N), r.t) << "step " << step;
    pool.push_back(r);
    if (pool.size() > 30) pool.erase(pool.begin() + N + random() % (pool.size() - N));
  }
  EXPECT_GT(auto_reorder_count() - before, 2);
  expect_functions(pool, "after automatic reorderings");
}

TEST_F(Reorder, AutomaticReorderingWaitsForTheEndOfAPrint) {
  std::mt19937_64 random(47);
  for (int round = 0; round < 20; round++) {
    Table t = random() & table_mask(N);
    GBdd f = from_table(t, N);
    garbage_collect();         // no memo: the print makes nodes
    set_auto_reorder(true, 1); // due at the first node made
    std::string text = default_sop(f);
    set_auto_reorder(false);
    EXPECT_EQ(to_table(parse_default_sop(text), N), t) << text;
  }
}

TEST_F(Reorder, AutomaticReorderingKeepsAPairedSumSmallWhileItIsBuilt) {
  constexpr int PAIRS = 14; // built in the index order: 2^15 nodes
  set_auto_reorder(true);
  EXPECT_TRUE(auto_reorder());
  GBdd sum = GBdd::FALSE_();
  for (int k = 0; k < PAIRS; k++)
    sum = or_(sum, and_(GBdd::variable(k), GBdd::variable(PAIRS + k)));
  EXPECT_GT(auto_reorder_count(), 0);
  EXPECT_LT(size(sum), 1 << 10);
  std::mt19937_64 random(43);
  for (int round = 0; round < 200; round++) {
    std::uint64_t point = random();
    bool want = false;
    for (int k = 0; k < PAIRS; k++)
      want = want || (((point >> k) & 1) && ((point >> (PAIRS + k)) & 1));
    GBdd assigned = sum;
    for (int i = 0; i < 2 * PAIRS; i++)
      assigned = (point >> i) & 1 ? high_cofactor(assigned, i) : low_cofactor(assigned, i);
    ASSERT_EQ(assigned, want ? GBdd::TRUE_() : GBdd::FALSE_()) << round;
  }
  set_auto_reorder(false);
  EXPECT_FALSE(auto_reorder());
}

namespace {
long hook_calls;
long hook_at;
GBddAbort::Reason injected;
void inject() {
  if (++hook_calls != hook_at) return;
  if (injected == GBddAbort::INTERRUPT)
    request_interrupt();
  else
    set_memory_limit(held_memory());
}
} // namespace

TEST_F(Reorder, AnInterruptOrTheLimitAtAnySwapOfASiftLeavesTheFunctions) {
  for (GBddAbort::Reason reason : {GBddAbort::INTERRUPT, GBddAbort::MEMORY_LIMIT}) {
    for (hook_at = 1;; hook_at++) {
      restore_index_order();
      std::mt19937_64 random(37 + hook_at);
      std::vector<Held> pool;
      for (int k = 0; k < 5; k++) {
        Table t = random() & table_mask(N);
        pool.push_back({from_table(t, N), t});
      }
      hook_calls = 0;
      injected = reason;
      swap_hook = inject;
      bool stopped = false;
      try {
        sift_converge(); // its passes and the pass over pairs
      } catch (const GBddAbort& abort) {
        stopped = true;
        EXPECT_EQ(abort.reason, reason);
      }
      swap_hook = nullptr;
      clear_interrupt();
      set_memory_limit(0);
      expect_functions(pool, ("stopped at swap " + std::to_string(hook_at)).c_str());
      if (!stopped) break;
    }
    EXPECT_GT(hook_at, 3) << "the sift did too few swaps to be stopped among them";
  }
}

// A sift that finds the store full grows it between two swaps. The store's
// chains, left aside while the reordering keeps a table per level, must come back
// over the grown table: building the same function again then finds its nodes.
TEST(ReorderDeathTest, ASiftThatGrowsTheStoreLeavesItsChainsWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        init_module(100);
        constexpr int PAIRS = 8;
        auto paired_sum = [] {
          GBdd sum = GBdd::FALSE_();
          for (int k = 0; k < PAIRS; k++)
            sum = or_(sum, and_(GBdd::variable(k), GBdd::variable(PAIRS + k)));
          return sum;
        };
        GBdd sum = paired_sum();
        garbage_collect();
        // Every free slot taken by a held leaf: the sift's collection frees nothing.
        std::vector<GBdd> leaves;
        auto room = [] { return memory.free_count + (memory.capacity - memory.frontier); };
        for (std::uintptr_t v = 1000; room() > 0; v++)
          leaves.push_back(GBdd::leaf(v));
        long before = slot_count();
        sift_converge();
        if (slot_count() <= before) std::exit(2);
        if (size(sum) != 2 * PAIRS) std::exit(3);
        if (!check_store().empty()) std::exit(4);
        if (!(paired_sum() == sum)) std::exit(5);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

} // namespace gbdd

namespace gbdd {

// Variables given up go below the kept ones, each to the level of its number;
// the kept ones keep their order among themselves and every function over them
// its value, and a variable made again afterwards starts at the bottom.
TEST_F(Reorder, ForgottenVariablesGoBelowTheKeptOnes) {
  GBdd f = or_(and_(GBdd::variable(0), GBdd::variable(1)), GBdd::variable(2));
  Table t = to_table(f, N);
  {
    GBdd gone = and_(GBdd::variable(3), GBdd::variable(5)); // dead once forgotten
  }
  set_order({4, 1, 5, 0, 3, 2});
  forget_variables_from(3);
  EXPECT_EQ(check_store(), "");
  for (auto [index, level] : {std::pair{1, 0}, {0, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}})
    EXPECT_EQ(level_of_index(index), level) << "index " << index;
  EXPECT_EQ(to_table(f, N), t);
  EXPECT_EQ(and_(f, GBdd::variable(4)), and_(GBdd::variable(4), f)); // found, not made twice
  EXPECT_EQ(check_store(), "");
}

// A set is read in index order whatever the order: the set of a + b is a alone
// (a = 1 makes it true), also once b sits above a.
TEST_F(Reorder, AQuantifiersSetDoesNotDependOnTheOrder) {
  std::mt19937_64 random(41);
  const Table all = table_mask(N);
  for (int round = 0; round < 40; round++) {
    Table vt = random() & all;
    Table ft = random() & all;
    GBdd vars = from_table(vt, N);
    GBdd f = from_table(ft, N);
    restore_index_order();
    GBdd in_index_order = exist(vars, f);
    set_order(random_order(random, N));
    EXPECT_EQ(exist(vars, f), in_index_order) << "round " << round;
    EXPECT_EQ(forall(vars, !f), !in_index_order) << "round " << round;
  }
}

// No sifting ends with more live nodes than it started with.
TEST_F(Reorder, SiftingNeverEndsLarger) {
  std::mt19937_64 random(43);
  for (int round = 0; round < 30; round++) {
    std::vector<GBdd> held;
    for (int k = 0; k < 4; k++)
      held.push_back(from_table(random() & table_mask(N), N));
    set_order(random_order(random, N));
    SiftResult r = random() % 2 ? sift() : sift_converge();
    EXPECT_LE(r.nodes_after, r.nodes_before) << "round " << round;
  }
}

} // namespace gbdd
