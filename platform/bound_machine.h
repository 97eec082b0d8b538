// The machine the services act on: one at a time, bound by the host (a run, a test) before
// the program starts. A machine bound for the first time is started by the BIOS, as at
// power-on: its interrupt vectors and its BIOS data area. A machine that goes away is
// unbound first, so that no service reaches it afterwards.
#pragma once

namespace platform {

class Machine;

void Bind(Machine& machine);
// Nothing is bound any more, when `machine` is what is bound; another machine bound since stays.
void Unbind(Machine& machine);
Machine& machine();

}  // namespace platform
