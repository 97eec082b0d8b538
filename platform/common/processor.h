// The processor classes the program tells apart at start-up.
#pragma once

namespace platform {

enum class ProcessorClass { k8086, k80286, k80386, k80486 };

}  // namespace platform
