#pragma once
// "Process pending messages": the point where the merge monitor's long loops let stop requests
// (signals standing for the quit message and the "stop, save and exit" button) take effect.

namespace orv::merge {

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Handles every request that has arrived since the last call, without waiting. Handlers act
  // only through the stop flags of RunState; they never unwind the caller.
  virtual void ProcessMessages() = 0;
};

class NullMessagePump final : public MessagePump {
 public:
  void ProcessMessages() override {}
};

}  // namespace orv::merge
