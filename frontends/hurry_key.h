// The reader's hurry key: Tab, which no screen of the magazine reads. In the terminal, the
// window and the web page it switches the machine's hurry on and off (the model's waits on
// time pass faster) and never reaches the keyboard buffer; a key script's Tab is the PC's.
#pragma once

#include "platform/common/keys.h"
#include "platform/pc/machine.h"

namespace frontends {

constexpr platform::KeyWord kHurryKey = platform::PlainWord(platform::Key::kTab);

// Switches the hurry; returns what the title says about it for a while.
inline const char* ToggleHurry(platform::Machine& machine) {
  machine.hurry = !machine.hurry;
  return machine.hurry ? "hurrying the waits (Tab: their own pace)" : "the waits at their own pace";
}

}  // namespace frontends
