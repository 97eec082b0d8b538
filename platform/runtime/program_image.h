// The program image: the module-level state of every module linked into the program, each
// registered with its start value, so that a new run (or a test) puts all of it back at once,
// as DOS did by loading the program anew. A process runs the magazine once; tests run it many
// times.
#pragma once

#include <functional>

namespace platform {

// Every registered state back at its start value.
void LoadFreshProgramImage();

// Registers a module's state: `LoadFreshProgramImage` sets it to `State{}`. Called once per
// state, from the initialiser of a variable beside it.
void RegisterModuleState(std::function<void()> reset);
template <typename State>
bool ModuleState(State& state) {
  RegisterModuleState([&state] { state = State{}; });
  return true;
}

}  // namespace platform
