// The sound-card record: which card the reader has, its port, interrupt line, DMA channel and
// mixing rate, 8 bytes exactly as they lie in memory; and the rates, channels and bits each card
// type plays. The setup writes the record, the kit starts the card it names.
#pragma once

#include <array>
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

// What a card type plays: its range of mixing rates, its channels and sample bits.
struct CardRange {
  uint16_t min_rate_hz, max_rate_hz;
  uint8_t channels, bits;
};

// Card types 1 to 5 in order, as the cards played sound through DMA: the Sound Blaster mono up
// to 22050 Hz, the 2.01 mono up to 44100 Hz, the Pro stereo up to 22050 Hz, the 16 16-bit
// stereo from 5000 to 44100 Hz, the UltraSound 16-bit stereo up to 44100 Hz. The setup caps
// the rate it stores at the card's highest; the kit starts a card only inside its range.
inline constexpr std::array<CardRange, 5> kCardRanges{{
    {4000, 22050, 1, 8},
    {4000, 44100, 1, 8},
    {4000, 22050, 2, 8},
    {5000, 44100, 2, 16},
    {4000, 44100, 2, 16},
}};

// The range of card types 1 to 5; none for CardNone and the types above 5.
constexpr const CardRange* CardRangeOf(uint8_t card_type) {
  return card_type >= CardSoundBlaster && card_type <= CardGravisUltraSound ? &kCardRanges[card_type - 1] : nullptr;
}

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
