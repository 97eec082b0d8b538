// The interrupt controller, as far as IRQ 0 needs it: a request latch and an in-service
// bit, cleared by the end-of-interrupt command 20h on port 20h.
#pragma once

#include <cstdint>

#include "platform/common/ports.h"

namespace platform::pc {

class Pic {
 public:
  void Raise() { requested_ = true; }
  // A request waits while an earlier one is still in service.
  bool Deliverable() const { return requested_ && !in_service_; }
  void Acknowledge() {
    requested_ = false;
    in_service_ = true;
  }
  void Out(uint16_t port, uint8_t value) {
    if (port == kPicCommandPort && value == kPicEndOfInterrupt) in_service_ = false;
  }
  bool in_service() const { return in_service_; }

 private:
  bool requested_ = false;
  bool in_service_ = false;
};

}  // namespace platform::pc
