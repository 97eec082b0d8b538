#include "music/processor_check.h"

#include <cstdlib>

#include "platform/runtime/console.h"
#include "platform/platform.h"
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
  void* block = nullptr;
  if (heap.fail_after != 0) block = std::malloc(bytes == 0 ? 1 : bytes);
  if (heap.fail_after >= 0) --heap.fail_after;
  if (block == nullptr) {
    if (!heap.HeapErrorHandler) platform::RunError(kHeapOverflowError);
    return nullptr;
  }
  ++heap.blocks_in_use;
  return block;
}

void HeapRelease(void* block) {
  if (block == nullptr) return;
  std::free(block);
  --heap.blocks_in_use;
}

}  // namespace music
