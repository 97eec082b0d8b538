// What a DOS file call is given and gives back: the open modes, the seek origins, the error
// codes, and the result of a call.
#pragma once

#include <cstdint>

namespace platform {

// DOS error codes.
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyOpenFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDosReadFault = 30;

enum class DosOpenMode : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class DosSeek : uint8_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

// The result of a call: an error code (0 = success) and a value (handle, count, position).
struct DosResult {
  uint16_t error = 0;
  uint32_t value = 0;
  bool ok() const { return error == 0; }
};

}  // namespace platform
