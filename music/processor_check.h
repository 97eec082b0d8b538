// The loader unit's start-up step: refuse processors older than the 80386, then install
// the heap hook, after which a failed memory request returns none to its caller instead
// of ending the program. HeapAllocate and HeapRelease are the allocation functions for the
// magazine's own blocks (the module, its instruments, samples and patterns).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace music {

// Run-time error number of a failed heap request while no hook is installed.
constexpr int kHeapOverflowError = 203;

struct HeapState {
  // The hook for failed requests is installed: they return none.
  bool HeapErrorHandler = false;
  // Test hook: the number of requests that still succeed before one fails (once); -1 = none.
  long fail_after = -1;
  // Blocks handed out by HeapAllocate and not yet given back. A fresh program image frees
  // them, as DOS frees the memory of a program that has ended.
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  size_t blocks_in_use() const { return blocks.size(); }
};
extern HeapState heap;

// The start-up step: the processor check, then the heap hook.
void CheckProcessor();

// A block of `bytes` bytes, or none when memory is short and the hook is installed. Without
// the hook a shortage ends the program with run-time error 203.
void* HeapAllocate(size_t bytes);
// Gives a block back; none is accepted and does nothing.
void HeapRelease(void* block);

}  // namespace music
