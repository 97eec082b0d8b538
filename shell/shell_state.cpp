#include "shell/shell_state.h"

namespace shell {

ShellState state;

}  // namespace shell
