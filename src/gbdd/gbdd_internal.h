#pragma once
// Internals of the GBdd package: the node record, the store, edge readers, the
// computed table and the recursive cores shared between the package's files.
// Used only inside src/gbdd (and by the package's own tests).

#include "gbdd/gbdd.h"

#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gbdd {

// ---- nodes and edges ------------------------------------------------------------------
// Nodes live in one growable array and are named by their slot number. An edge is
// the slot number shifted left by two with COMPLEMENT_BIT and BOOLEAN_BIT below it,
// so a node's child edges fit in 32 bits each and a handle's edge is the same word
// zero-extended. Slots below FIRST_SLOT are never handed out: their edges (0 to 15)
// are the null edge and the operation codes of the computed table, which can then
// never be mistaken for an operand.

using NodeId = std::uint32_t;
using Edge32 = std::uint32_t;

constexpr NodeId FIRST_SLOT = 4;
// The node of TRUE_EDGE and FALSE_EDGE, made by init_module. It is live for the
// whole run, yet in no unique-table chain and never on the free list: get_leaf
// answers the two boolean values without the table, and a collection skips the
// slot, clearing only its mark.
constexpr NodeId BOOLEAN_LEAF_SLOT = FIRST_SLOT;
// The largest store: 2^30 slots, the most an edge of 32 bits can name.
constexpr std::uint64_t MAX_SLOTS = std::uint64_t(1) << 30;

// Index written into every free slot, so that a stale edge trips the readers'
// assertion in checked builds instead of quietly sharing a reused slot.
constexpr int POISON_INDEX = INT_MIN;

// The two top bits of `next` are free (slot numbers stay below 2^30): the collector
// marks with MARK_BIT, and the read-only walks (sizes, dumps, depends_on) borrow
// both bits and clear them again before they return.
constexpr std::uint32_t MARK_BIT = 1u << 31;
constexpr std::uint32_t MARK2_BIT = 1u << 30;
constexpr std::uint32_t NEXT_MASK = ~(MARK_BIT | MARK2_BIT);

// Sixteen bytes: four nodes to a cache line. A value leaf keeps its value's low
// and high halves in `low` and `high`.
struct GBddNode {
  std::int32_t index; // variable, LEAF_INDEX for a leaf, POISON_INDEX when free
  Edge32 low;
  Edge32 high;
  std::uint32_t next; // unique-table chain or free list (0 ends both), and the marks
};
static_assert(sizeof(GBddNode) == 16);

// A unique-table bucket: the head of a chain threaded through the nodes' `next`
// fields, and a summary of the chain, the union of two bits of each chained
// node's hash (summary_bits). A lookup reads the chain only when the summary has
// both of its key's bits: most lookups that make a node then cost the bucket's
// read alone, not also a read of each node on the chain. A chain only grows
// between two rebuilds, which start every summary afresh, so no bit goes stale
// in a way that could hide a node.
struct GBddBucket {
  NodeId head;
  std::uint32_t summary;
};

struct GBddMemory {
  GBddNode* nodes;          // capacity slots; malloc'd and grown by realloc
  std::uint64_t capacity;   // slots in nodes
  std::uint64_t frontier;   // slots at and above it have never been used
  NodeId free_list;         // reclaimed slots below the frontier, lowest first after a collection
  std::uint64_t free_count; // slots on the free list
  GBddBucket* buckets;      // the unique table; bucket_count of them
  std::uint64_t bucket_count;
  // Creation serials, the cold part of a node, 48 bits: the low 32 in `serials`;
  // the high 16 in `serial_highs`, made only once a run has numbered 2^32 nodes
  // (until then every high part is 0, and most runs never get there).
  std::uint32_t* serials;
  std::uint16_t* serial_highs;
  std::uint64_t serial_counter;
  long allocation_count;
  int initial_capacity;
  long gc_count;
  double gc_seconds;
  long peak_live; // the most internal nodes a collection or a count has found live
  // What tells whether a full store is worth collecting: the handles that have let
  // go of an edge (destroyed or assigned), counted; that count and the slots in
  // use after the last collection, and whether that collection grew the store.
  std::uint64_t handle_releases;
  std::uint64_t releases_at_collection;
  std::uint64_t used_at_collection;
  bool collection_grew;
  std::uintptr_t true_value;
  std::uintptr_t false_value;
  GBdd* true_constant;
  GBdd* false_constant;
  GBdd* null_constant;
};

// ---- package-wide state (defined in memory.cpp, in build order) -------------
extern GBdd alive_head;
extern GBddMemory memory;
constexpr Edge TRUE_EDGE = (Edge(BOOLEAN_LEAF_SLOT) << 2) | BOOLEAN_BIT;
constexpr Edge FALSE_EDGE = TRUE_EDGE | COMPLEMENT_BIT;

// The last stamp drawn (see new_stamp); init_module resets it. A test may set it
// to bring the wrap near.
extern std::uint32_t stamp_counter;

// ---- variable order ------------------------------------------------------------
// A node's `index` field holds the LEVEL of its variable, its place in the order,
// so that every core compares node fields directly. The two maps below cover the
// first order_size indices and levels; every index at or past order_size sits at
// the level of the same number. Without reordering both maps stay empty and every
// level is its index. The public entries convert at the boundary.
extern int* index_level; // index -> level
extern int* level_index; // level -> index
extern int order_size;
// The largest variable index the public entries have met, or -1.
extern int index_high_water;

inline int level_of(int i) {
  return static_cast<unsigned>(i) < static_cast<unsigned>(order_size) ? index_level[i] : i;
}
inline int index_at(int level) {
  return static_cast<unsigned>(level) < static_cast<unsigned>(order_size) ? level_index[level]
                                                                          : level;
}
// Notes a variable index met at a public entry, for level_count.
inline void note_index(int i) {
  if (i > index_high_water && i != LEAF_INDEX) index_high_water = i;
}
// The most levels the maps cover: a variable index beyond it keeps its level.
constexpr int MAX_ORDER_SIZE = 1 << 24;
// Extends both maps to cover `count` levels (at most MAX_ORDER_SIZE), each new
// one at the level of its own number. Ends with GBddAbort::MEMORY_LIMIT when the
// maps would pass the limit.
void extend_order(int count);
// Forgets every change of the order: each level is its index again. Only for a
// store without internal nodes.
void reset_order();

// ---- edge readers -------------------------------------------------------------
inline NodeId id_of(Edge e) {
  return static_cast<NodeId>(e >> 2);
}
inline GBddNode* node_at(NodeId id) {
  return &memory.nodes[id];
}
inline GBddNode* node_of(Edge e) {
  GBddNode* n = &memory.nodes[e >> 2];
  assert(n->index != POISON_INDEX);
  return n;
}
inline Edge edge_to(NodeId id) {
  return Edge(id) << 2;
}
inline bool is_complemented(Edge e) {
  return (e & COMPLEMENT_BIT) != 0;
}
inline bool is_boolean_edge(Edge e) {
  return (e & BOOLEAN_BIT) != 0;
}
inline Edge negate(Edge e) {
  return e ^ COMPLEMENT_BIT;
}
inline bool same_node(Edge a, Edge b) {
  return (a >> 2) == (b >> 2);
}
inline int top_index(Edge e) {
  return node_of(e)->index;
}
// The top variable of two operands. By value: std::min would take the address of
// its arguments and so give each a slot of its own in a recursive frame.
inline int min_index(int a, int b) {
  return a < b ? a : b;
}
inline bool is_leaf_edge(Edge e) {
  return node_of(e)->index == LEAF_INDEX;
}

// The two cofactor readers: the only way child edges are taken.
inline Edge low_of(Edge e) {
  return node_of(e)->low ^ (e & COMPLEMENT_BIT);
}
inline Edge high_of(Edge e) {
  return node_of(e)->high ^ (e & COMPLEMENT_BIT);
}
// Cofactors by variable top, for an operand whose top may lie deeper.
inline Edge low_at(Edge e, int top) {
  return top_index(e) == top ? low_of(e) : e;
}
inline Edge high_at(Edge e, int top) {
  return top_index(e) == top ? high_of(e) : e;
}

// Starts loading the node of e: a core asks for its operands' nodes before it
// probes the computed table, so that the two memory accesses overlap instead of
// following one another.
inline void prefetch_node(Edge e) {
  __builtin_prefetch(&memory.nodes[e >> 2]);
}

// Hash of a pair of edges, for the per-call sets and maps of the walks that
// meet pairs of nodes.
struct EdgePairHash {
  std::size_t operator()(const std::pair<Edge, Edge>& p) const {
    return std::hash<Edge>()(p.first ^ (p.second * 0x9e3779b97f4a7c15ULL));
  }
};

// The value of a value leaf, kept in the two child fields.
inline std::uintptr_t leaf_value_of(const GBddNode* n) {
  return (std::uintptr_t(n->high) << 32) | n->low;
}

// The canonical form of a node's two child edges: a purely boolean node never
// stores a complemented high edge, so both are negated and the complement goes
// on the edge to the node instead. Returns the flags of that edge.
inline Edge canonical_children(Edge& high, Edge& low) {
  if (!is_boolean_edge(high) || !is_boolean_edge(low)) return 0;
  if (!is_complemented(high)) return BOOLEAN_BIT;
  high = negate(high);
  low = negate(low);
  return BOOLEAN_BIT | COMPLEMENT_BIT;
}

// ---- store (memory.cpp) -------------------------------------------------------------
// Edge of the canonical node (i, high, low); both edges rooted by the caller. May
// collect.
Edge get_node(int i, Edge high, Edge low);
inline Edge get_node(int i, const GBdd& high, const GBdd& low) {
  return get_node(i, high.edge, low.edge);
}

// The recursive cores' intermediate results, roots of the collector beside the
// live handles. A Root holds its edge on this stack from construction to
// destruction, as a local handle would on the alive list, but it costs two
// inlined stores instead of two calls that relink the list: the cores of
// conjunction and if-then-else ran some 4 % faster.
extern Edge* root_stack;
extern std::uint32_t root_count;
extern std::uint32_t root_capacity;
void grow_root_stack();
struct Root {
  explicit Root(Edge e) : edge(e) {
    if (root_count == root_capacity) grow_root_stack();
    root_stack[root_count++] = e;
  }
  ~Root() { root_count--; }
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;
  const Edge edge;
};

// ---- store primitives of reordering (memory.cpp) ------------------------------------
// A reordering keeps the nodes of each level in chains of its own, through the
// same `next` field: while it runs, the unique table's chains are stale and
// nothing may look a node up in them; rechain_store rebuilds them at its end.
// Whether `count` slots can be taken without a collection, growing the store
// when not; false when the limit forbids the growth. A grown store keeps its
// bucket array until rechain_store.
bool reserve_slots(std::uint64_t count);
// A free slot, from the free list or the never-used part; 0 when there is none.
// Never collects.
inline NodeId take_slot() {
  if (memory.free_list != 0) {
    NodeId id = memory.free_list;
    memory.free_list = node_at(id)->next;
    memory.free_count--;
    return id;
  }
  if (memory.frontier < memory.capacity) return NodeId(memory.frontier++);
  return 0;
}
// Gives the slot its creation serial.
inline void set_serial(NodeId id, std::uint64_t serial) {
  assert(serial >> 32 == 0 || memory.serial_highs != nullptr);
  memory.serials[id] = static_cast<std::uint32_t>(serial);
  if (memory.serial_highs != nullptr)
    memory.serial_highs[id] = static_cast<std::uint16_t>(serial >> 32);
}
// The slot made into the node (index, low, high), in no chain, with the next
// creation serial.
inline void init_node(NodeId id, int index, Edge32 low, Edge32 high) {
  GBddNode* n = node_at(id);
  n->index = index;
  n->low = low;
  n->high = high;
  n->next = 0;
  set_serial(id, ++memory.serial_counter);
}
// A slot of the reserved room made into the node (index, low, high), in no
// chain. Never collects. Inline: a swap of levels makes nodes by the million.
inline NodeId make_reserved_node(std::int32_t index, Edge32 low, Edge32 high) {
  NodeId id = take_slot();
  assert(id != 0);
  memory.allocation_count++;
  init_node(id, index, low, high);
  return id;
}
// Rebuilds every chain of the unique table, over as many buckets as the store's
// size asks for, from the slots; the free list stays as it is.
void rechain_store();
// The two children mixed into one word; its top bits are the best mixed.
inline std::uint64_t children_hash(Edge32 low, Edge32 high) {
  return ((std::uint64_t(high) << 32) | low) * 0x9E3779B97F4A7C15ull;
}
// The unique-table hash of a node with these fields.
inline std::uint64_t node_hash(std::int32_t index, Edge32 low, Edge32 high) {
  return children_hash(low, high) ^ std::uint64_t(std::uint32_t(index)) * 0xC2B2AE3D27D4EB4Full;
}
// The bucket of a node hash over the current table. The top half of the hash is
// the best mixed: scaled to the bucket count it picks the bucket, whatever that
// count is.
inline std::uint64_t bucket_of(std::uint64_t hash) {
  return (hash >> 32) * memory.bucket_count >> 32;
}
inline std::uint64_t node_bucket(std::int32_t index, Edge32 low, Edge32 high) {
  return bucket_of(node_hash(index, low, high));
}
// The two bits of a node hash that its bucket's summary holds, mixed again so
// that they do not follow from the bucket.
inline std::uint32_t summary_bits(std::uint64_t hash) {
  std::uint64_t f = (hash ^ (hash >> 29)) * 0xBF58476D1CE4E5B9ull;
  return (std::uint32_t(1) << (f >> 59)) | (std::uint32_t(1) << ((f >> 54) & 31));
}
// Returns a slot no edge reaches any more to the free list.
void release_slot(NodeId id);
// Forgets the marks of put_mark on a node that is released (size.cpp).
void drop_marks_of(NodeId id);
// Called at every swap boundary of a reordering, before the interrupt is
// looked at; null but in tests.
extern void (*swap_hook)();

// ---- automatic reordering (reorder.cpp) -----------------------------------------------
// The allocation count at which an automatic reordering is due; LONG_MAX while
// automatic reordering is off, so that the one test where nodes are made fails
// at once.
extern long reorder_at;
// Public entries under way, counted only by those that may restart or that call
// user code: an automatic reordering runs only between operations, so only an
// entry at depth 1 asks for one.
extern int entry_depth;
struct EntryScope {
  EntryScope() { entry_depth++; }
  ~EntryScope() { entry_depth--; }
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;
};
// Holds the order still while it lives: it counts as an entry with another
// inside, so no node made under it asks for a reordering. For walks that cannot
// start again (eval, which calls back, and print_sop, which has written part).
struct OrderHold {
  OrderHold() { entry_depth += 2; }
  ~OrderHold() { entry_depth -= 2; }
  OrderHold(const OrderHold&) = delete;
  OrderHold& operator=(const OrderHold&) = delete;
};
// Thrown where a node is made, once an automatic reordering is due: the
// operation unwinds to its public entry, which reorders and starts it again.
struct ReorderRequest {};
// Sifts for an automatic reordering and sets the next threshold.
void reorder_now();
// Runs a public entry's body, again from its operands after each automatic
// reordering it asked for. With automatic reordering off it only calls it.
template <class Body> inline GBdd reorderable(Body body) {
  if (reorder_at == LONG_MAX) return body();
  EntryScope scope;
  for (;;) {
    try {
      return body();
    } catch (const ReorderRequest&) {
      if (entry_depth > 1) throw; // the outermost entry restarts
      reorder_now();
    }
  }
}

// The number of slots a store of `capacity` slots grows to once a collection
// leaves `used` of them in use; `capacity` itself when the collection freed enough.
std::uint64_t grown_capacity(std::uint64_t capacity, std::uint64_t used);
// Whether a full store of `capacity` slots grows at once, without a collection:
// only when the last collection grew the store, found `used_at_collection`
// slots live, and no handle has let go of an edge since (`handle_released`
// false). The nodes made since are then an operation's own results, nearly all
// still wanted, and a collection would only walk them; but the store grows so at
// most to twice what the last collection found live, since some operations do
// drop intermediate results.
bool grows_without_collection(std::uint64_t capacity, std::uint64_t used_at_collection,
                              bool collection_grew, bool handle_released);
// Unique-table buckets for a store of `slots` slots.
std::uint64_t bucket_count_for(std::uint64_t slots);

// Edge of the leaf holding v. May collect.
Edge get_leaf(std::uintptr_t v);
// The creation serial of a slot.
std::uint64_t serial_of(NodeId id);
// Zero-filled memory for the node array and the tables; ends the run when the
// system refuses it.
void* map_table(std::size_t bytes);
void* remap_table(void* p, std::size_t old_bytes, std::size_t new_bytes);
// The table p of old_bytes (or none) as one of new_bytes, all zero. It keeps the
// pages it has: freed and asked for again, they would come back only after the
// system has found and zeroed them anew.
void* cleared_table(void* p, std::size_t old_bytes, std::size_t new_bytes);
void unmap_table(void* p, std::size_t bytes);
// The package's accounting of the memory it holds (memory.cpp). charge_bytes
// counts an allocation about to be made, or ends the operation with
// GBddAbort::MEMORY_LIMIT when it would pass the limit; release_bytes counts
// one freed. The tables count themselves in map_table and its kin.
void charge_bytes(std::size_t bytes);
void release_bytes(std::size_t bytes);
// Bytes a table of `bytes` holds: a mapped table holds whole pages, a block of the
// heap its header and rounding too.
std::uint64_t table_cost(std::size_t bytes);
// The memory of a table or a working array, zero-filled and not counted: from
// the heap when small, mapped when large. A large block given back leaves the
// process at once, where the heap would keep it resident for later requests,
// beyond what the package counts as held.
void* raw_block(std::size_t bytes);
void free_raw_block(void* p, std::size_t bytes);

// Allocator of the package's working arrays that grow with the store (stacks
// and lists of the walks, per-call maps): their memory counts toward the limit.
// An allocation the system refuses below the limit ends the run, as a table's does.
template <class T> struct CountedAllocator {
  using value_type = T;
  CountedAllocator() = default;
  template <class U> CountedAllocator(const CountedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    charge_bytes(table_cost(n * sizeof(T)));
    return static_cast<T*>(raw_block(n * sizeof(T)));
  }
  // The bytes are given back before the block: the other order makes GCC 12 take
  // the size, worked out from the freed pointers, for a use after free.
  void deallocate(T* p, std::size_t n) {
    release_bytes(table_cost(n * sizeof(T)));
    free_raw_block(p, n * sizeof(T));
  }
  template <class U> bool operator==(const CountedAllocator<U>&) const { return true; }
};
template <class T> using CountedVector = std::vector<T, CountedAllocator<T>>;
template <class K, class V, class H>
using CountedMap =
    std::unordered_map<K, V, H, std::equal_to<K>, CountedAllocator<std::pair<const K, V>>>;

// The nodes a read-only walk has marked with MARK_BIT or MARK2_BIT; the marks
// are cleared when the list goes, also when the walk ends early by the limit.
class MarkedNodes {
public:
  MarkedNodes() = default;
  MarkedNodes(const MarkedNodes&) = delete;
  MarkedNodes& operator=(const MarkedNodes&) = delete;
  ~MarkedNodes();
  // Sets `bit` on the node; listed first, so that a refused list leaves it unmarked.
  void mark(NodeId id, std::uint32_t bit);

private:
  CountedVector<NodeId> ids;
};

// Slots of the store, used or not.
inline long slot_count() {
  return static_cast<long>(memory.capacity);
}

// Internal nodes reachable from the edges of roots[0 .. count-1], each counted once
// whichever polarity reaches it; leaves are not counted.
long count_nodes(const Edge* roots, long count);
// The same count by a walk that holds one path down the diagrams and no list of
// what it marked: for a question at the memory limit, where the lists of the
// faster walks are refused. By polarity, a node reached through both
// polarities counts twice.
long count_nodes_in_place(const Edge* roots, long count, bool by_polarity);

// ---- computed table (cache.cpp) ------------------------------------------------------
// ORDER: operation codes stored as the third key word; they stay below the first
// edge (16), so an entry of a binary operation never matches one of ite.
enum OpCode : std::uint32_t {
  OP_AND = 1,
  OP_XOR = 2,
  OP_RESTRICT = 3,
  OP_CONSTRAIN = 4,
  OP_SMOOTH = 5,        // (f, variable)
  OP_FORALL = 6,        // (f, the set from f's top down)
  OP_FORALL_VAR = 7,    // (f, variable)
  OP_FORALL_X2MAX = 8,  // (f, index)
  OP_RENAME = 9,        // (f, stamp)
  OP_SHIFT = 10,        // (f, amount)
  OP_VAR_COFACTOR = 11, // (f, stamp)
  OP_SUPPORT_OR = 12,   // (f, 0)
  OP_SUPPORT_AND = 13,
};

// One entry: three key words and the result in sixteen bytes, four entries to a
// cache line.
struct CacheEntry {
  Edge32 a; // 0: empty (no operand is the null edge)
  Edge32 b;
  Edge32 c;
  Edge32 result;
};
static_assert(sizeof(CacheEntry) == 16);
// The computed table's entries for a store of `slots` slots, from a table of
// `size` entries that answered `hits` of `lookups` since it last changed size:
// one for every 16 slots (one for every 2 while that is at most 2^16 entries),
// and up to one for every 2 slots by doubling while it answers a tenth. Powers
// of two, at least 64.
std::uint64_t cache_size_for(std::uint64_t slots, std::uint64_t size, std::uint64_t lookups,
                             std::uint64_t hits);
extern CacheEntry* cache_table;
extern std::uint64_t cache_mask; // size - 1; the size is a power of two
extern std::uint64_t cache_lookups;
extern std::uint64_t cache_hits;
// The lookup at which the operation under way ends with GBddAbort::MEMORY_LIMIT,
// or UINT64_MAX. A store that its limit keeps from growing also keeps its
// computed table small, and an operation whose subproblems then no longer fit
// in the table looks the same ones up again and again, making hardly a node:
// on some netlists for ever. Each collection sets it (see collect).
extern std::uint64_t lookup_budget;
[[noreturn]] void lookups_exhausted();

inline CacheEntry& cache_entry(Edge a, Edge b, Edge c) {
  std::uint64_t h =
      (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (c * 0x165667B19E3779F9ull);
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return cache_table[(h ^ (h >> 32)) & cache_mask];
}

// Result cached for the key (a, b, c), or 0. c is the third operand of ite or
// the OpCode of any other operation; b is an operand, or what parameterises the
// operation (a variable, an amount, a stamp), so that an entry answers only for
// the same parameter.
inline Edge cache_get(Edge a, Edge b, Edge c) {
  cache_lookups++;
  const CacheEntry& e = cache_entry(a, b, c);
  if (e.a != a || e.b != b || e.c != c) {
    if (cache_lookups >= lookup_budget) lookups_exhausted();
    return 0;
  }
  cache_hits++;
  return e.result;
}
inline void cache_put(Edge a, Edge b, Edge c, Edge r) {
  cache_entry(a, b, c) = CacheEntry{static_cast<Edge32>(a), static_cast<Edge32>(b),
                                    static_cast<Edge32>(c), static_cast<Edge32>(r)};
}
// Starts loading the entry of a key that will be looked up soon.
inline void cache_prefetch(Edge a, Edge b, Edge c) {
  __builtin_prefetch(&cache_entry(a, b, c));
}
// Emptied by every collection: entries name slots that may be reused.
void cache_clear();
// Sizes the table for a store of `slots` slots; empties it.
void cache_resize(std::uint64_t slots);

// A stamp that no entry of the computed table holds, for an operation whose
// parameter cannot itself be a key word. When the counter wraps, the stamps drawn
// before come round again while entries may still hold them, so the table is
// emptied.
inline std::uint32_t new_stamp() {
  if (++stamp_counter == 0) cache_clear();
  return stamp_counter;
}

// Figures for store_stats.
std::uint64_t cache_entries();
std::uint64_t cache_bytes();
// Bytes of the table cache_resize(slots) makes.
std::uint64_t cache_bytes_for(std::uint64_t slots);

// Starts loading what the core of a binary operation on purely boolean a and b
// reads first: both nodes and the computed-table entry, unless one is the
// constant leaf. That is told from the edge alone: asking the node would wait
// for the very load this is to start.
inline void prefetch_pair(Edge a, Edge b, OpCode op) {
  if (same_node(a, TRUE_EDGE) || same_node(b, TRUE_EDGE)) return;
  prefetch_node(a);
  prefetch_node(b);
  if (a > b) std::swap(a, b);
  cache_prefetch(a, b, op);
}

// ---- recursive cores on purely boolean edges (core.cpp). May collect. ---------------
Edge rec_and(Edge a, Edge b);
Edge rec_xor(Edge a, Edge b);
Edge rec_ite(Edge c, Edge f, Edge g);
Edge rec_smooth(Edge f, int v); // v a level
Edge rec_or(Edge a, Edge b);    // the complement of rec_and on the complements
// Edge of ite(x, g, h), x the variable at `level`; g and h rooted by the caller.
// May collect.
Edge rec_ite_var(int level, Edge g, Edge h);

} // namespace gbdd
