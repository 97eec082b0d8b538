#include "platform/runtime/program_image.h"

#include <vector>

namespace platform {

namespace {
// Built on first use, so that states registered by static initialisers in any order find it.
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void LoadFreshProgramImage() {
  for (const auto& reset : Resets()) reset();
}

void RegisterModuleState(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

}  // namespace platform
