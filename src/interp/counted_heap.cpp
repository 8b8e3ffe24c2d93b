// The program's own heap counted against the memory limit: every allocation
// through operator new (identifier records, expression trees, the symbol
// store, the maps and lists of the walks) is told to the package, whose store
// then grows only within what they leave of the limit, and whose
// check_outside_memory ends a command whose own structures pass it. Counting
// never refuses an allocation itself: a refusal in the middle of an operation
// could leave it half done, so the checks sit where a command can end cleanly.

#include "gbdd/gbdd.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// What a block takes of the heap: its usable bytes and the allocator's word in
// front of them, which for the many small nodes of a long expression is a
// large share of the whole.
std::int64_t footprint(void* p) {
  return static_cast<std::int64_t>(malloc_usable_size(p) + sizeof(std::size_t));
}

void* counted(void* p) {
  if (p == nullptr) return nullptr;
  gbdd::count_outside_bytes(footprint(p));
  return p;
}

void* allocate(std::size_t n) {
  void* p = counted(std::malloc(n == 0 ? 1 : n));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* allocate_aligned(std::size_t n, std::align_val_t align) {
  std::size_t a = static_cast<std::size_t>(align);
  std::size_t rounded = (n + a - 1) / a * a;
  void* p = counted(std::aligned_alloc(a, rounded == 0 ? a : rounded));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  gbdd::count_outside_bytes(-footprint(p));
  std::free(p);
}

} // namespace

void* operator new(std::size_t n) {
  return allocate(n);
}
void* operator new[](std::size_t n) {
  return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return counted(std::malloc(n == 0 ? 1 : n));
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return counted(std::malloc(n == 0 ? 1 : n));
}
void* operator new(std::size_t n, std::align_val_t a) {
  return allocate_aligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocate_aligned(n, a);
}

void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}
