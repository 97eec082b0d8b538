// A fresh start of the program: every module-level variable back at its start value, as
// when DOS loads the program anew. A process runs the magazine once; tests run it many times.
#pragma once

namespace app {

void LoadFreshProgramImage();

}  // namespace app
