// A fresh machine on a virtual clock, bound for the length of one test (unbound after it),
// and a fresh program image: every module's state at its start value.
#pragma once

#include "platform/platform.h"
#include "platform/runtime/program_image.h"
#include "platform/served_machine.h"

namespace platform {

struct TestMachine : ServedMachine {
  TestMachine() { LoadFreshProgramImage(); }

  // The cell at 1-based column and row.
  uint8_t Char(int column, int row) const { return pc.vga.memory[(row - 1) * 160 + (column - 1) * 2]; }
  uint8_t Attr(int column, int row) const { return pc.vga.memory[(row - 1) * 160 + (column - 1) * 2 + 1]; }
  // A run of characters from a row, as text.
  std::string Text(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(Char(column + i, row));
    return s;
  }
};

}  // namespace platform
