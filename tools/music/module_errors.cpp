/*
 * Turns a loader error code into a fixed English phrase through a single switch; a code without
 * its own case gets the general phrase, and the string literals returned are never freed.
 */
#include "tools/music/module_errors.h"

#include "music/module_format/loader.h"

namespace tools {

const char* ModuleErrorMeaning(uint16_t error) {
  switch (error) {
    case music::kModuleNoMemory: return "there is not enough memory for it";
    case music::kModuleNoCardMemory: return "its samples do not fit the card's memory";
    case music::kModuleNotFound: return "the file cannot be opened";
    case music::kModuleBadFormat: return "it is not a music module (a RIFF form \"DSMF\")";
    case music::kModuleDamaged: return "the file is damaged: a chunk is cut short or holds more than the format allows";
    default: return "the loader failed";
  }
}

}  // namespace tools
