#include "eval/sat_count.h"
#include "table_function.h"

#include <gtest/gtest.h>
#include <string>

using gbdd::and_;
using gbdd::GBdd;
using gbdd::is_false;
using gbdd::or_;
using gbdd::test_impl;
using gbdd::xor_;

namespace {

TEST(SatCount, CountsEqualTheTablesOnRandomFunctions) {
  std::mt19937 rng(15);
  for (int n = 0; n <= 8; n++) {
    for (int trial = 0; trial < 20; trial++) {
      Table t = random_table(rng, n);
      GBdd f = from_table(t, n);
      // Counted over two more variables than the function has: each doubles.
      EXPECT_EQ(sat_count(f, n + 2).to_string(), std::to_string(t.count() * 4))
          << "n=" << n << " table=" << t.to_string();
    }
  }
}

TEST(SatCount, CountsOverManyVariables) {
  EXPECT_EQ(sat_count(GBdd::TRUE_(), 100).to_string(), "1267650600228229401496703205376");
  EXPECT_EQ(sat_count(GBdd::FALSE_(), 100).to_string(), "0");
  GBdd f = and_(GBdd::variable(3), !GBdd::variable(99)); // a quarter of 2^100
  EXPECT_EQ(sat_count(f, 100).to_string(), "316912650057057350374175801344");
}

// The path is a satisfying product, and every positive literal on it was taken
// because the low branch at that point leads to false.
TEST(SatCount, PathTakesLowBranchesUnlessFalse) {
  std::mt19937 rng(7);
  for (int n = 1; n <= 6; n++) {
    for (int trial = 0; trial < 30; trial++) {
      Table t = random_table(rng, n);
      GBdd f = from_table(t, n);
      std::vector<SatLiteral> path = sat_path(f);
      if (f == GBdd::FALSE_() || f == GBdd::TRUE_()) {
        EXPECT_TRUE(path.empty());
        continue;
      }
      GBdd prefix = GBdd::TRUE_();
      int last = -1;
      for (const SatLiteral& l : path) {
        EXPECT_LT(last, l.index);
        last = l.index;
        GBdd v = GBdd::variable(l.index);
        if (!l.negative) {
          EXPECT_TRUE(is_false(and_(and_(prefix, !v), f))) << t.to_string();
        }
        prefix = and_(prefix, l.negative ? !v : v);
      }
      EXPECT_TRUE(test_impl(prefix, f)) << t.to_string();
    }
  }
}

// The cubes are paths in variable order; their sum is f and their sizes add
// up to its count, so no two overlap; the first is the path sat_path picks,
// the walk taking low branches first.
TEST(SatCount, CubesAreDisjointPathsWhoseSumIsTheFunction) {
  std::mt19937 rng(11);
  for (int n = 0; n <= 6; n++) {
    for (int trial = 0; trial < 30; trial++) {
      Table t = random_table(rng, n);
      GBdd f = from_table(t, n);
      GBdd sum = GBdd::FALSE_();
      std::size_t covered = 0;
      std::vector<std::vector<SatLiteral>> cubes;
      EXPECT_TRUE(for_each_sat_cube(f, [&](const std::vector<SatLiteral>& cube) {
        GBdd product = GBdd::TRUE_();
        int last = -1;
        for (const SatLiteral& l : cube) {
          EXPECT_LT(last, l.index) << t.to_string();
          last = l.index;
          product = and_(product, l.negative ? !GBdd::variable(l.index) : GBdd::variable(l.index));
        }
        sum = or_(sum, product);
        covered += std::size_t(1) << (n - cube.size());
        cubes.push_back(cube);
        return true;
      }));
      EXPECT_EQ(sum, f) << t.to_string();
      EXPECT_EQ(covered, t.count()) << t.to_string();
      if (f == GBdd::FALSE_()) {
        EXPECT_TRUE(cubes.empty());
        continue;
      }
      std::vector<SatLiteral> first = sat_path(f);
      ASSERT_EQ(cubes[0].size(), first.size()) << t.to_string();
      for (std::size_t k = 0; k < first.size(); k++) {
        EXPECT_EQ(cubes[0][k].index, first[k].index);
        EXPECT_EQ(cubes[0][k].negative, first[k].negative);
      }
    }
  }
}

TEST(SatCount, CubeWalkStopsWhenVisitSaysSo) {
  GBdd f = xor_(xor_(GBdd::variable(0), GBdd::variable(1)), GBdd::variable(2)); // 4 paths
  int seen = 0;
  EXPECT_FALSE(for_each_sat_cube(f, [&](const std::vector<SatLiteral>&) { return ++seen < 3; }));
  EXPECT_EQ(seen, 3);
  seen = 0;
  EXPECT_TRUE(for_each_sat_cube(GBdd::TRUE_(), [&](const std::vector<SatLiteral>& cube) {
    EXPECT_TRUE(cube.empty());
    return ++seen > 0;
  }));
  EXPECT_EQ(seen, 1);
}

} // namespace
