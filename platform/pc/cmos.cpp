/*
 * Converts between calendar dates and seconds since 1970, and answers the clock's ports from them.
 * Set pairs a calendar moment with a moment of the model's clock; Read adds the whole seconds
 * elapsed since, so nothing has to tick. A register is read in two steps: Out selects it, then In
 * works out the time afresh and returns that one field.
 */
#include "platform/pc/cmos.h"

namespace platform::pc {

namespace {
// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int y, int m, int d) {
  // Years start in March here, which puts the leap day last: February 2000 counts as part of 1999.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 comes to era 4 and day 135080 within it: 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

CalendarTime CivilFromSeconds(int64_t s) {
  int64_t z = s / 86400;
  const int64_t secs = s % 86400;
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CalendarTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  return t;
}
}  // namespace

uint8_t ToBcd(int value) { return static_cast<uint8_t>((value / 10 % 10) << 4 | value % 10); }
int FromBcd(uint8_t value) { return (value >> 4) * 10 + (value & 15); }

void Cmos::Set(const CalendarTime& at, TimeNs now) {
  base_seconds_ = DaysFromCivil(at.year, at.month, at.day) * 86400 + at.hour * 3600 + at.minute * 60 + at.second;
  base_ns_ = now;
  set_ = true;
}

CalendarTime Cmos::Read(TimeNs now) const {
  // A clock never set runs from CalendarTime's defaults at model time 0. The local copy is set, so
  // the call recurses just once and this object stays unchanged.
  if (!set_) {
    Cmos fresh;
    fresh.Set(CalendarTime{}, 0);
    return fresh.Read(now);
  }
  return CivilFromSeconds(base_seconds_ + (now - base_ns_) / kNsPerSecond);
}

void Cmos::Out(uint16_t port, uint8_t value) {
  if (port == kCmosIndexPort) index_ = value & 0x7F;  // bit 7 masks NMI
}

uint8_t Cmos::In(uint16_t port, TimeNs now) const {
  if (port != kCmosDataPort) return 0xFF;
  const CalendarTime t = Read(now);
  switch (index_) {
    case 0x00: return ToBcd(t.second);
    case 0x02: return ToBcd(t.minute);
    case 0x04: return ToBcd(t.hour);
    // Sunday is 1. Day 0 was a Thursday, hence the 4: 1 June 1994 is day 8917, which gives 3 + 1 =
    // 4, a Wednesday.
    case 0x06: return ToBcd(static_cast<int>((DaysFromCivil(t.year, t.month, t.day) + 4) % 7) + 1);
    case 0x07: return ToBcd(t.day);
    case 0x08: return ToBcd(t.month);
    case 0x09: return ToBcd(t.year % 100);
    case 0x0A: return 0x26;  // 32.768 kHz base, 1024 Hz periodic rate, no update in progress
    case 0x0B: return 0x02;  // 24-hour, BCD
    case 0x32: return ToBcd(t.year / 100);
    default: return 0;
  }
}

}  // namespace platform::pc
