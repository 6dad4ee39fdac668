// Large blocks in huge pages where the system offers them.
#include "components/editor/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace qw::ed {

namespace {
constexpr size_t cHuge = size_t(2) << 20, cLarge = size_t(4) << 20;

size_t Mapped(size_t Bytes) { return (Bytes + cHuge - 1) & ~(cHuge - 1); }
}  // namespace

void* AllocateBlock(size_t Bytes) {
  if (Bytes < cLarge) {
    void* P = std::malloc(Bytes ? Bytes : 1);
    if (!P) throw std::bad_alloc();
    return P;
  }
  // One huge page more than needed, so that the block can start on a 2 MB boundary; the slack at
  // either end goes back at once.
  size_t Size = Mapped(Bytes);
  void* Raw = mmap(nullptr, Size + cHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED) throw std::bad_alloc();
  uintptr_t Start = (reinterpret_cast<uintptr_t>(Raw) + cHuge - 1) & ~(cHuge - 1);
  size_t Before = Start - reinterpret_cast<uintptr_t>(Raw), After = cHuge - Before;
  if (Before) munmap(Raw, Before);
  if (After) munmap(reinterpret_cast<void*>(Start + Size), After);
  madvise(reinterpret_cast<void*>(Start), Size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(Start);
}

void FreeBlock(void* P, size_t Bytes) {
  if (!P) return;
  if (Bytes < cLarge) std::free(P);
  else munmap(P, Mapped(Bytes));
}

}  // namespace qw::ed
