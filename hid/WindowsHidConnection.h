#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "hid/HidConnection.h"
#include "hid/WindowsHandle.h"
#include "hid/WindowsHidCalls.h"

// One interface opened through the Windows HID class: writes go out synchronously on one
// handle, reads run overlapped on a second handle so that a wait can time out and be
// interrupted. A read that times out stays pending, and the next Read waits for it again
// instead of starting another: the report it brings is not lost.
class WindowsHidConnection : public HidConnection {
 public:
  // How long the destructor waits for a cancelled read to end.
  static constexpr uint32_t kCancelWaitMs = 1000;

  // Opens both handles, the read event and the overlapped record. On failure returns null
  // and sets *error to the errno value of the Windows error (ErrnoOf).
  static std::unique_ptr<WindowsHidConnection> Open(std::shared_ptr<WindowsHidCalls> calls,
                                                    const std::string& path, int* error);
  // ERROR_ACCESS_DENIED: EACCES, ERROR_SHARING_VIOLATION: EBUSY, file or path not found
  // and a bad name: ENOENT, ERROR_DEVICE_NOT_CONNECTED: ENODEV, out of memory: ENOMEM,
  // anything else: EIO.
  static int ErrnoOf(uint32_t windowsError);

  ~WindowsHidConnection() override;
  WindowsHidConnection(const WindowsHidConnection&) = delete;
  WindowsHidConnection& operator=(const WindowsHidConnection&) = delete;

  int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override;
  int Write(const uint8_t* data, size_t length) override;
  // Wakes a Read waiting on another thread; every later Read returns 0 at once.
  void Interrupt() override;

 private:
  WindowsHidConnection(std::shared_ptr<WindowsHidCalls> calls, WindowsHandle writeHandle,
                       WindowsHandle readHandle, WindowsHandle readEvent, WindowsHandle overlapped);

  int Deliver(uint32_t count, uint8_t* buffer, size_t capacity) const;
  int Failure(uint32_t error) const;
  // Cancels a pending read and waits for it to end, so that nothing writes into the read
  // buffer once it is freed.
  void EndPendingRead();

  std::shared_ptr<WindowsHidCalls> calls;
  WindowsHandle writeHandle;
  WindowsHandle readHandle;
  WindowsHandle readEvent;
  WindowsHandle overlapped;
  std::unique_ptr<uint8_t[]> readBuffer;  // target of the pending read
  uint32_t readSize = 0;
  bool pending = false;  // the reader's own state: only Read and the destructor touch it
  std::atomic<bool> interrupted{false};
};
