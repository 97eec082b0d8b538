// The I/O ports of the PC's hardware that the program reads and writes, and the bits and
// register numbers behind them, as the data sheets name them.
#pragma once

#include <cstdint>

namespace platform {

// VGA: the DAC, the CRT controller and input status register 1.
constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kCrtcIndexPort = 0x3D4;
constexpr uint16_t kCrtcDataPort = 0x3D5;
constexpr uint16_t kInputStatus1Port = 0x3DA;

constexpr uint8_t kCrtcPresetRowScan = 0x08;
constexpr uint8_t kCrtcMaxScanLine = 0x09;
constexpr uint8_t kCrtcCursorStart = 0x0A;
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcStartAddressHigh = 0x0C;
constexpr uint8_t kCrtcStartAddressLow = 0x0D;
constexpr uint8_t kCrtcCursorLocationHigh = 0x0E;
constexpr uint8_t kCrtcCursorLocationLow = 0x0F;

constexpr uint8_t kStatusDisplayDisabled = 0x01;  // bit 0: vertical blanking (horizontal is not modelled)
constexpr uint8_t kStatusVerticalRetrace = 0x08;  // bit 3

// Programmable interval timer, channel 0 (IRQ 0).
constexpr uint16_t kPitChannel0Port = 0x40;
constexpr uint16_t kPitControlPort = 0x43;

// Interrupt controller: the end-of-interrupt command.
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint8_t kPicEndOfInterrupt = 0x20;

// CMOS real-time clock: register select and data.
constexpr uint16_t kCmosIndexPort = 0x70;
constexpr uint16_t kCmosDataPort = 0x71;

}  // namespace platform
