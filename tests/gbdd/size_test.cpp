/*
 * Checks the diagram measures, the wide TreeCount counter, the support queries and the per-node
 * marks against brute-force walks, truth tables and small worked cases. The brute-force helpers
 * walk edges through low_of and high_of into ordinary sets: distinct ids give the node count and
 * distinct edges give the unsigned count. A node reached both plain and complemented therefore
 * counts once in the first and twice in the second. Several checks run again after
 * garbage_collect, so no measure or mark may depend on memo contents or on store layout.
 */
#include "gbdd/gbdd.h"
#include "gbdd/gbdd_internal.h"
#include "gbdd_test_util.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>

namespace gbdd {

namespace {

// Brute-force measures, by walking the diagram with ordinary sets.
void collect(Edge e, std::set<NodeId>& nodes, std::set<Edge>& edges) {
  // The edge set is also the visited set, so each shared sub-diagram is walked once per polarity,
  // while nodes records its id only once.
  if (is_leaf_edge(e) || !edges.insert(e).second) return;
  nodes.insert(id_of(e));
  collect(low_of(e), nodes, edges);
  collect(high_of(e), nodes, edges);
}

int brute_size(const GBdd& f) {
  std::set<NodeId> nodes;
  std::set<Edge> edges;
  collect(f.edge, nodes, edges);
  return static_cast<int>(nodes.size());
}

// Counts distinct edges rather than ids, so a node reached through both polarities counts twice.
int brute_unsigned_size(const GBdd& f) {
  std::set<NodeId> nodes;
  std::set<Edge> edges;
  collect(f.edge, nodes, edges);
  return static_cast<int>(edges.size());
}

// Counts the nodes of the diagram unfolded into a tree with no sharing; the cost grows with that
// count, so only small n keeps it cheap.
long brute_tree_size(Edge e) {
  if (is_leaf_edge(e)) return 0;
  return 1 + brute_tree_size(low_of(e)) + brute_tree_size(high_of(e));
}

} // namespace

using Size = GBddTest;

TEST_F(Size, MeasuresAgreeWithBruteForceAlsoAfterACollection) {
  std::mt19937_64 random(99);
  for (int round = 0; round < 40; round++) {
    // n cycles through 3 to 6, and the mask keeps only the table bits that n variables use.
    int n = 3 + round % 4;
    GBdd f = from_table(random() & table_mask(n), n);
    // The second pass repeats every check after a collection, so no measure may lean on memos or
    // on the layout left by the first pass.
    for (int pass = 0; pass < 2; pass++) {
      EXPECT_EQ(size(f), brute_size(f));
      // Complementing flips only the root edge, so the node count stays the same.
      EXPECT_EQ(size(!f), size(f));
      EXPECT_EQ(unsigned_size(f), brute_unsigned_size(f));
      EXPECT_EQ(unsigned_size(f), unsigned_size(f)); // each call draws its own key
      EXPECT_EQ(unsigned_size(!f), unsigned_size(f));
      EXPECT_EQ(tree_size(f), TreeCount(brute_tree_size(f.edge)));
      EXPECT_EQ(tree_size(!f), tree_size(f));
      garbage_collect();
    }
  }
}

TEST_F(Size, MeasuresOfSmallFunctions) {
  GBdd x1 = GBdd::variable(1), x2 = GBdd::variable(2);
  // For xor of x1 and x2, x1 reaches x2 through both polarities: 2 nodes, 3 edges, and a tree of
  // x1 plus two copies of x2, which is 3.
  struct Case {
    GBdd f;
    int size, unsigned_size;
    int tree_size;
  } cases[] = {
      {GBdd::TRUE_(), 0, 0, 0},
      {GBdd::FALSE_(), 0, 0, 0},
      {or_(x1, x2), 2, 2, 2},
      {xor_(x1, x2), 2, 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(size(c.f), c.size);
    EXPECT_EQ(unsigned_size(c.f), c.unsigned_size);
    // tree_size returns a TreeCount, compared as decimal text.
    EXPECT_EQ(tree_size(c.f).to_string(), std::to_string(c.tree_size));
  }
  // or_ and and_ have 2 nodes each and share one, so the chain's union is 2 + 2 - 1.
  GBddChain second{and_(x1, x2), nullptr};
  GBddChain first{or_(x1, x2), &second};
  EXPECT_EQ(shared_size(&first), 3); // x2's node is shared
  GBddChain one{x2, nullptr};
  GBddChain two{x1, &one};
  // x1 and x2 are one node each and share nothing.
  EXPECT_EQ(shared_size(&two), 2);
  EXPECT_EQ(shared_size(nullptr), 0);
}

TEST_F(Size, TreeSizeOutgrowsEveryMachineWordAtLinearCost) {
  // The expected text is 2^100 - 1, the node count of a full binary tree 100 levels deep; it is
  // far past 64 bits while the diagram stays small.
  EXPECT_EQ(tree_size(parity(0, 100)).to_string(), "1267650600228229401496703205375");
  TreeCount c(~std::uint64_t(0));
  // The all-ones word plus one must carry into a second word, giving 2^64.
  c += TreeCount(1);
  EXPECT_EQ(c.to_string(), "18446744073709551616");
  EXPECT_EQ(TreeCount(1000000000).to_string(), "1000000000");
  EXPECT_EQ(TreeCount().to_string(), "0");
}

TEST_F(Size, TreeCountShiftsAndAddsBeyondEveryWord) {
  TreeCount a(1);
  // 2^70 needs bits beyond the first 64-bit word.
  a.shift_left(70);
  EXPECT_EQ(a.to_string(), "1180591620717411303424");
  TreeCount b(0xFFFFFFFFFFFFFFFFull);
  b += TreeCount(1);
  EXPECT_EQ(b.to_string(), "18446744073709551616");
  TreeCount c(3);
  // 3 << 31 sets bits 31 and 32, giving 6442450944.
  c.shift_left(31);
  EXPECT_EQ(c.to_string(), "6442450944");
  // Zero shifted by any amount stays zero; the result of shift_left is used directly.
  EXPECT_EQ(TreeCount(0).shift_left(100).to_string(), "0");
}

TEST_F(Size, SupportOfFunctionsAndConstants) {
  // f depends on variables 3 and 7: support is their disjunction, support_cube their conjunction,
  // count 2, max 7.
  GBdd f = and_(GBdd::variable(3), GBdd::negated_variable(7));
  EXPECT_EQ(support(f), or_(GBdd::variable(3), GBdd::variable(7)));
  EXPECT_EQ(support(!f), support(f));
  EXPECT_EQ(support_cube(f), and_(GBdd::variable(3), GBdd::variable(7)));
  EXPECT_EQ(support_cube(!f), support_cube(f));
  EXPECT_EQ(support_count(f), 2);
  EXPECT_EQ(support_max(f), 7);
  for (const GBdd& c : {GBdd::TRUE_(), GBdd::FALSE_()}) {
    EXPECT_EQ(support(c), GBdd::FALSE_());
    EXPECT_EQ(support_cube(c), GBdd::TRUE_());
    EXPECT_EQ(support_count(c), 0);
    EXPECT_EQ(support_max(c), -1);
  }
  std::mt19937_64 random(5);
  for (int round = 0; round < 30; round++) {
    // Each bit survives two random masks with chance one in four, so functions that ignore some
    // variables come up often.
    Table t = random() & table_mask(5) & random();
    GBdd g = from_table(t, 5);
    GBdd expected = GBdd::FALSE_();
    // max ends at the last k that counts, since k rises.
    int count = 0, max = -1;
    for (int k = 0; k < 5; k++)
      if (table_depends_on(t, k, 5)) expected = or_(expected, GBdd::variable(k)), count++, max = k;
    EXPECT_EQ(support(g), expected) << t;
    EXPECT_EQ(support_count(g), count);
    EXPECT_EQ(support_max(g), max);
  }
  // Value leaves make a multi-valued diagram, and its support still holds only the decision
  // variable.
  GBdd valued = ite(GBdd::variable(2), GBdd::leaf(0x100), GBdd::leaf(0x200));
  EXPECT_EQ(support(valued), GBdd::variable(2));
}

TEST_F(Size, MarksArePerNodeAndPolarity) {
  GBdd f = from_table(0x2d, 3);
  // Marks are keyed by slot and by the edge's polarity: a mark put through f is not seen through
  // !f, and an unset slot reads 0.
  put_mark(f, 5, 9);
  EXPECT_EQ(get_mark(f, 5), 9);
  EXPECT_EQ(get_mark(f, 6), 0);
  EXPECT_EQ(get_mark(!f, 5), 0);
  put_mark(!f, 5, -3);
  EXPECT_EQ(get_mark(!f, 5), -3);
  EXPECT_EQ(get_mark(f, 5), 9);
  garbage_collect(); // marks survive collections
  EXPECT_EQ(get_mark(f, 5), 9);
  // A null GBdd reads 0 here rather than reporting an error.
  EXPECT_EQ(get_mark(GBdd(), 5), 0);
}

TEST_F(Size, SizesNeitherReadNorDisturbMarks) {
  GBdd f = from_table(0x2d, 3); // three nodes, one reached through both polarities
  int u = unsigned_size(f);
  put_mark(f, 1, 7);
  put_mark(!f, 1, 8);
  EXPECT_EQ(unsigned_size(f), u);
  EXPECT_EQ(unsigned_size(!f), u);
  // size is 3, while unsigned_size counts the doubly reached node twice.
  EXPECT_EQ(size(f), 3);
  EXPECT_EQ(get_mark(f, 1), 7);
  EXPECT_EQ(get_mark(!f, 1), 8);
  // depends_on also walks the diagram, yet mark slot 1 is left as it was.
  EXPECT_TRUE(f.depends_on(2));
  EXPECT_EQ(get_mark(f, 1), 7);
}

TEST_F(Size, MarksOnLeavesAreReported) {
  ErrorRecorder recorder;
  // Both calls print an internal error and the test goes on, so leaves are refused without ending
  // the process; the recorder counts both calls.
  EXPECT_EQ(CAPTURE_STDERR(get_mark(GBdd::TRUE_(), 1)),
            "Internal Error :\nGBdd get_mark:: cannot be called on leafs\n");
  EXPECT_EQ(CAPTURE_STDERR(put_mark(GBdd::FALSE_(), 1, 2)),
            "Internal Error :\nGBdd put_mark:: cannot be called on leafs\n");
  EXPECT_EQ(ErrorRecorder::calls, 2);
}

} // namespace gbdd
