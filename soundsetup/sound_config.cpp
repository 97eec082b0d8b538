#include "soundsetup/sound_config.h"

#include "platform/platform.h"

namespace soundsetup {

using FileBytes = SoundConfigBytes;

// The file layout, independent of how the host lays out the struct.
FileBytes EncodeSoundConfig(const SoundCardConfig& config) {
  return {config.CardType,
          config.Reserved,
          static_cast<uint8_t>(config.Port),
          static_cast<uint8_t>(config.Port >> 8),
          config.Irq,
          config.Dma,
          static_cast<uint8_t>(config.SampleRate),
          static_cast<uint8_t>(config.SampleRate >> 8)};
}

namespace {

SoundCardConfig Decode(const FileBytes& bytes) {
  SoundCardConfig config;
  config.CardType = bytes[0];
  config.Reserved = bytes[1];
  config.Port = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  config.Irq = bytes[4];
  config.Dma = bytes[5];
  config.SampleRate = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
  return config;
}

}  // namespace

bool LoadSoundConfig(SoundCardConfig& config) {
  namespace dos = platform::dos;
  const platform::DosResult opened = dos::OpenFile(kSoundConfigFile, platform::DosOpenMode::kRead);
  if (!opened.ok()) return true;
  const auto handle = static_cast<uint16_t>(opened.value);

  // The bytes land in the record in file order, as a block read into it would put them,
  // so a short file changes only the leading bytes.
  FileBytes bytes = EncodeSoundConfig(config);
  FileBytes arrived{};
  const platform::DosResult read = dos::ReadFile(handle, arrived.data(), kSoundConfigBytes);
  const uint32_t count = read.ok() ? read.value : 0;  // a read error counts as nothing read
  for (uint32_t i = 0; i < count && i < bytes.size(); ++i) bytes[i] = arrived[i];
  config = Decode(bytes);
  dos::CloseFile(handle);
  return count < kSoundConfigBytes;
}

void WriteSoundConfig(const SoundCardConfig& config) {
  namespace dos = platform::dos;
  const platform::DosResult created = dos::CreateFile(kSoundConfigFile);
  if (!created.ok()) return;
  const auto handle = static_cast<uint16_t>(created.value);
  const FileBytes bytes = EncodeSoundConfig(config);
  dos::WriteFile(handle, bytes.data(), kSoundConfigBytes);
  dos::CloseFile(handle);
}

void ApplyNoDeviceDefaults(SoundCardConfig& config) {
  config.Port = 0x220;
  config.Irq = 5;
  config.Dma = 1;
  config.SampleRate = 44100;
}

void ApplyRateCap(SoundCardConfig& config) {
  const CardRange* range = CardRangeOf(config.CardType);
  if (range && config.SampleRate >= range->max_rate_hz) config.SampleRate = range->max_rate_hz;
}

}  // namespace soundsetup
