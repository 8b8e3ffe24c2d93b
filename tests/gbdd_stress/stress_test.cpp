// Operations run against truth tables in a store of tiny blocks, so that a
// collection starts in the middle of nearly every recursive core.

#include "gbdd/gbdd.h"
#include "gbdd/gbdd_internal.h"
#include "gbdd_test_util.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace gbdd {

namespace {

constexpr int N = 5; // variables of the random functions

// Each test must see more than 50 collections, or its passes would prove little about collections
// that start inside an operation.
class Stress : public GBddTest {
protected:
  // Recording the counter here lets TearDown count only this test's collections.
  void SetUp() override { collections_before = memory.gc_count; }
  void TearDown() override {
    EXPECT_GT(memory.gc_count - collections_before, 50) << "collections did not run";
    GBddTest::TearDown();
  }
  // The generator is seeded with a fixed value, so each run sees the same tables.
  Table random_table() { return random() & table_mask(N); }
  std::mt19937_64 random{7};
  int collections_before = 0;
};

TEST_F(Stress, BooleanCoreSurvivesCollectionsInsideItsRecursion) {
  for (int round = 0; round < 40; round++) {
    Table a = random_table(), b = random_table(), c = random_table();
    GBdd fa = from_table(a, N), fb = from_table(b, N), fc = from_table(c, N);
    garbage_collect(); // empty memos: the operations below recurse all the way
    ASSERT_EQ(to_table(and_(fa, fb), N), a & b);
    ASSERT_EQ(to_table(or_(fa, fb), N), a | b);
    // rec_xor is the recursive core on raw edges, wrapped back into a GBdd.
    ASSERT_EQ(to_table(GBdd(rec_xor(fa.edge, fb.edge)), N), a ^ b);
    // ~a sets the bits above the table width, so the mask trims them.
    ASSERT_EQ(to_table(ite(fa, fb, fc), N), (a & b) | (~a & c & table_mask(N)));
    ASSERT_EQ(to_table(smooth(fa, round % N), N), exist_table(a, round % N, N));
    // An empty string from check_store is the pass condition after every round.
    ASSERT_EQ(check_store(), "");
  }
}

TEST_F(Stress, SupportSurvivesCollectionsInsideItsRecursion) {
  for (int round = 0; round < 40; round++) {
    Table a = random_table() & random_table();
    GBdd f = from_table(a, N);
    garbage_collect();
    GBdd expected_or = GBdd::FALSE_(), expected_and = GBdd::TRUE_();
    for (int k = 0; k < N; k++) {
      if (!table_depends_on(a, k, N)) continue;
      expected_or = or_(expected_or, GBdd::variable(k));
      expected_and = and_(expected_and, GBdd::variable(k));
    }
    ASSERT_EQ(support(f), expected_or);
    ASSERT_EQ(support_cube(f), expected_and);
    ASSERT_EQ(to_table(xor_(f, expected_or), N), a ^ to_table(expected_or, N));
    ASSERT_EQ(check_store(), "");
  }
}

TEST_F(Stress, CofactorsSurviveCollectionsInsideTheirRecursion) {
  Table mask = table_mask(N);
  for (int round = 0; round < 40; round++) {
    // c | 1 keeps the care table from being empty.
    Table f = random_table(), c = random_table() | 1;
    GBdd ff = from_table(f, N), cc = from_table(c, N);
    garbage_collect();
    // Only agreement where c is 1 is required; elsewhere the result is free.
    ASSERT_EQ((to_table(restrict(ff, cc), N) ^ f) & c, 0u);
    ASSERT_EQ((to_table(constrain(ff, cc), N) ^ f) & c, 0u);
    ASSERT_EQ((to_table(constrain_td(ff, cc), N) ^ f) & c & mask, 0u);
    ASSERT_EQ(to_table(low_cofactor(ff, round % N), N), low_table(f, round % N, N));
    ASSERT_EQ(to_table(high_cofactor(ff, round % N), N), high_table(f, round % N, N));
    ASSERT_EQ(check_store(), "");
  }
}

TEST_F(Stress, QuantifiersSurviveCollectionsInsideTheirRecursion) {
  for (int round = 0; round < 40; round++) {
    Table f = random_table();
    GBdd ff = from_table(f, N);
    // w is three steps from v modulo 5, so the cube always holds two distinct variables.
    int v = round % N, w = (round + 3) % N;
    GBdd cube = and_(GBdd::variable(v), GBdd::variable(w));
    garbage_collect();
    ASSERT_EQ(to_table(exist(cube, ff), N), exist_table(exist_table(f, v, N), w, N));
    ASSERT_EQ(to_table(forall(cube, ff), N), forall_table(forall_table(f, v, N), w, N));
    ASSERT_EQ(to_table(exist(v, ff), N), exist_table(f, v, N));
    ASSERT_EQ(to_table(forall(v, ff), N), forall_table(f, v, N));
    // forall_x2max is checked as universal quantification of every variable from v up to N-1.
    Table all = f;
    for (int k = v; k < N; k++)
      all = forall_table(all, k, N);
    ASSERT_EQ(to_table(forall_x2max(v, ff), N), all);
    ASSERT_EQ(check_store(), "");
  }
}

TEST_F(Stress, RenderingSurvivesCollectionsBetweenItsSteps) {
  for (int round = 0; round < 30; round++) {
    GBdd f = from_table(random_table(), N);
    garbage_collect();
    std::string text = default_sop(f);
    ASSERT_EQ(parse_default_sop(text), f) << text;
    ASSERT_EQ(check_store(), "");
  }
}

// Reverses the indices 0 to 4: 0 and 4 swap, 1 and 3 swap, 2 stays.
int mirror(int i) {
  return N - 1 - i;
}

TEST_F(Stress, RenamingSurvivesCollectionsInsideItsRecursion) {
  for (int round = 0; round < 30; round++) {
    Table f = random_table();
    GBdd ff = from_table(f, N);
    Table mirrored = 0;
    for (int a = 0; a < (1 << N); a++) {
      // Variable k of the source comes from bit mirror(k) of assignment a, so the mirrored table
      // at a reads f at source.
      int source = 0;
      for (int k = 0; k < N; k++)
        if ((a >> mirror(k)) & 1) source |= 1 << k;
      if ((f >> source) & 1) mirrored |= Table(1) << a;
    }
    garbage_collect();
    ASSERT_EQ(to_table(rename(ff, mirror), N), mirrored);
    // Shifting up 3 and back must give the identical diagram, not just an equal table.
    ASSERT_EQ(shift(shift(ff, 3), -3), ff);
    ASSERT_EQ(check_store(), "");
  }
}

TEST_F(Stress, OperationsBetweenReorderingsKeepEveryFunction) {
  std::vector<Table> tables;
  std::vector<GBdd> fs;
  for (int round = 0; round < 40; round++) {
    Table a = random_table(), b = random_table();
    GBdd fa = from_table(a, N);
    tables.push_back(a ^ b);
    fs.push_back(xor_(fa, from_table(b, N)));
    // Rotates an adjacent swap, a set_order naming two variables, and a sift; after each, every
    // function built so far must still match its table.
    switch (round % 3) {
    case 0: swap_levels(static_cast<int>(random() % (N - 1))); break;
    case 1: {
      int v = static_cast<int>(random() % N);
      set_order({v, (v + 1 + static_cast<int>(random() % (N - 1))) % N}); // two distinct indices
      break;
    }
    default: sift(); break;
    }
    ASSERT_EQ(check_store(), "") << "round " << round;
    for (std::size_t k = 0; k < fs.size(); k++)
      ASSERT_EQ(to_table(fs[k], N), tables[k]) << "round " << round;
  }
  // Puts the identity order back so the next test starts from it.
  std::vector<int> identity{0, 1, 2, 3, 4};
  set_order(identity);
}

} // namespace

} // namespace gbdd

int main(int argc, char** argv) {
  if (!gbdd::init_module(4)) return 1; // before any node exists
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
