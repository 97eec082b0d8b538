// Time in the model: nanoseconds since the machine was switched on.
#pragma once

#include <cstdint>

namespace platform {

using TimeNs = int64_t;

constexpr TimeNs kNsPerMs = 1'000'000;
constexpr TimeNs kNsPerSecond = 1'000'000'000;

}  // namespace platform
