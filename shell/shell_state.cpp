/*
 * Defines the shared `state` and passes it to platform::ModuleState at startup.
 */
#include "shell/shell_state.h"
#include "platform/runtime/program_image.h"

namespace shell {

ShellState state;
namespace {
[[maybe_unused]] const bool state_in_image = platform::ModuleState(state);
}  // namespace

}  // namespace shell
