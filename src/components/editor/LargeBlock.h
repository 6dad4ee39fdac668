// Memory for the editor's large buffers (the loaded text, the line index). Blocks of 4 MB and more
// are mapped on 2 MB boundaries and offered for huge pages, so that the first touch costs one fault
// per 2 MB instead of one per 4 KB. Private to src/components/editor/.
#pragma once

#include <cstddef>
#include <memory>

namespace qw::ed {

void* AllocateBlock(size_t Bytes);
void FreeBlock(void* P, size_t Bytes);

/// Frees a block of a known size.
struct TBlockDeleter {
  size_t Bytes = 0;
  void operator()(void* P) const { FreeBlock(P, Bytes); }
};

template <class T>
using TBlock = std::unique_ptr<T[], TBlockDeleter>;

/// Room for Count elements, not initialised.
template <class T>
TBlock<T> NewBlock(size_t Count) {
  return TBlock<T>(static_cast<T*>(AllocateBlock(Count * sizeof(T))), TBlockDeleter{Count * sizeof(T)});
}

}  // namespace qw::ed
