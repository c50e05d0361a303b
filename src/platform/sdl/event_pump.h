// What the display calls at every presentation to take the SDL events that have arrived.
#pragma once

namespace platform {

class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void Pump() = 0;
};

}  // namespace platform
