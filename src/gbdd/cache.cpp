// The computed table: one lossy, direct-mapped cache of results shared by every
// recursive operation, keyed by operation. An entry holds three key words and the
// result in sixteen bytes, four entries to a cache line; a new result simply
// replaces whatever its slot held.
//
// Entries name nodes by slot number, and a collection frees slots for reuse, so
// every collection empties the table. It is sized with the store.

#include "gbdd/gbdd_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gbdd {

std::uint64_t cache_lookups;
std::uint64_t cache_hits;

CacheEntry* cache_table = nullptr;
std::uint64_t cache_mask = 0;

namespace {

// A table of one entry for every MIN_SLOTS_PER_ENTRY slots up to SMALL_ENTRIES
// entries, or of one for every BASE_SLOTS_PER_ENTRY slots when that is more,
// grows with the store whatever it answers. Past that, up to one entry for every
// MIN_SLOTS_PER_ENTRY slots, it doubles with the store only while it answers at least
// PAYING_HIT_RATE of the lookups made since its last change: most results are
// asked for again soon or never, and a larger table then answers barely more
// often while each operation's misses spread over more memory. A table too
// small for the work answers often again, from the recomputations its losses
// cause, and so grows.
constexpr std::uint64_t BASE_SLOTS_PER_ENTRY = 16;
constexpr std::uint64_t MIN_SLOTS_PER_ENTRY = 2;
constexpr std::uint64_t SMALL_ENTRIES = std::uint64_t(1) << 16;
constexpr double PAYING_HIT_RATE = 0.10;

// The counters when the table last changed size.
std::uint64_t lookups_at_resize;
std::uint64_t hits_at_resize;

} // namespace

void cache_clear() {
  std::memset(static_cast<void*>(cache_table), 0, (cache_mask + 1) * sizeof(CacheEntry));
}

namespace {

// The largest power of two, at least 64, within one entry for every `per` slots.
std::uint64_t entries_within(std::uint64_t slots, std::uint64_t per) {
  std::uint64_t size = 64;
  while (2 * size * per <= slots)
    size *= 2;
  return size;
}

// The size the table takes for a store of `slots` slots, from what it answered.
std::uint64_t size_for(std::uint64_t slots) {
  return cache_size_for(slots, cache_entries(), cache_lookups - lookups_at_resize,
                        cache_hits - hits_at_resize);
}

} // namespace

std::uint64_t cache_size_for(std::uint64_t slots, std::uint64_t size, std::uint64_t lookups,
                             std::uint64_t hits) {
  bool pays = size > 0 && lookups >= size && double(hits) >= PAYING_HIT_RATE * double(lookups);
  std::uint64_t want = pays ? 2 * size : size;
  std::uint64_t most = entries_within(slots, MIN_SLOTS_PER_ENTRY);
  std::uint64_t least =
      std::max(entries_within(slots, BASE_SLOTS_PER_ENTRY), std::min(most, SMALL_ENTRIES));
  return std::clamp(want, least, most);
}

std::uint64_t cache_bytes_for(std::uint64_t slots) {
  return size_for(slots) * sizeof(CacheEntry);
}

void cache_resize(std::uint64_t slots) {
  std::uint64_t size = size_for(slots);
  if (cache_table != nullptr && size == cache_mask + 1) {
    cache_clear();
    return;
  }
  cache_table = static_cast<CacheEntry*>(
      cleared_table(cache_table, cache_bytes(), size * sizeof(CacheEntry)));
  cache_mask = size - 1;
  lookups_at_resize = cache_lookups;
  hits_at_resize = cache_hits;
}

std::uint64_t cache_entries() {
  return cache_table == nullptr ? 0 : cache_mask + 1;
}

std::uint64_t cache_bytes() {
  return cache_entries() * sizeof(CacheEntry);
}

} // namespace gbdd
