// The sound-card record: which card the reader has, its port, interrupt line, DMA channel and
// mixing rate, 8 bytes exactly as they lie in memory. The setup writes it, the kit starts the
// card it names.
#pragma once

#include <cstdint>

namespace soundsetup {

enum CardType : uint8_t {
  CardNone = 0,
  CardSoundBlaster = 1,
  CardSoundBlaster201 = 2,
  CardSoundBlasterPro = 3,
  CardSoundBlaster16 = 4,
  CardGravisUltraSound = 5,
};

#pragma pack(push, 1)
struct SoundCardConfig {
  uint8_t CardType = 0;
  uint8_t Reserved = 0;
  uint16_t Port = 0;
  uint8_t Irq = 0;
  uint8_t Dma = 0;
  uint16_t SampleRate = 0;  // Hz
};
#pragma pack(pop)
static_assert(sizeof(SoundCardConfig) == 8);

}  // namespace soundsetup
