// The module loader: reads a music module (a RIFF form "DSMF" of "SONG", "INST" and
// "PATT" chunks) into one MusicModule, handing every sample to the sound kit, and releases
// it again. Failures leave a code in ModuleError, nothing allocated and the file closed.
#pragma once

#include <cstdint>
#include <string_view>

#include "music/module_format/module.h"
#include "music/module_format/module_file.h"

namespace music {

// ModuleError codes.
constexpr uint16_t kModuleNoMemory = 1;      // a memory allocation failed
constexpr uint16_t kModuleNoCardMemory = 2;  // KitLoadSample failed
constexpr uint16_t kModuleNotFound = 3;      // the file cannot be opened
constexpr uint16_t kModuleBadFormat = 4;     // not "RIFF" with the form type "DSMF"
// A read came up short, a seek failed, a sample was 65536 bytes or longer; also a "SONG"
// chunk longer than the 192-byte header, a 101st "INST" or 129th "PATT" chunk, and a
// pattern length below 2, all refused before anything of them is stored.
constexpr uint16_t kModuleDamaged = 5;

struct LoaderState {
  // Set by a failing LoadModule, never cleared by a successful one.
  uint16_t ModuleError = 0;
};
extern LoaderState loader;

// The module whose "RIFF" header begins at byte `start_offset` of the file, or none with
// ModuleError set. KitInit must have succeeded before.
MusicModule* LoadModule(std::string_view file_name, int32_t start_offset);
// Releases the module and all it owns (kit samples included); none does nothing. Must run
// while the kit is initialised, after KitStopMusic.
void FreeModule(MusicModule* module);

// The readers of one chunk's data, at the file's position; none with ModuleError set.
ModuleInstrument* ReadInstrument(BinaryFile& file);
ModulePattern* ReadPattern(BinaryFile& file);

}  // namespace music
