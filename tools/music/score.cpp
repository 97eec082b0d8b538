// The score reader works line by line: a line is split into tokens that remember their
// column, its first token says what the line is (a header keyword, an instrument, a pattern
// start, a row of the current pattern, the order list), and the first fault stops the
// reading with its line and column.
#include "tools/music/score.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

namespace tools::score {

using namespace music;

namespace {

// The text is a view into the caller's score, not a copy, so a token is usable only while that
// text lives.
struct Token {
  std::string_view text;
  int column = 0;  // 1-based
};

// The tokens of one line: words split at blanks, "|" on its own, a quoted text as one token
// (quotes included); a "#" that begins a word starts a comment (inside a word it is the
// sharp of a note).
std::vector<Token> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '|') {
      tokens.push_back({line.substr(i, 1), static_cast<int>(i) + 1});
      ++i;
    } else {
      // A quote counts only as the first character of a token; inside quotes blanks, "|" and "#"
      // are plain text. An unclosed quote runs to the end of the line and is left for Title to
      // refuse.
      size_t end = i + 1;
      if (c == '"') {
        while (end < line.size() && line[end] != '"') ++end;
        if (end < line.size()) ++end;
      } else {
        while (end < line.size() && std::strchr(" \t\r|", line[end]) == nullptr) ++end;
      }
      tokens.push_back({line.substr(i, end - i), static_cast<int>(i) + 1});
      i = end;
    }
  }
  return tokens;
}

// Carries the first error from any depth of the reader up to the catch in ParseScore, so the
// methods between need no error returns.
struct Fault {
  ScoreError error;
};

[[noreturn]] void Fail(int line, int column, std::string message) { throw Fault{{line, column, std::move(message)}}; }

// The whole text must be a number: "12x" stops at the x and gives false, as do an empty text and a
// leading "+". The value may already have been written when the result is false, so callers must
// not use it then.
template <typename T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  if (text.empty()) return false;
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>) r = std::from_chars(text.data(), text.data() + text.size(), value);
  else r = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

// A note "C-4" / "C#4": 1 for C-0 up to 96 for B-7; "---" and "..." are no note (0).
std::optional<uint8_t> ParseNote(std::string_view t) {
  if (t == "---" || t == "...") return 0;
  static constexpr std::string_view kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                  "F#", "G-", "G#", "A-", "A#", "B-"};
  if (t.size() != 3 || t[2] < '0' || t[2] > '7') return std::nullopt;
  for (int s = 0; s < 12; ++s) {
    // Twelve notes to the octave, counted from 1 because 0 means no note: F#2 is 2 * 12 + 6 + 1 =
    // 31 and B-7 is 7 * 12 + 11 + 1 = 96.
    if (t.substr(0, 2) == kNames[s]) return static_cast<uint8_t>((t[2] - '0') * 12 + s + 1);
  }
  return std::nullopt;
}

// Takes exactly the given number of hex digits in either case. The character check comes first
// because from_chars would accept a minus sign, so "-1" would otherwise pass as a two-digit field.
std::optional<int> ParseHexField(std::string_view t, size_t digits) {
  int v = 0;
  if (t.size() != digits || t.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos ||
      !ParseNumber(t, v, 16)) {
    return std::nullopt;
  }
  return v;
}

// Fills the Score it is given, one line at a time. Names and numbers are checked against what has
// been read so far, so instruments must stand before the rows that use them and patterns before
// the order that names them.
class Reader {
 public:
  explicit Reader(Score& score) : score_(score) { score_.pan.fill(128); }

  // Keywords are case-sensitive. Tokens are never empty, so a first word without any non-digit is
  // a row number; whatever remains is unknown.
  void Line(int number, std::string_view text) {
    line_ = number;
    tokens_ = Tokenize(text);
    if (tokens_.empty()) return;
    const std::string_view word = tokens_[0].text;
    if (word == "title") Title();
    else if (word == "channels") Channels();
    else if (word == "speed") score_.speed = HeaderNumber<uint8_t>(1, 31);
    else if (word == "tempo") score_.tempo = HeaderNumber<uint8_t>(32, 255);
    else if (word == "amplification") score_.amplification = HeaderNumber<uint8_t>(0, 255);
    else if (word == "pan") Pan();
    else if (word == "instrument") Instrument();
    else if (word == "pattern") Pattern();
    else if (word == "order") Order();
    else if (word.find_first_not_of("0123456789") == std::string_view::npos) Row();
    else Fail(line_, tokens_[0].column, "unknown keyword \"" + std::string(word) + "\"");
  }

  // Checks what can only be known after the last line. The entry at index kModuleOrders is the
  // first one too many, and its stored position lets the error point at it rather than at the end
  // of the file.
  void Finish(int last_line) {
    if (score_.order.empty()) Fail(last_line, 1, "no order list");
    if (score_.order.size() > kModuleOrders) {
      const OrderEntry& e = score_.order[kModuleOrders];
      Fail(e.line, e.column, "more than 128 order entries");
    }
  }

 private:
  // The reference points into tokens_ and holds until the next Line. A missing token is reported
  // just behind the last one: a bare "speed" at column 1 gives column 6.
  const Token& Arg(size_t i, const char* what) {
    if (i >= tokens_.size()) {
      const Token& last = tokens_.back();
      Fail(line_, last.column + static_cast<int>(last.text.size()), std::string("expected ") + what);
    }
    return tokens_[i];
  }
  void NoMoreAfter(size_t i) {
    if (tokens_.size() > i) Fail(line_, tokens_[i].column, "unexpected \"" + std::string(tokens_[i].text) + "\"");
  }
  // Reads into a long and checks the range before narrowing, so 300 for a uint8_t is refused
  // instead of wrapping. The bounds passed in must fit T.
  template <typename T>
  T Number(const Token& t, long low, long high, const char* what) {
    long v = 0;
    if (!ParseNumber(t.text, v) || v < low || v > high) {
      Fail(line_, t.column,
           std::string(what) + " must be a whole number " + std::to_string(low) + ".." + std::to_string(high));
    }
    return static_cast<T>(v);
  }
  template <typename T>
  T HeaderNumber(long low, long high) {
    // The keyword itself names the value in the message; the temporary string behind c_str() lives
    // until the Number call has returned.
    const T v = Number<T>(Arg(1, "a number"), low, high, std::string(tokens_[0].text).c_str());
    NoMoreAfter(2);
    return v;
  }

  void Title() {
    const Token& t = Arg(1, "a quoted title");
    // The size check catches a lone quote, which would pass as both the opening and the closing
    // one.
    if (t.text.size() < 2 || t.text.front() != '"' || t.text.back() != '"')
      Fail(line_, t.column, "the title must be in quotes");
    if (t.text.size() - 2 > 35) Fail(line_, t.column, "the title is longer than 35 characters");
    score_.title = std::string(t.text.substr(1, t.text.size() - 2));
    NoMoreAfter(2);
  }

  void Channels() {
    // Row reads one cell per channel and ComposeModule packs all patterns with one channel count,
    // so the count must not change once a pattern exists.
    if (!score_.patterns.empty()) Fail(line_, tokens_[0].column, "channels must come before the first pattern");
    score_.channels = HeaderNumber<int>(1, kModuleChannels);
  }

  void Pan() {
    // Takes the channel count in force at this line: before any channels line that is 4, and
    // channels without a position here keep the middle, 128.
    const size_t count = static_cast<size_t>(score_.channels);
    for (size_t n = 0; n < count; ++n)
      score_.pan[n] = Number<uint8_t>(Arg(n + 1, "a position per channel"), 0, 255, "a position");
    NoMoreAfter(count + 1);
  }

  void Instrument() {
    const Token& number = Arg(1, "the instrument number");
    const int expected = static_cast<int>(score_.instruments.size()) + 1;
    const std::optional<int> n = ParseHexField(number.text, 2);
    // Instruments are numbered without gaps, so a cell's instrument number is its place in the
    // list plus one. An unreadable number is an empty optional, which also compares unequal and
    // ends up here.
    if (n != expected) {
      char text[3];
      std::snprintf(text, sizeof text, "%02X", expected);
      Fail(line_, number.column, std::string("the next instrument is number ") + text);
    }
    if (expected > kModuleInstruments) Fail(line_, number.column, "more than 100 instruments");
    const Token& name = Arg(2, "the instrument name");
    // Refusing "=" catches a forgotten name: in "instrument 01 volume=64" the setting would
    // otherwise be taken as the name.
    if (name.text.size() > 12 || name.text.find('=') != std::string_view::npos) {
      Fail(line_, name.column, "the instrument name must be one word of at most 12 characters");
    }
    ScoreInstrument inst;
    inst.name = std::string(name.text);
    const Token* loop = nullptr;
    const Token* length = nullptr;
    for (size_t i = 3; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      const size_t eq = t.text.find('=');
      if (eq == std::string_view::npos) Fail(line_, t.column, "expected key=value");
      const std::string_view key = t.text.substr(0, eq);
      // The value gets its own column so that errors point at it: with "volume=64" at column 15
      // the "=" is at offset 6 and the value at column 22.
      const Token value{t.text.substr(eq + 1), t.column + static_cast<int>(eq) + 1};
      // Remembers where these settings stand for the checks after the loop. When a key is
      // repeated, the last one counts, for the value and the position alike.
      if (key == "loop") loop = &t;
      if (key == "length") length = &t;
      Setting(inst, key, value, t.column);
    }
    const SynthRecipe& r = inst.recipe;
    // Settings may come in any order, so rules that join several of them wait until all are read.
    // With chorus=3 a loop of 64 cycles leaves a remainder of 1 and is refused; with chorus=4 it
    // passes.
    if (loop != nullptr && r.loop_cycles > 0) {
      if (r.sweep != 1 || r.noise > 0) Fail(line_, loop->column, "a loop takes neither sweep nor noise");
      if (r.chorus > 0 && r.loop_cycles % r.chorus != 0) Fail(line_, loop->column, "loop must be a multiple of chorus");
    }
    // One byte per sample: 4000 ms at 16000 Hz makes 64000 bytes and fits, 5000 ms makes 80000 and
    // does not. Without a length setting the error points at the instrument's name.
    const double bytes = r.length_ms * r.rate_hz / 1000.0;
    if (bytes > kMaxSampleBytes) {
      Fail(line_, length != nullptr ? length->column : name.column, "the sample would be longer than 65535 bytes");
    }
    score_.instruments.push_back(std::move(inst));
  }

  // Stores one key=value pair in the instrument. The helper real reads fractions and whole reads
  // integers; both report a fault at the value, while an unknown key is reported at the key.
  void Setting(ScoreInstrument& inst, std::string_view key, const Token& v, int key_column) {
    SynthRecipe& r = inst.recipe;
    auto real = [&](double low, double high) {
      double x = 0;
      if (!ParseNumber(v.text, x) || x < low || x > high) {
        Fail(line_, v.column, std::string(key) + " must be a number " + Format(low) + ".." + Format(high));
      }
      return x;
    };
    auto whole = [&](long low, long high) { return Number<long>(v, low, high, std::string(key).c_str()); };
    if (key == "volume") inst.volume = static_cast<uint8_t>(whole(0, 64));
    else if (key == "wave") r.wave = WaveNamed(v);
    else if (key == "cycle") r.cycle = static_cast<int>(whole(2, 4096));
    else if (key == "rate") r.rate_hz = static_cast<uint16_t>(whole(1000, 65535));
    else if (key == "length") r.length_ms = real(1, 60000);
    else if (key == "attack") r.attack_ms = real(0, 60000);
    else if (key == "decay") r.decay_ms = real(0, 60000);
    else if (key == "sustain") r.sustain = real(0, 1);
    else if (key == "noise") r.noise = real(0, 1);
    else if (key == "color") r.color = real(0, 0.99);
    else if (key == "sweep") r.sweep = real(0.0625, 16);
    else if (key == "sweepms") r.sweep_ms = real(0, 60000);
    else if (key == "loop") r.loop_cycles = static_cast<int>(whole(0, 4096));
    else if (key == "chorus") r.chorus = static_cast<int>(whole(0, 4096));
    else if (key == "seed") r.seed = static_cast<uint32_t>(whole(0, 0x7FFFFFFF));
    else Fail(line_, key_column, "unknown instrument setting \"" + std::string(key) + "\"");
  }

  // Names must match exactly, in lower case. The map is built once, and its keys view string
  // literals, which outlive it.
  Wave WaveNamed(const Token& v) const {
    static const std::map<std::string_view, Wave> kWaves = {{"none", Wave::None},         {"sine", Wave::Sine},
                                                            {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
                                                            {"square", Wave::Square},     {"pulse", Wave::Pulse}};
    const auto it = kWaves.find(v.text);
    if (it == kWaves.end()) Fail(line_, v.column, "wave must be none, sine, triangle, saw, square or pulse");
    return it->second;
  }

  // %g drops trailing zeros, so a bound reads 0.0625 or 60000 in the message, where std::to_string
  // would print 0.062500.
  static std::string Format(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
  }

  void Pattern() {
    const Token& name = Arg(1, "the pattern name");
    if (FindPattern(name.text) >= 0)
      Fail(line_, name.column, "pattern \"" + std::string(name.text) + "\" is already defined");
    if (score_.patterns.size() >= kModulePatterns) Fail(line_, name.column, "more than 128 patterns");
    NoMoreAfter(2);
    score_.patterns.push_back({std::string(name.text), {}});
    // One below row 0, so that the new pattern may start with any row.
    last_row_ = -1;
  }

  void Row() {
    const Token& number = tokens_[0];
    if (score_.patterns.empty()) Fail(line_, number.column, "a row before the first pattern");
    const int row = Number<int>(number, 0, kPatternRows - 1, "the row number");
    // Rows must strictly rise, which also refuses a row given twice. Skipped rows keep the empty
    // cells the pattern was created with.
    if (row <= last_row_)
      Fail(line_, number.column, "row " + std::to_string(row) + " comes after row " + std::to_string(last_row_));
    last_row_ = row;
    PatternRow& cells = score_.patterns.back().rows[row];
    // Each cell is four tokens with a bar between cells: the first cell is tokens 1 to 4, the bar
    // is 5 and the second cell starts at 6.
    size_t i = 1;
    for (int n = 0; n < score_.channels; ++n) {
      if (n > 0) {
        const Token& bar = Arg(i++, "| and the next channel's cell");
        if (bar.text != "|") Fail(line_, bar.column, "expected | between cells");
      }
      cells[n] = Cell(i);
      i += 4;
    }
    NoMoreAfter(i);
  }

  // Reads four tokens from index i and leaves moving on to Row. A field written as dots is not
  // assigned, so it keeps the default that PatternCell gives it.
  PatternCell Cell(size_t i) {
    PatternCell c;
    const Token& note = Arg(i, "a note");
    const std::optional<uint8_t> value = ParseNote(note.text);
    if (!value) Fail(line_, note.column, "expected a note like C-4 or F#2, or ---");
    c.note = *value;
    const Token& inst = Arg(i + 1, "an instrument");
    if (inst.text != "..") {
      const std::optional<int> n = ParseHexField(inst.text, 2);
      if (!n || *n < 1 || *n > kModuleInstruments)
        Fail(line_, inst.column, "expected an instrument 01..64 (hex) or ..");
      // Only instruments defined above this row count, so a cell cannot refer to one that comes
      // later in the file.
      if (*n > static_cast<int>(score_.instruments.size()))
        Fail(line_, inst.column, "instrument " + std::string(inst.text) + " is not defined");
      c.instrument = static_cast<uint8_t>(*n);
    }
    const Token& volume = Arg(i + 2, "a volume");
    if (volume.text != "..") {
      const std::optional<int> v = ParseHexField(volume.text, 2);
      if (!v || *v > 64) Fail(line_, volume.column, "expected a volume 00..40 (hex) or ..");
      c.volume = static_cast<uint8_t>(*v);
    }
    const Token& command = Arg(i + 3, "a command");
    if (command.text != "...") {
      const std::optional<int> v = ParseHexField(command.text, 3);
      if (!v) Fail(line_, command.column, "expected a command of 3 hex digits or ...");
      // The first hex digit is the command and the last two are the parameter: A0F gives 0A and
      // 0F, the cast to uint8_t dropping the command digit.
      c.command = static_cast<uint8_t>(*v >> 8);
      c.parameter = static_cast<uint8_t>(*v);
    }
    return c;
  }

  // Adds to the list instead of replacing it, so several order lines play on from each other. The
  // length limit is left to Finish.
  void Order() {
    if (tokens_.size() < 2) Fail(line_, tokens_[0].column + 5, "expected pattern names");
    for (size_t i = 1; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (FindPattern(t.text) < 0) Fail(line_, t.column, "no pattern \"" + std::string(t.text) + "\"");
      score_.order.push_back({std::string(t.text), line_, t.column});
    }
  }

  // The index returned is also the pattern's number in the module; -1 means no such name. The
  // comparison is exact, including case.
  int FindPattern(std::string_view name) const {
    for (size_t k = 0; k < score_.patterns.size(); ++k) {
      if (score_.patterns[k].name == name) return static_cast<int>(k);
    }
    return -1;
  }

  Score& score_;
  int line_ = 0;
  std::vector<Token> tokens_;
  int last_row_ = -1;
};

// Cuts a long text at size - 1 bytes and zeroes the rest, so the field always ends in a zero byte.
// The size must be at least 1.
void CopyText(uint8_t* field, size_t size, std::string_view text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

ParsedScore ParseScore(std::string_view text) {
  ParsedScore parsed;
  Reader reader(parsed.score);
  int line = 0;
  try {
    size_t start = 0;
    while (start <= text.size()) {
      const size_t end = std::min(text.find('\n', start), text.size());
      reader.Line(++line, text.substr(start, end - start));
      start = end + 1;
    }
    reader.Finish(line);
  } catch (const Fault& fault) {
    parsed.error = fault.error;
  }
  return parsed;
}

// Expects a score that ParseScore read without error, since names and ranges are not checked again
// here. Instruments and patterns are added in list order because cells and order entries refer to
// them by position.
ModuleBuilder ComposeModule(const Score& score) {
  ModuleBuilder builder;
  SongHeader& song = builder.Song();
  CopyText(song.Name, sizeof song.Name, score.title);
  song.ChannelCount = static_cast<uint16_t>(score.channels);
  song.Amplification = score.amplification;
  song.Speed = score.speed;
  song.Tempo = score.tempo;
  std::copy(score.pan.begin(), score.pan.end(), song.ChannelPan);
  // Bounds the writes to song.Orders even for a score with a longer list that did not come through
  // Finish.
  const size_t orders = std::min<size_t>(score.order.size(), kModuleOrders);
  song.OrderCount = static_cast<uint16_t>(orders);
  for (size_t k = 0; k < orders; ++k) {
    const auto it = std::find_if(score.patterns.begin(), score.patterns.end(),
                                 [&](const ScorePattern& p) { return p.name == score.order[k].pattern; });
    // The distance from the first pattern is its number. The name must exist, as Order made sure;
    // otherwise this would be one past the last pattern.
    song.Orders[k] = static_cast<uint8_t>(it - score.patterns.begin());
  }
  for (const ScoreInstrument& inst : score.instruments) {
    SynthSample sample = Synthesize(inst.recipe);
    ModuleInstrument record{};
    CopyText(record.Name, sizeof record.Name, inst.name);
    record.Flags = static_cast<uint16_t>(kSampleSigned | (sample.loops ? kSampleLoop : 0));
    record.Volume = inst.volume;
    record.LoopStart = sample.loop_start;
    record.LoopEnd = sample.loop_end;
    record.MiddleCRate = inst.recipe.rate_hz;
    // The sample bytes are moved out, so the loop fields are copied into the record before this
    // call.
    builder.AddInstrument(record, std::move(sample.data));
  }
  for (const ScorePattern& pattern : score.patterns) builder.AddPattern(PackPatternRows(pattern.rows, score.channels));
  return builder;
}

}  // namespace tools::score
