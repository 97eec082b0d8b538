// What the module loader's error codes mean, in words for the person whose module failed to
// load: the render and build commands say why the magazine cannot play a module.
#pragma once

#include <cstdint>

namespace tools {

// What the module loader's error code means for a module file, for a person to act on.
const char* ModuleErrorMeaning(uint16_t error);

}  // namespace tools
