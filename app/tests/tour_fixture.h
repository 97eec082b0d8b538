// The files of a small magazine for whole-program runs: a magazine file with every section
// of the table and a module of one looping note.
#pragma once

#include <string>

#include "music/module_format/module.h"
#include "music/tests/loader_fixture.h"
#include "shell/shell_state.h"

namespace app {

namespace fx = music::fixture;

// A magazine file with every section of the table, items titled "S<section> item <k>".
inline std::string MagazineText() {
  std::string text;
  auto line = [&](const std::string& l) { text += l + "\r\n"; };
  for (size_t s = 0; s < shell::SectionTable.size(); ++s) {
    line(std::string(shell::SectionTable[s].SectionName));
    for (int k = 1; k <= shell::SectionTable[s].SectionItemCount; ++k) {
      const std::string id = "S" + std::to_string(s + 1) + " item " + std::to_string(k);
      line("\x15\x1c");
      line(id);
      line("by " + id);
      line("about " + id);
      line("never shown");
      for (int n = 2; n <= 6; ++n) line("\x1b[0;36mline " + std::to_string(n) + " of " + id);
    }
    line("\x15\x1c");
    line("EOS");
  }
  return text;
}

// A module of one looping square wave playing a note on channel 0 of its one pattern.
inline std::string ModuleBytes() {
  std::string square;
  for (int i = 0; i < 64; ++i) square += static_cast<char>(i < 32 ? 0x60 : -0x60);
  fx::Instrument inst{static_cast<uint32_t>(square.size()), square};
  inst.flags = music::kSampleSigned | music::kSampleLoop;
  std::string rows(1, static_cast<char>(music::kEntryNote | music::kEntryInstrument | music::kEntryVolume));
  rows += {49, 1, 64, 0};
  rows += std::string(63, '\0');
  std::string instrument = fx::InstrumentData(inst);
  instrument.replace(20, 4, fx::Le32(0));                                     // loop start
  instrument.replace(24, 4, fx::Le32(static_cast<uint32_t>(square.size())));  // loop end
  return fx::Form(fx::Chunk("SONG", fx::SongData(fx::Song{})) + fx::Chunk("INST", instrument) +
                  fx::Chunk("PATT", fx::PatternData(rows)));
}

}  // namespace app
