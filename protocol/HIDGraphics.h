#pragma once

#include <cstdint>

// Event codes of HIDGraphics::OnDeviceEvent.
enum DeviceEvent : int32_t {
  EVENT_OPERATION_DONE = 0,    // param1 operation, param2 0
  EVENT_ERASE_PROGRESS = 1,    // param1 total blocks, param2 current block
  EVENT_WRITE_PROGRESS = 2,    // param1 lines in the HEX file, param2 records consumed + 1
  EVENT_READ_PROGRESS = 3,     // param1 total blocks, param2 current block from 1
  EVENT_KEYS = 16,             // param1 first key, param2 second key
  EVENT_IR = 17,               // param1 code count, param2 first code byte
  EVENT_VERSION = 18,          // version fields already hold the reply
  EVENT_DEVICE_LOST = 19,
  EVENT_OPERATION_FAILED = 255,  // param1 operation, param2 result code
};

// Operations in param1 of EVENT_OPERATION_DONE and EVENT_OPERATION_FAILED.
enum MemoryOperation : int32_t { OP_ERASE = 1, OP_WRITE = 2, OP_READ = 3 };

// The sink of the protocol object's events. Called on reader threads (codes 16..19) and on
// the thread that runs a memory operation (codes 0..3 and 255).
class HIDGraphics {
 public:
  virtual ~HIDGraphics() = default;
  virtual void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) = 0;
};
