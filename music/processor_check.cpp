/*
 * Ends the program with a message on a processor below the 80386, and otherwise hands out heap
 * blocks that one shared list owns, so giving a block back means removing it from that list.
 */
#include "music/processor_check.h"

#include <algorithm>
#include <new>

#include "platform/platform.h"
#include "platform/runtime/console.h"
#include "platform/runtime/program_image.h"

namespace music {

HeapState heap;
namespace {
[[maybe_unused]] const bool heap_in_image = platform::ModuleState(heap);
}  // namespace

void CheckProcessor() {
  if (platform::GetProcessorClass() < platform::ProcessorClass::k80386) {
    platform::WriteLn("This program requires at least an 80386 processor.");
    platform::Halt(0);
  }
  heap.HeapErrorHandler = true;
}

void* HeapAllocate(size_t bytes) {
  std::unique_ptr<uint8_t[]> block;
  if (heap.fail_after != 0) block.reset(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
  // With fail_after at 2, two requests succeed, the third fails and the count comes to rest at -1.
  if (heap.fail_after >= 0) --heap.fail_after;
  if (block == nullptr) {
    if (!heap.HeapErrorHandler) platform::RunError(kHeapOverflowError);
    return nullptr;
  }
  heap.blocks.push_back(std::move(block));
  return heap.blocks.back().get();
}

void HeapRelease(void* block) {
  if (block == nullptr) return;
  const auto held = std::find_if(heap.blocks.begin(), heap.blocks.end(),
                                 [block](const std::unique_ptr<uint8_t[]>& b) { return b.get() == block; });
  if (held == heap.blocks.end()) return;
  // The list keeps no order, so the last block fills the gap and no others move.
  std::swap(*held, heap.blocks.back());
  heap.blocks.pop_back();
}

}  // namespace music
