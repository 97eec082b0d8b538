/*
 * Builds small modules in memory, runs the kit on a test machine and measures the sound it gave.
 * Cells are packed into rows, and rows and sample bytes go into blocks that a TestModule owns
 * while its module holds plain pointers into them, so the TestModule must outlive the playing of
 * its module. A KitRun starts the kit as it is built, moves virtual time on in short steps with a
 * poll after each, and shuts the kit down once. The captured bytes then become integers for the
 * frequency and peak measurements.
 */
#include "music/tests/kit_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace music::test {

namespace {

// One cell's entry as given: its control byte and the fields it sets.
void PackCell(std::vector<uint8_t>& rows, const Cell& c) {
  // The mask keeps a channel number from spilling into the flag bits added below.
  uint8_t control = static_cast<uint8_t>(c.channel & kEntryChannelMask);
  if (c.note != 0) control |= kEntryNote;
  if (c.instrument != 0) control |= kEntryInstrument;
  if (c.volume >= 0) control |= kEntryVolume;
  if (c.command >= 0) control |= kEntryCommand;
  // A cell with no field set writes nothing. Its control byte would hold just the channel, and for
  // channel 0 that is 0, the byte that closes a row.
  if ((control & ~kEntryChannelMask) == 0) return;
  rows.push_back(control);
  if (c.note != 0) rows.push_back(static_cast<uint8_t>(c.note));
  if (c.instrument != 0) rows.push_back(static_cast<uint8_t>(c.instrument));
  if (c.volume >= 0) rows.push_back(static_cast<uint8_t>(c.volume));
  // The parameter travels with the command, so a parameter given without one is dropped.
  if (c.command >= 0) {
    rows.push_back(static_cast<uint8_t>(c.command));
    rows.push_back(static_cast<uint8_t>(c.parameter));
  }
}

}  // namespace

// Searches the whole list for each row, so cells may come in any row order; those of one row keep
// their list order. A row outside 0 to 63 is ignored.
std::vector<uint8_t> PackRows(const std::vector<Cell>& cells) {
  std::vector<uint8_t> rows;
  for (int row = 0; row < kPatternRows; ++row) {
    for (const Cell& c : cells) {
      if (c.row == row) PackCell(rows, c);
    }
    rows.push_back(0);
  }
  return rows;
}

std::vector<uint8_t> SineCycle(int samples, int amplitude) {
  std::vector<uint8_t> data(samples);
  for (int i = 0; i < samples; ++i) {
    // Four samples at amplitude 100 give 0, 100, 0, -100, stored as 0, 100, 0, 156. Amplitudes
    // above 127 do not fit a signed byte.
    data[i] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(amplitude * std::sin(2 * M_PI * i / samples))));
  }
  return data;
}

std::vector<uint8_t> Constant(int samples, int8_t value) {
  return std::vector<uint8_t>(samples, static_cast<uint8_t>(value));
}

TestModule::TestModule(const SongSpec& song) {
  SongHeader& h = module_.Song;
  h.Speed = static_cast<uint8_t>(song.speed);
  h.Tempo = static_cast<uint8_t>(song.tempo);
  h.ChannelCount = static_cast<uint16_t>(song.channels);
  h.OrderCount = static_cast<uint16_t>(song.order_count >= 0 ? song.order_count : static_cast<int>(song.orders.size()));
  h.Amplification = song.amplification;
  for (auto& pan : h.ChannelPan) pan = song.pan;
  for (size_t i = 0; i < song.orders.size() && i < kModuleOrders; ++i)
    h.Orders[i] = static_cast<uint8_t>(song.orders[i]);
}

TestModule::~TestModule() {
  // An instrument the kit refused was never put in this list. The sample bytes are still alive
  // here, as members are destroyed after this body.
  for (auto& inst : instruments_) KitFreeSample(inst.get());
}

int TestModule::AddInstrument(const InstrumentSpec& spec) {
  auto inst = std::make_unique<ModuleInstrument>();
  *inst = ModuleInstrument{};
  inst->Flags = spec.flags;
  inst->Volume = spec.volume;
  inst->Length = static_cast<uint32_t>(spec.data.size());
  inst->LoopStart = spec.loop_start;
  inst->LoopEnd = spec.loop_end;
  inst->MiddleCRate = spec.middle_c_rate;
  // When this outer vector grows, it moves the inner ones and their buffers stay put, so Sample
  // pointers taken earlier remain valid.
  samples_.push_back(spec.data);
  inst->Sample = spec.data.empty() ? nullptr : samples_.back().data();
  // A true result means the kit refused the sample; 0 can report that because instrument numbers
  // start at 1.
  if (inst->Sample != nullptr && KitLoadSample(inst.get())) return 0;
  const int number = static_cast<int>(instruments_.size()) + 1;
  module_.Instruments[number - 1] = inst.get();
  instruments_.push_back(std::move(inst));
  return number;
}

int TestModule::AddPattern(const std::vector<Cell>& cells) { return AddRawPattern(PackRows(cells)); }

int TestModule::AddRawPattern(const std::vector<uint8_t>& rows) {
  // The length word counts itself: 64 empty rows give 66, stored as the bytes 66 and 0.
  std::vector<uint8_t> block(2 + rows.size());
  const auto length = static_cast<uint16_t>(block.size());
  block[0] = length & 0xFF;
  block[1] = length >> 8;
  std::copy(rows.begin(), rows.end(), block.begin() + 2);
  patterns_.push_back(std::move(block));
  const int number = static_cast<int>(patterns_.size()) - 1;
  module_.Patterns[number] = reinterpret_cast<ModulePattern*>(patterns_.back().data());
  return number;
}

KitRun::KitRun(uint8_t card, uint16_t rate_hz) {
  auto sink = std::make_unique<frontends::audio::CaptureSink>();
  // The plain pointer is taken before ownership moves to the machine's sound output.
  capture_ = sink.get();
  t_.pc.sound_output.SetSink(std::move(sink));
  soundsetup::SoundCardConfig config;
  config.CardType = card;
  config.SampleRate = rate_hz;
  init_failed_ = KitInit(config);
  start_ns_ = kit.start_ns;
}

KitRun::~KitRun() { Finish(); }

void KitRun::RunTo(double seconds) {
  const auto end = start_ns_ + static_cast<platform::TimeNs>(std::llround(seconds * platform::kNsPerSecond));
  constexpr platform::TimeNs kStep = 5 * platform::kNsPerMs;
  KitPoll();
  while (t_.clock.Now() < end) {
    // Capping the step at the end makes the last one shorter: 12 ms from the start is reached in
    // steps of 5, 5 and 2.
    t_.clock.WaitUntil(std::min(end, t_.clock.Now() + kStep));
    KitPoll();
  }
}

void KitRun::Finish() {
  // Lets a test call Finish early without the destructor shutting the kit down again.
  if (finished_) return;
  finished_ = true;
  KitStopMusic();
  KitDone();
}

std::vector<int> KitRun::Samples(int channel) const {
  const auto& f = capture_->format;
  std::vector<int> out;
  if (f.channels == 0) return out;
  const size_t frame = f.FrameBytes();
  const size_t width = f.bits / 8;
  // Channels are interleaved: for channel 1 of 16-bit stereo this starts at byte 2 and steps by 4.
  // A cut-off last sample is left out.
  for (size_t at = channel * width; at + width <= capture_->bytes.size(); at += frame) {
    // Unsigned bytes are centred on 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if (f.bits == 8) out.push_back((capture_->bytes[at] - 128) * 256);
    else out.push_back(static_cast<int16_t>(capture_->bytes[at] | (capture_->bytes[at + 1] << 8)));
  }
  return out;
}

double MeasureFrequency(const std::vector<int>& s, uint32_t rate_hz, size_t from, size_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = std::max<size_t>(from, 1); i < to && i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      // Places the crossing between two samples on a straight line: -100 at index 9 and 300 at
      // index 10 give 9.25.
      const double at = (i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // The crossings enclose one cycle fewer than their number: 11 crossings spread over 500 samples
  // at 22050 Hz are 10 cycles, or 441 Hz.
  return (crossings - 1) * rate_hz / (last - first);
}

int Peak(const std::vector<int>& s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

}  // namespace music::test
