// The node store: one growable array of node slots, the unique table threaded
// through the nodes, the free list and the mark-and-sweep collector. Its roots
// are the handles on the alive list and the edges on the root stack, where the
// recursive cores hold their intermediate results (see Root).
//
// Invariants, true whenever no store operation is running:
// - every live internal node and every live value leaf is in exactly one bucket
//   chain, the one its fields hash to, and that bucket's summary holds the two
//   bits of its hash; a free slot is in no chain and holds POISON_INDEX; slots
//   at and above the frontier were never used;
// - the boolean leaf, at BOOLEAN_LEAF_SLOT, is live from init_module on whether
//   or not anything reaches it, and is in no chain and not on the free list:
//   get_leaf answers the two boolean values without the table, and a collection
//   neither reclaims nor re-chains it (it only clears the leaf's mark). The slots
//   below it hold POISON_INDEX and are never handed out;
// - no internal node has equal children, and no two nodes are alike;
// - the stored high edge of a purely boolean node is never complemented;
// - along every path the level in the nodes' index fields strictly increases;
// - no node carries a mark bit.
// A collection can start inside any call that creates a node, so everything an
// operation still needs must then be reachable from a handle on the alive list
// or from an edge on the root stack.
// Nodes are named by slot number, never by address: growing the array moves it.

#include "gbdd/gbdd_internal.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace gbdd {

// ---- package-wide state, in build order --------------------------------------------
// ORDER: alive_head before everything else: constant-initialised, so it is linked
// to itself before any static initialiser of the program runs.
constinit GBdd alive_head{GBdd::Sentinel::ALIVE_HEAD};
GBddMemory memory;

std::uint32_t stamp_counter;

int* index_level = nullptr;
int* level_index = nullptr;
int order_size = 0;
int index_high_water = -1;

namespace {
// The storage behind index_level and level_index.
CountedVector<int> index_level_map;
CountedVector<int> level_index_map;
} // namespace

void extend_order(int count) {
  if (count > MAX_ORDER_SIZE) count = MAX_ORDER_SIZE;
  if (count <= order_size) return;
  // Each map's pointer follows its storage at once: a reserve that moves the
  // first map and then fails on the second by the limit must not leave the
  // pointer of the first on freed memory.
  index_level_map.reserve(count);
  index_level = index_level_map.data();
  level_index_map.reserve(count);
  level_index = level_index_map.data();
  for (int k = order_size; k < count; k++) {
    index_level_map.push_back(k);
    level_index_map.push_back(k);
  }
  index_level = index_level_map.data();
  level_index = level_index_map.data();
  order_size = count;
}

void reset_order() {
  CountedVector<int>().swap(index_level_map);
  CountedVector<int>().swap(level_index_map);
  index_level = nullptr;
  level_index = nullptr;
  order_size = 0;
  index_high_water = -1;
}

void drop_marks_of_dead_nodes(); // size.cpp: user marks die with their node

// ---- table memory ---------------------------------------------------------------------
// The node array and the tables are mapped directly, zero-filled, and large ones
// are asked for huge pages: they are read at random, and with small pages nearly
// every read of a large store would miss the address-translation cache too.
// Small tables come from the heap instead: a store that is made and dropped
// again and again (one per input of a test driver) would otherwise pay a
// mapping, its first-touch faults and, on unmapping, a flush of every core's
// address-translation cache each time. Which way a table was made follows from
// its size alone.

namespace {

constexpr std::size_t PAGE = 4096;
constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
constexpr std::size_t SMALL_TABLE = std::size_t(64) << 10;

std::size_t mapped_size(std::size_t bytes) {
  return (bytes + PAGE - 1) / PAGE * PAGE;
}

void advise_huge(void* p, std::size_t bytes) {
  if (bytes >= HUGE_PAGE) madvise(p, mapped_size(bytes), MADV_HUGEPAGE);
}

bool huge_aligned(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) % HUGE_PAGE == 0;
}

// A fresh zero-filled mapping of `size` bytes, a whole number of pages. One large
// enough for a huge page starts at a huge-page boundary: the system places a
// mapping at any page, and a table that starts between two boundaries has its
// first and last huge page split into small ones; a table that mremap moves
// from one boundary to another keeps its huge pages whole through the move,
// where a move to a misaligned place splits them all. Split, a large table read
// at random runs measurably slower, by a margin that changes from run to run
// with where the system put it.
void* map_pages(std::size_t size) {
  constexpr int PROTECTION = PROT_READ | PROT_WRITE;
  constexpr int FLAGS = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  if (size < HUGE_PAGE) return mmap(nullptr, size, PROTECTION, FLAGS, -1, 0);
  void* p = mmap(nullptr, size + HUGE_PAGE, PROTECTION, FLAGS, -1, 0);
  if (p == MAP_FAILED) return p;
  auto start = reinterpret_cast<std::uintptr_t>(p);
  std::uintptr_t aligned = (start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  std::uintptr_t end = start + size + HUGE_PAGE;
  if (aligned != start) munmap(p, aligned - start);
  if (end != aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  return reinterpret_cast<void*>(aligned);
}

} // namespace

// ---- accounting ------------------------------------------------------------------
// Every allocation of the package that grows with the store is counted here:
// the tables, the root stack and the working arrays of the walks. The limit is
// held against what is counted, at every moment, a table and its replacement
// together while both exist.

namespace {

std::uint64_t limit_bytes = 0; // 0: none
std::uint64_t held_bytes = 0;
std::uint64_t held_peak = 0;
// The program's own memory, outside the package; its allocator may count
// from any thread, before this file's other globals are made.
std::atomic<std::int64_t> outside = 0;

void count_bytes(std::uint64_t bytes) {
  held_bytes += bytes;
  if (held_bytes > held_peak) held_peak = held_bytes;
}

std::uint64_t outside_now() {
  std::int64_t n = outside.load(std::memory_order_relaxed);
  return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}

// The store and its tables get what the program's own memory leaves of the limit.
bool fits(std::uint64_t more) {
  if (limit_bytes == 0) return true;
  std::uint64_t taken = held_bytes + outside_now();
  return taken <= limit_bytes && more <= limit_bytes - taken;
}

} // namespace

void charge_bytes(std::size_t bytes) {
  if (!fits(bytes)) throw GBddAbort{GBddAbort::MEMORY_LIMIT};
  count_bytes(bytes);
}

void release_bytes(std::size_t bytes) {
  held_bytes -= bytes;
}

std::uint64_t table_cost(std::size_t bytes) {
  if (bytes == 0) return 0;
  if (bytes > SMALL_TABLE) return mapped_size(bytes);
  // A block from the heap takes its size, a header word, rounded up to sixteen
  // bytes and never less than thirty-two: the heap's own figure, so that a
  // working array of many small blocks is counted for what it really takes.
  return std::max<std::size_t>(32, (bytes + 8 + 15) / 16 * 16);
}

void* raw_block(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  if (bytes <= SMALL_TABLE) {
    void* p = std::calloc(1, bytes);
    if (p == nullptr) memory_exhausted();
    return p;
  }
  void* p = map_pages(mapped_size(bytes));
  if (p == MAP_FAILED) memory_exhausted();
  return p;
}

void free_raw_block(void* p, std::size_t bytes) {
  if (p == nullptr) return;
  if (bytes <= SMALL_TABLE)
    std::free(p);
  else
    munmap(p, mapped_size(bytes));
}

void* map_table(std::size_t bytes) {
  void* p = raw_block(bytes);
  advise_huge(p, bytes);
  count_bytes(table_cost(bytes));
  return p;
}

void* remap_table(void* p, std::size_t old_bytes, std::size_t new_bytes) {
  if (p == nullptr) return map_table(new_bytes);
  if (old_bytes <= SMALL_TABLE || new_bytes <= SMALL_TABLE) {
    void* q = map_table(new_bytes);
    std::memcpy(q, p, std::min(old_bytes, new_bytes));
    unmap_table(p, old_bytes);
    return q;
  }
  // Moved pages are not copied: the table never holds more than its larger size.
  // It grows in place when it can and starts at a huge-page boundary; otherwise it
  // moves to a fresh place that does.
  std::size_t old_size = mapped_size(old_bytes);
  std::size_t new_size = mapped_size(new_bytes);
  void* q = huge_aligned(p) || new_size < HUGE_PAGE ? mremap(p, old_size, new_size, 0) : MAP_FAILED;
  if (q == MAP_FAILED) {
    void* place = map_pages(new_size);
    if (place == MAP_FAILED) memory_exhausted();
    q = mremap(p, old_size, new_size, MREMAP_MAYMOVE | MREMAP_FIXED, place);
  }
  if (q == MAP_FAILED) memory_exhausted();
  advise_huge(q, new_bytes);
  release_bytes(table_cost(old_bytes));
  count_bytes(table_cost(new_bytes));
  return q;
}

void* cleared_table(void* p, std::size_t old_bytes, std::size_t new_bytes) {
  if (new_bytes != old_bytes) p = remap_table(p, old_bytes, new_bytes);
  std::memset(p, 0, std::min(old_bytes, new_bytes)); // the added pages are fresh zeroes
  return p;
}

void unmap_table(void* p, std::size_t bytes) {
  if (p == nullptr) return;
  free_raw_block(p, bytes);
  release_bytes(table_cost(bytes));
}

std::uint64_t memory_limit() {
  return limit_bytes;
}

std::uint64_t held_memory() {
  return held_bytes;
}

std::uint64_t held_memory_peak() {
  return held_peak;
}

namespace {

int init_count;
volatile std::sig_atomic_t interrupt_flag = 0;

const char TRUE_BDD_TEXT[] = "true_bdd";
const char FALSE_BDD_TEXT[] = "false_bdd";
// Slots of a fresh store: few, since the unique and computed tables are touched
// at random and each page touched for the first time costs a fault; a store
// that fills up doubles.
constexpr int DEFAULT_CAPACITY = (1 << 12) - FIRST_SLOT - 1;
#ifdef GBDD_GC_STRESS
constexpr int GC_STRESS_CAPACITY = 8;
#endif
// A collection that leaves less than this share of the slots free grows the
// store: collecting a nearly full store again and again costs more than the
// memory it saves. A smaller store is also a faster one: fewer of its reads
// miss the processor's caches. Below ROOMY_SLOTS the store keeps more room: its
// memory matters little there, and a store that holds some millions of live
// nodes through a long computation otherwise spends a large part of its time
// collecting them (a third fewer collections at three million slots, at no cost
// in slots: the store reaches the same sizes, only sooner).
constexpr double MIN_FREE_SHARE = 0.25;
constexpr double ROOMY_FREE_SHARE = 0.4;
constexpr std::uint64_t ROOMY_SLOTS = std::uint64_t(1) << 22;
// Below this many slots the store doubles; above it, it grows by a quarter, and
// past FINE_STEP_SLOTS by an eighth: the slots of a large store are most of the
// process's memory, and a smaller step leaves fewer of them unused once the
// store stops growing.
constexpr std::uint64_t DOUBLING_SLOTS = std::uint64_t(1) << 20;
constexpr std::uint64_t FINE_STEP_SLOTS = std::uint64_t(1) << 24;
// Slots per unique-table bucket: a chain holds up to two nodes on average, and
// a bucket, with its summary, takes 8 bytes, 4 a slot. A lookup that finds its
// node reads half a node more than with a bucket a slot; one that makes a node
// reads none, where it read one on most chains without the summary.
constexpr std::uint64_t SLOTS_PER_BUCKET = 2;
// Under a limit, a collection that leaves less than this share of the slots
// free, in a store that cannot grow, ends the operation: each few nodes more
// would cost another collection of a store that is nearly all live, and the
// operation would crawl on instead of ending.
constexpr double MIN_PROGRESS_SHARE = 0.125;
// What an operation may look up, after a collection that could not grow a
// store at its limit, before it ends as that limit's: a few seconds of work at
// any size, and never less than a few lookups for each slot.
constexpr std::uint64_t LOOKUPS_AT_LIMIT = std::uint64_t(1) << 24;
constexpr std::uint64_t LOOKUPS_PER_SLOT_AT_LIMIT = 8;

std::uintptr_t default_true_value() {
  return reinterpret_cast<std::uintptr_t>(TRUE_BDD_TEXT);
}
std::uintptr_t default_false_value() {
  return reinterpret_cast<std::uintptr_t>(FALSE_BDD_TEXT);
}

std::uint64_t bytes_per_slot() {
  return sizeof(GBddNode) + sizeof(std::uint32_t) +
         (memory.serial_highs != nullptr ? sizeof(std::uint16_t) : 0);
}

// Bytes of a store of `slots` slots with its unique table and computed table.
std::uint64_t store_bytes_for(std::uint64_t slots, std::uint64_t buckets) {
  return slots * bytes_per_slot() + buckets * sizeof(GBddBucket) + cache_bytes();
}

// Whether the next serial has a high part the store has no array for yet. The
// two places that make nodes (new_node and init_store) make the array first.
bool serial_highs_wanted() {
  return memory.serial_highs == nullptr && memory.serial_counter >= UINT32_MAX;
}

// The array of serial high parts, zero-filled: the high part of every older node.
void make_serial_highs() {
  memory.serial_highs =
      static_cast<std::uint16_t*>(map_table(memory.capacity * sizeof(std::uint16_t)));
}

void release_arrays() {
  unmap_table(memory.nodes, memory.capacity * sizeof(GBddNode));
  unmap_table(memory.buckets, memory.bucket_count * sizeof(GBddBucket));
  unmap_table(memory.serials, memory.capacity * sizeof(std::uint32_t));
  unmap_table(memory.serial_highs, memory.capacity * sizeof(std::uint16_t));
  unmap_table(cache_table, cache_bytes());
  cache_table = nullptr;
  cache_mask = 0;
  memory.nodes = nullptr;
  memory.buckets = nullptr;
  memory.serials = nullptr;
  memory.serial_highs = nullptr;
  memory.capacity = 0;
  memory.bucket_count = 0;
}

// Runs before every default-priority static initialiser of the program, so the
// store and its constants exist before any other static handle is built; at
// exit it releases the arrays after all those handles are gone.
struct StoreLifetime {
  StoreLifetime() {
    memory = GBddMemory{};
#ifdef GBDD_GC_STRESS
    init_module(GC_STRESS_CAPACITY);
#else
    init_module();
#endif
  }
  ~StoreLifetime() {
    release_arrays();
  }
};

StoreLifetime store_lifetime __attribute__((init_priority(101)));

double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace

// ---- sizing ---------------------------------------------------------------------------

std::uint64_t grown_capacity(std::uint64_t capacity, std::uint64_t used) {
  std::uint64_t free = capacity - std::min(used, capacity);
  double share = capacity < ROOMY_SLOTS ? ROOMY_FREE_SHARE : MIN_FREE_SHARE;
  if (double(free) >= share * double(capacity)) return capacity;
  std::uint64_t step = capacity < DOUBLING_SLOTS    ? capacity
                       : capacity < FINE_STEP_SLOTS ? capacity / 4
                                                    : capacity / 8;
  return std::min(capacity + step, MAX_SLOTS);
}

bool grows_without_collection(std::uint64_t capacity, std::uint64_t used_at_collection,
                              bool collection_grew, bool handle_released) {
  if (!collection_grew || handle_released) return false;
  return grown_capacity(capacity, capacity) <= 2 * used_at_collection;
}

// At least 64 buckets: a store made a few slots at a time, for a test or under a
// limit of a few kilobytes, gets tables to match.
std::uint64_t bucket_count_for(std::uint64_t slots) {
  return std::max<std::uint64_t>(64, slots / SLOTS_PER_BUCKET);
}

// ---- unique table ---------------------------------------------------------------------

namespace {

void insert_node(NodeId id, std::uint64_t hash) {
  GBddBucket& b = memory.buckets[bucket_of(hash)];
  node_at(id)->next = b.head;
  b.head = id;
  b.summary |= summary_bits(hash);
}

// Rebuilds every chain over a bucket array of `count` buckets, and the free list
// in slot order unless `keep_free`, which leaves the free list as it is. With
// `sweep`, a node the collector left unmarked is reclaimed on the way and the
// marks are cleared; returns the number reclaimed. Creates no node, so it cannot
// collect.
long rebuild_chains(std::uint64_t count, bool sweep, bool keep_free = false) {
  memory.buckets = static_cast<GBddBucket*>(cleared_table(
      memory.buckets, memory.bucket_count * sizeof(GBddBucket), count * sizeof(GBddBucket)));
  memory.bucket_count = count;
  if (!keep_free) {
    memory.free_list = 0;
    memory.free_count = 0;
  }
  long reclaimed = 0;
  constexpr std::uint64_t AHEAD = 16; // slots whose buckets are asked for in advance
  for (std::uint64_t id = memory.frontier; id-- > FIRST_SLOT + 1;) {
    if (id >= FIRST_SLOT + 1 + AHEAD) {
      const GBddNode* later = node_at(NodeId(id - AHEAD));
      if (later->index != POISON_INDEX)
        __builtin_prefetch(&memory.buckets[node_bucket(later->index, later->low, later->high)], 1);
    }
    GBddNode* n = node_at(NodeId(id));
    if (sweep && n->index != POISON_INDEX && (n->next & MARK_BIT) == 0) {
      n->index = POISON_INDEX;
      reclaimed++;
    }
    if (n->index == POISON_INDEX) {
      if (keep_free) continue;
      n->next = memory.free_list;
      memory.free_list = NodeId(id);
      memory.free_count++;
      continue;
    }
    insert_node(NodeId(id), node_hash(n->index, n->low, n->high));
  }
  return reclaimed;
}

// The most the package holds while the store grows to `slots` slots with
// `buckets` buckets, step by step as grow_store takes them: each array and table
// moved in turn, the computed table before the unique table's buckets, and a
// small one, copied, held twice meanwhile.
std::uint64_t growth_peak(std::uint64_t slots, std::uint64_t buckets) {
  std::uint64_t now = held_bytes;
  std::uint64_t peak = now;
  auto replace = [&](std::uint64_t old_bytes, std::uint64_t new_bytes, bool both_meanwhile) {
    std::uint64_t after = now - table_cost(old_bytes) + table_cost(new_bytes);
    peak = std::max({peak, after, both_meanwhile ? now + table_cost(new_bytes) : after});
    now = after;
  };
  auto move = [&](std::uint64_t old_bytes, std::uint64_t new_bytes) {
    replace(old_bytes, new_bytes,
            old_bytes != 0 && (old_bytes <= SMALL_TABLE || new_bytes <= SMALL_TABLE));
  };
  move(memory.capacity * sizeof(GBddNode), slots * sizeof(GBddNode));
  move(memory.capacity * sizeof(std::uint32_t), slots * sizeof(std::uint32_t));
  if (memory.serial_highs != nullptr)
    move(memory.capacity * sizeof(std::uint16_t), slots * sizeof(std::uint16_t));
  std::uint64_t cache_now = cache_bytes();
  std::uint64_t cache_new = cache_bytes_for(slots);
  if (cache_new != cache_now) move(cache_now, cache_new);
  if (buckets != memory.bucket_count)
    move(memory.bucket_count * sizeof(GBddBucket), buckets * sizeof(GBddBucket));
  return peak;
}

// Gives the store's arrays `slots` slots and the computed table its size for
// them; false, and the store as it was, when that would pass the memory limit at
// any step. The array keeps its slot numbers, so every edge stays valid; the
// chains still hang from the old buckets, over which the caller rebuilds them.
bool grow_arrays(std::uint64_t slots) {
  if (slots > MAX_SLOTS) slots = MAX_SLOTS;
  if (slots <= memory.capacity) return false;
  if (limit_bytes != 0 && growth_peak(slots, bucket_count_for(slots)) > limit_bytes) return false;
  memory.nodes = static_cast<GBddNode*>(
      remap_table(memory.nodes, memory.capacity * sizeof(GBddNode), slots * sizeof(GBddNode)));
  memory.serials = static_cast<std::uint32_t*>(remap_table(
      memory.serials, memory.capacity * sizeof(std::uint32_t), slots * sizeof(std::uint32_t)));
  if (memory.serial_highs != nullptr)
    memory.serial_highs = static_cast<std::uint16_t*>(
        remap_table(memory.serial_highs, memory.capacity * sizeof(std::uint16_t),
                    slots * sizeof(std::uint16_t)));
  memory.capacity = slots;
  cache_resize(slots);
  return true;
}

// Grows the arrays to `want` slots or, under the limit, to the most that fits down
// to `least`, a growth still worth its rebuilt tables; whether they grew.
bool grow_arrays_within_limit(std::uint64_t want, std::uint64_t least) {
  while (!grow_arrays(want)) {
    if (want <= least) return false;
    want = std::max(least, memory.capacity + (want - memory.capacity) / 2);
  }
  return true;
}

// Rebuilds the chains over as many buckets as the store's size asks for, when
// that is not the number it has.
void fit_buckets() {
  std::uint64_t buckets = bucket_count_for(memory.capacity);
  if (buckets != memory.bucket_count) rebuild_chains(buckets, false);
}

// Gives the store `slots` slots, with its chains over a table to match; false,
// and the store as it was, when that would pass the memory limit at any step.
bool grow_store(std::uint64_t slots) {
  if (!grow_arrays(slots)) return false;
  fit_buckets();
  return true;
}

int collect(bool may_grow);

// A slot for a new node: from the free list, from the never-used part, after a
// collection, or from a larger store. May collect.
NodeId new_node() {
  if (interrupt_flag) throw GBddAbort{GBddAbort::INTERRUPT};
  if (memory.allocation_count >= reorder_at && entry_depth == 1) throw ReorderRequest{};
  // The first serial past 32 bits needs the array of high parts. Made here, before
  // a slot is taken, it is held to the limit as a larger store would be.
  if (serial_highs_wanted()) {
    if (!fits(table_cost(memory.capacity * sizeof(std::uint16_t))))
      throw GBddAbort{GBddAbort::MEMORY_LIMIT};
    make_serial_highs();
  }
#ifdef GBDD_GC_STRESS
  // Collector-safety builds collect before every allocation, so a result not
  // held in a handle is reclaimed at once and shows up as a wrong answer.
  garbage_collect();
#endif
  NodeId id = take_slot();
  if (id == 0) {
    std::uint64_t before = memory.capacity;
    bool grown =
        grows_without_collection(memory.capacity, memory.used_at_collection, memory.collection_grew,
                                 memory.handle_releases != memory.releases_at_collection) &&
        grow_store(grown_capacity(memory.capacity, memory.capacity));
    if (!grown) collect(true);
    std::uint64_t room = memory.free_count + (memory.capacity - memory.frontier);
    if (limit_bytes != 0 && memory.capacity == before &&
        double(room) < MIN_PROGRESS_SHARE * double(memory.capacity))
      throw GBddAbort{GBddAbort::MEMORY_LIMIT};
    id = take_slot();
    if (id == 0) {
      if (limit_bytes != 0) throw GBddAbort{GBddAbort::MEMORY_LIMIT};
      memory_exhausted();
    }
  }
  memory.allocation_count++;
  return id;
}

} // namespace

std::uint64_t lookup_budget = UINT64_MAX;

void lookups_exhausted() {
  lookup_budget = UINT64_MAX; // the next operation starts afresh
  throw GBddAbort{GBddAbort::MEMORY_LIMIT};
}

void memory_exhausted() {
  internal_error("%s %ld", "garbage collect has failed, memory size was ", slot_count());
  std::exit(1);
}

namespace {

// The slot of the node (index, low, high), made when the table has none. May
// collect.
inline NodeId unique_node(std::int32_t index, Edge32 low, Edge32 high) {
  std::uint64_t hash = node_hash(index, low, high);
  const GBddBucket& b = memory.buckets[bucket_of(hash)];
  std::uint32_t bits = summary_bits(hash);
  if ((b.summary & bits) == bits) {
    for (NodeId id = b.head; id != 0;) {
      const GBddNode* n = node_at(id);
      if (n->index == index && n->low == low && n->high == high) return id;
      id = n->next;
    }
  }
  NodeId id = new_node();
  init_node(id, index, low, high);
  insert_node(id, hash); // its bucket found anew: a collection may have grown the table
  return id;
}

} // namespace

Edge get_node(int i, Edge h, Edge l) {
  if (h == l) return l;
  Edge flags = canonical_children(h, l);
  return edge_to(unique_node(i, static_cast<Edge32>(l), static_cast<Edge32>(h))) | flags;
}

Edge get_leaf(std::uintptr_t v) {
  if (v == memory.true_value) return TRUE_EDGE;
  if (v == memory.false_value) return FALSE_EDGE;
  return edge_to(
      unique_node(LEAF_INDEX, static_cast<Edge32>(v), static_cast<Edge32>(std::uint64_t(v) >> 32)));
}

std::uint64_t serial_of(NodeId id) {
  std::uint64_t high = memory.serial_highs != nullptr ? memory.serial_highs[id] : 0;
  return high << 32 | memory.serials[id];
}

namespace {

// Nodes a walk has marked.
struct MarkCount {
  long internal = 0;
  long leaves = 0;
};

// Marks every unmarked node reachable from the slots on the stack, listing them in
// `marked` when it is given, and counts them in `count`.
void mark_reachable(CountedVector<NodeId>& stack, MarkedNodes* marked, MarkCount& count) {
  // The walk is bound by memory latency: a node popped off the stack waits in a
  // short queue, its load already asked for, while the nodes before it are done.
  constexpr int DEPTH = 8;
  NodeId queue[DEPTH];
  int head = 0;
  int queued = 0;
  while (!stack.empty() || queued > 0) {
    if (!stack.empty() && queued < DEPTH) {
      NodeId id = stack.back();
      stack.pop_back();
      __builtin_prefetch(node_at(id), 1);
      queue[(head + queued++) % DEPTH] = id;
      continue;
    }
    NodeId id = queue[head];
    head = (head + 1) % DEPTH;
    queued--;
    GBddNode* n = node_at(id);
    if (n->next & MARK_BIT) continue;
    if (marked != nullptr)
      marked->mark(id, MARK_BIT);
    else
      n->next |= MARK_BIT;
    if (n->index == LEAF_INDEX) {
      count.leaves++;
      continue;
    }
    count.internal++;
    stack.push_back(id_of(n->high));
    stack.push_back(id_of(n->low));
  }
}

// Roots are pushed a batch at a time and each batch walked before the next:
// the stack then holds a batch and the branches pending along one path, however
// many handles there are.
constexpr std::size_t ROOT_BATCH = 256;

void push_root(CountedVector<NodeId>& stack, Edge e, MarkedNodes* marked, MarkCount& count) {
  if (e == 0) return;
  stack.push_back(id_of(e));
  if (stack.size() >= ROOT_BATCH) mark_reachable(stack, marked, count);
}

} // namespace

MarkedNodes::~MarkedNodes() {
  for (NodeId id : ids)
    node_at(id)->next &= NEXT_MASK;
}

void MarkedNodes::mark(NodeId id, std::uint32_t bit) {
  GBddNode* n = node_at(id);
  if ((n->next & (MARK_BIT | MARK2_BIT)) == 0) ids.push_back(id);
  n->next |= bit;
}

namespace {

// Counts the internal nodes reachable from roots holding one path down the
// diagrams and nothing else: marks in the nodes, which a second walk from the
// same roots takes off, and a stack no deeper than the levels. Slower than the
// walks that list what they mark, but it needs no memory that grows with the
// diagrams, so a question asked at the memory limit still has its answer.
// `for_each_root(visit)` calls visit on every root edge, the same ones both
// times. By polarity, a node reached through both polarities counts twice.
template <class Roots> long count_in_place(const Roots& for_each_root, bool by_polarity) {
  std::vector<std::pair<Edge, int>> path; // an edge and how many of its children are done
  path.reserve(static_cast<std::size_t>(level_count()) + 2);
  long counted = 0;
  auto walk = [&](bool clearing) {
    auto bit_of = [&](Edge e) { return by_polarity && is_complemented(e) ? MARK2_BIT : MARK_BIT; };
    auto enter = [&](Edge e) {
      if (e == 0) return;
      GBddNode* n = node_of(e);
      if (n->index == LEAF_INDEX) return;
      std::uint32_t bit = bit_of(e);
      if (((n->next & bit) != 0) != clearing) return;
      n->next ^= bit;
      if (!clearing) counted++;
      path.push_back({e, 0});
    };
    for_each_root([&](Edge root) {
      enter(root);
      while (!path.empty()) {
        Edge e = path.back().first;
        int done = path.back().second++;
        if (done == 2) {
          path.pop_back();
          continue;
        }
        enter(done == 0 ? low_of(e) : high_of(e));
      }
    });
  };
  walk(false);
  walk(true);
  return counted;
}

} // namespace

long count_nodes(const Edge* roots, long count) {
  try {
    CountedVector<NodeId> stack;
    MarkedNodes seen;
    MarkCount marked;
    for (long k = 0; k < count; k++)
      push_root(stack, roots[k], &seen, marked);
    mark_reachable(stack, &seen, marked);
    return marked.internal;
  } catch (const GBddAbort& abort) {
    if (abort.reason != GBddAbort::MEMORY_LIMIT) throw;
  }
  return count_nodes_in_place(roots, count, false);
}

long count_nodes_in_place(const Edge* roots, long count, bool by_polarity) {
  auto each = [&](const auto& visit) {
    for (long k = 0; k < count; k++)
      visit(roots[k]);
  };
  return count_in_place(each, by_polarity);
}

// ---- store primitives of reordering ------------------------------------------------

bool reserve_slots(std::uint64_t count) {
  if (memory.serial_highs == nullptr && memory.serial_counter + count >= UINT32_MAX) {
    if (!fits(table_cost(memory.capacity * sizeof(std::uint16_t)))) return false;
    make_serial_highs();
  }
  auto room = [] { return memory.free_count + (memory.capacity - memory.frontier); };
  if (room() >= count) return true;
  std::uint64_t least = memory.capacity + (count - room());
  std::uint64_t want = std::max(grown_capacity(memory.capacity, memory.capacity), least);
  grow_arrays_within_limit(want, least);
  return room() >= count;
}

void rechain_store() {
  rebuild_chains(bucket_count_for(memory.capacity), false, true);
}

void forget_variables_from(int first) {
  if (first < 0) first = 0;
  if (first >= order_size) {
    index_high_water = std::min(index_high_water, first - 1);
    return;
  }
  // The new level of each level: a variable under `first` keeps its place among
  // the others under `first`; a forgotten one takes the level of its number.
  std::vector<int> moved(order_size);
  int next = 0;
  for (int l = 0; l < order_size; l++) {
    int i = level_index[l];
    moved[l] = i < first ? next++ : i;
  }
  bool changed = false;
  for (int l = 0; l < order_size; l++)
    changed = changed || moved[l] != l;
  if (changed) {
    // The dead nodes of the given-up variables go first, when a collection
    // finds the room to mark. Those that stay move with the rest, and are
    // harmless: a lookup finds a node only with the fields its maker asked for,
    // and a maker asks only for nodes in order.
    try {
      garbage_collect();
    } catch (const GBddAbort&) {
    }
    for (std::uint64_t id = FIRST_SLOT + 1; id < memory.frontier; id++) {
      GBddNode* n = node_at(NodeId(id));
      if (n->index >= 0 && n->index < order_size) n->index = moved[n->index];
    }
    rebuild_chains(memory.bucket_count, false, true); // the hashes hold the levels
    cache_clear();                                    // so do some entries' keys
  }
  for (int l = 0; l < order_size; l++) {
    int i = level_index[l];
    if (i < first) index_level[i] = moved[l];
  }
  for (int i = 0; i < first; i++)
    level_index[index_level[i]] = i;
  index_level_map.resize(first);
  level_index_map.resize(first);
  order_size = first;
  index_high_water = std::min(index_high_water, first - 1);
}

void release_slot(NodeId id) {
  drop_marks_of(id);
  GBddNode* n = node_at(id);
  n->index = POISON_INDEX;
  n->next = memory.free_list;
  memory.free_list = id;
  memory.free_count++;
}

// ---- collection -------------------------------------------------------------------

Edge* root_stack = nullptr;
std::uint32_t root_count = 0;
std::uint32_t root_capacity = 0;

void grow_root_stack() {
  std::uint32_t capacity = root_capacity == 0 ? 64 : 2 * root_capacity;
  charge_bytes(capacity * sizeof(Edge)); // realloc may hold both arrays meanwhile
  auto* grown = static_cast<Edge*>(std::realloc(root_stack, capacity * sizeof(Edge)));
  if (grown == nullptr) memory_exhausted();
  release_bytes(root_capacity * sizeof(Edge));
  root_stack = grown;
  root_capacity = capacity;
}

namespace {

// A collection. With `may_grow`, a store that the collection would leave with
// too few free slots grows first, so that one pass over the slots both sweeps
// and rebuilds the chains over the larger table.
int collect(bool may_grow) {
  long slots = slot_count();
  if (memory.frontier <= FIRST_SLOT + 1) return 0; // no node was ever made
  verbose_message("GBdd garbage collect ... ");
  double start = now_seconds();
  MarkCount marked;
  try {
    CountedVector<NodeId> stack;
    for (GBdd* p = alive_head.next; p != &alive_head; p = p->next)
      push_root(stack, p->edge, nullptr, marked);
    for (std::uint32_t k = 0; k < root_count; k++)
      push_root(stack, root_stack[k], nullptr, marked);
    mark_reachable(stack, nullptr, marked);
  } catch (const GBddAbort&) {
    // No room for the mark stack: the collection is given up, nothing reclaimed.
    for (std::uint64_t id = FIRST_SLOT; id < memory.frontier; id++)
      node_at(NodeId(id))->next &= ~MARK_BIT;
    verbose_message("memory limit\n");
    throw;
  }
  drop_marks_of_dead_nodes();
  memory.peak_live = std::max(memory.peak_live, marked.internal);
  // The slots in use once the dead are gone: the live nodes and the reserved
  // slots below the first node.
  std::uint64_t used = FIRST_SLOT + 1 + marked.internal + marked.leaves;
  memory.used_at_collection = used;
  memory.releases_at_collection = memory.handle_releases;
  memory.collection_grew = false;
  std::uint64_t want = grown_capacity(memory.capacity, used);
  // Under a limit, the largest store that fits is still worth having, down to a
  // growth too small to be worth its rebuilt tables.
  if (may_grow && want > memory.capacity)
    memory.collection_grew =
        grow_arrays_within_limit(want, memory.capacity + memory.capacity / 16 + 1);
  // A store that the limit kept from growing as far as it wanted is at that
  // limit, and so is its computed table, which grows only with it: from here
  // the lookups are counted (see lookup_budget), until a collection finds room
  // again. An operation that makes nodes collects long before its budget is
  // spent, since it makes a node for every few lookups.
  bool held_back = may_grow && want > memory.capacity;
  lookup_budget =
      held_back ? cache_lookups + std::max(LOOKUPS_AT_LIMIT, LOOKUPS_PER_SLOT_AT_LIMIT * memory.capacity)
                : UINT64_MAX;

  // One pass in slot order: the dead are poisoned, the marks cleared, and the
  // chains and the free list rebuilt from scratch.
  long reclaimed = rebuild_chains(bucket_count_for(memory.capacity), true);
  node_at(BOOLEAN_LEAF_SLOT)->next = 0; // the one live node in no chain
  cache_clear();
  // The heap keeps the pages of freed small tables and working arrays resident
  // unless told otherwise; handed back here, the process's memory follows what
  // the package counts, which a store grown close to its limit relies on.
  malloc_trim(0);
  memory.gc_count++;
  memory.gc_seconds += now_seconds() - start;
  int percent = static_cast<int>(reclaimed * 100 / slots);
  verbose_message("done : %d%% (%ld on %ld)\n", percent, reclaimed, slots);
  return percent;
}

} // namespace

int garbage_collect() {
  return collect(false);
}

// ---- module -----------------------------------------------------------------------

namespace {

bool init_store(int capacity, std::uintptr_t true_value, std::uintptr_t false_value) {
  if (memory.frontier > FIRST_SLOT + 1) {
    internal_error("GBdd::init_module : can't initialize, memory not empty");
    return false;
  }
  release_arrays();
  held_peak = held_bytes; // the high-water mark starts again with the store
  memory.initial_capacity = capacity;
  memory.allocation_count = 0;
  memory.frontier = FIRST_SLOT + 1;
  memory.bucket_count = 0;
  // The boolean leaf and the reserved slots below it, then the requested room,
  // rounded up to a power of two: the unique table then has one bucket a slot.
  std::uint64_t slots = 8;
  while (slots < std::uint64_t(FIRST_SLOT) + 1 + (capacity > 0 ? capacity : 1))
    slots *= 2;
  memory.capacity = 0;
  if (!grow_store(slots)) memory_exhausted();
  memory.true_value = true_value;
  memory.false_value = false_value;
  for (NodeId id = 0; id < FIRST_SLOT; id++)
    *node_at(id) = GBddNode{POISON_INDEX, 0, 0, 0};
  if (serial_highs_wanted()) make_serial_highs(); // serials go on from the last store
  init_node(BOOLEAN_LEAF_SLOT, LEAF_INDEX, static_cast<Edge32>(true_value),
            static_cast<Edge32>(std::uint64_t(true_value) >> 32));
  memory.gc_count = 0;
  memory.gc_seconds = 0;
  memory.peak_live = 0;
  memory.collection_grew = false;
  reset_order();
  set_auto_reorder(false);

  // The constants live for the whole run; they are never destroyed.
  if (init_count == 0) {
    memory.true_constant = new GBdd(TRUE_EDGE);
    memory.false_constant = new GBdd(FALSE_EDGE);
    memory.null_constant = new GBdd();
  }

  stamp_counter = 0;
  init_count++;
  return true;
}

} // namespace

bool init_module() {
  return init_store(DEFAULT_CAPACITY, default_true_value(), default_false_value());
}

bool init_module(int block_size) {
  return init_store(block_size, default_true_value(), default_false_value());
}

bool init_module(std::uintptr_t true_value, std::uintptr_t false_value) {
  return init_store(DEFAULT_CAPACITY, true_value, false_value);
}

bool init_module(int block_size, std::uintptr_t true_value, std::uintptr_t false_value) {
  return init_store(block_size, true_value, false_value);
}

int live_node_count() {
  try {
    CountedVector<NodeId> stack;
    MarkedNodes seen;
    MarkCount marked;
    for (GBdd* p = alive_head.next; p != &alive_head; p = p->next)
      push_root(stack, p->edge, &seen, marked);
    mark_reachable(stack, &seen, marked);
    return static_cast<int>(marked.internal);
  } catch (const GBddAbort& abort) {
    if (abort.reason != GBddAbort::MEMORY_LIMIT) throw;
  }
  auto each = [](const auto& visit) { // the handles do not change meanwhile
    for (GBdd* p = alive_head.next; p != &alive_head; p = p->next)
      visit(p->edge);
  };
  return static_cast<int>(count_in_place(each, false));
}

long allocation_count() {
  return memory.allocation_count;
}

long nodes_in_use() {
  // The slots below the frontier, less the free ones and the boolean leaf's.
  return static_cast<long>(memory.frontier - (FIRST_SLOT + 1) - memory.free_count);
}

GBddStats store_stats() {
  GBddStats s{};
  s.live_nodes = live_node_count();
  memory.peak_live = std::max(memory.peak_live, s.live_nodes);
  s.peak_live_nodes = memory.peak_live;
  s.node_slots = slot_count();
  s.bytes_per_node = static_cast<int>(bytes_per_slot() + sizeof(GBddBucket) / SLOTS_PER_BUCKET);
  s.unique_buckets = static_cast<long>(memory.bucket_count);
  s.cache_entries = static_cast<long>(cache_entries());
  s.cache_lookups = static_cast<long>(cache_lookups);
  s.cache_hits = static_cast<long>(cache_hits);
  s.collections = memory.gc_count;
  s.collection_seconds = memory.gc_seconds;
  s.store_bytes = static_cast<long>(store_bytes_for(memory.capacity, memory.bucket_count));
  s.held_bytes = static_cast<long>(held_bytes);
  s.held_peak_bytes = static_cast<long>(held_peak);
  s.limit_bytes = static_cast<long>(limit_bytes);
  return s;
}

#ifdef GBDD_FUZZ_RESET
// Fuzzing builds run many sessions in one process; each starts from an empty
// store, as a new process would. Every handle but the constants must be gone.
bool reset_store() {
  for (GBdd* p = alive_head.next; p != &alive_head; p = p->next)
    if (p != memory.true_constant && p != memory.false_constant && p != memory.null_constant) {
      internal_error("GBdd::reset_store : handles are still alive");
      return false;
    }
  memory.frontier = FIRST_SLOT + 1;
  memory.free_list = 0;
  memory.free_count = 0;
  std::memset(memory.buckets, 0, memory.bucket_count * sizeof(GBddBucket));
  cache_clear();
  drop_marks_of_dead_nodes(); // no node is marked: every mark goes
  memory.allocation_count = 0;
  memory.gc_count = 0;
  memory.gc_seconds = 0;
  memory.peak_live = 0;
  memory.collection_grew = false;
  reset_order();
  set_auto_reorder(false);
  interrupt_flag = 0;
  limit_bytes = 0;
  held_peak = held_bytes;
  return true;
}
#endif

void request_interrupt() {
  interrupt_flag = 1;
}

void clear_interrupt() {
  interrupt_flag = 0;
}

bool interrupt_requested() {
  return interrupt_flag != 0;
}

void set_memory_limit(std::uint64_t bytes) {
  limit_bytes = bytes;
}

void count_outside_bytes(std::int64_t delta) {
  outside.fetch_add(delta, std::memory_order_relaxed);
}

std::uint64_t outside_bytes() {
  return outside_now();
}

bool past_memory_limit() {
  return limit_bytes != 0 && held_bytes + outside_now() > limit_bytes + OUTSIDE_SLACK_BYTES;
}

void check_outside_memory() {
  if (past_memory_limit()) throw GBddAbort{GBddAbort::MEMORY_LIMIT};
}

} // namespace gbdd
