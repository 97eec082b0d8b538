// A machine of its own for one run of the magazine's code in a tool or a test: a virtual
// clock and a machine on it, bound while the helper lives (and unbound when it goes), its
// DOS serving a directory when one is given.
#pragma once

#include <string>

#include "platform/bound_machine.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"

namespace platform {

struct ServedMachine {
  VirtualClock clock;
  Machine pc{clock};

  ServedMachine() { Bind(pc); }
  // DOS finds the files and the user's files in `directory`.
  explicit ServedMachine(const std::string& directory) : ServedMachine() {
    pc.dos_files.SetDirectories(directory, directory);
  }
  ~ServedMachine() { Unbind(pc); }
  ServedMachine(const ServedMachine&) = delete;
  ServedMachine& operator=(const ServedMachine&) = delete;
};

}  // namespace platform
