// A fresh machine on a virtual clock, bound for the length of one test, and a fresh program
// image: every module's state at its start value.
#pragma once

#include "platform/bound_machine.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "platform/runtime/program_image.h"

namespace platform {

struct TestMachine {
  VirtualClock clock;
  Machine pc{clock};
  TestMachine() {
    Bind(pc);
    LoadFreshProgramImage();
  }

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
