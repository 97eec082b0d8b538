// The visible page of the model's screen as text, for tests and scripted runs.
#pragma once

#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/scan_out.h"

namespace frontends {

// The mode's rows from the display start, each as 80 characters in UTF-8 through code page
// 437, trailing spaces kept, '\n' after each row.
std::string VisiblePageText(const platform::pc::DisplayedFrame& frame);
// The attributes of the same rows: 80 two-digit upper-case hex numbers a row, separated by
// spaces, '\n' after each row.
std::string VisiblePageAttributes(const platform::pc::DisplayedFrame& frame);
// Both of the machine's screen at this moment.
std::string VisiblePageText(const platform::Machine& machine);
std::string VisiblePageAttributes(const platform::Machine& machine);

}  // namespace frontends
