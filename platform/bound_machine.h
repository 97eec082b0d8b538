// The machine the services act on: one at a time, bound by the host (a run, a test) before
// the program starts. A machine bound for the first time is started by the BIOS, as at
// power-on: its interrupt vectors and its BIOS data area.
#pragma once

namespace platform {

class Machine;

void Bind(Machine& machine);
Machine& machine();

}  // namespace platform
