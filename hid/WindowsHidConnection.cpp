/*
 * Wraps one HID device path in two handles: a write handle used synchronously and a read handle
 * whose reads run overlapped against a manual-reset event, so a wait can time out or be woken.
 * Open builds every resource in turn and hands them to the private constructor. Read either starts
 * a read into readBuffer or goes back to waiting on the one still pending. Interrupt and Read
 * share the event and the atomic flag. EndPendingRead, run by the destructor, cancels a pending
 * read. If the read will not end, it leaves the overlapped record, the event and the buffer alive.
 */
#include "hid/WindowsHidConnection.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "support/Trace.h"

// Any code not listed falls through to EIO, so an unknown Windows error still gives the caller a
// usable errno.
int WindowsHidConnection::ErrnoOf(uint32_t windowsError) {
  switch (windowsError) {
    case kWinAccessDenied:
      return EACCES;
    case kWinSharingViolation:
      return EBUSY;
    case kWinFileNotFound:
    case kWinPathNotFound:
    case kWinInvalidName:
      return ENOENT;
    case kWinDeviceNotConnected:
      return ENODEV;
    case kWinNotEnoughMemory:
    case kWinOutOfMemory:
      return ENOMEM;
    default:
      return EIO;
  }
}

std::unique_ptr<WindowsHidConnection> WindowsHidConnection::Open(
    std::shared_ptr<WindowsHidCalls> calls, const std::string& path, int* error) {
  // Every failure path returns null and sets *error only when the caller passed somewhere to put
  // it.
  auto fail = [&](int code) {
    if (error) *error = code;
    return nullptr;
  };
  WindowsHandle writeHandle(*calls, calls->CreateFileA(path, false));
  if (!writeHandle.Valid()) return fail(ErrnoOf(calls->LastError()));
  // A second handle to the same path is opened for reads, so an overlapped read never shares a
  // handle with the synchronous writes.
  WindowsHandle readHandle(*calls, calls->CreateFileA(path, true));
  if (!readHandle.Valid()) return fail(ErrnoOf(calls->LastError()));
  // Manual reset, so that both the completion and Interrupt leave it set until the next read.
  WindowsHandle readEvent(*calls, calls->CreateEventA(true, true));
  // The error is captured before Trace runs, so the value traced and the value mapped are both the
  // one CreateEventA left.
  const uint32_t eventError = calls->LastError();
  Trace(1, "CreateEvent: %d\n", static_cast<int>(eventError));
  if (!readEvent.Valid()) return fail(ErrnoOf(eventError));
  WindowsHandle overlapped(*calls, calls->NewOverlapped(readEvent.Get()),
                           &WindowsHidCalls::FreeOverlapped);
  // A failed NewOverlapped is reported as ENOMEM without consulting LastError.
  if (!overlapped.Valid()) return fail(ENOMEM);
  return std::unique_ptr<WindowsHidConnection>(
      new WindowsHidConnection(std::move(calls), std::move(writeHandle), std::move(readHandle),
                               std::move(readEvent), std::move(overlapped)));
}

WindowsHidConnection::WindowsHidConnection(std::shared_ptr<WindowsHidCalls> calls,
                                           WindowsHandle writeHandle, WindowsHandle readHandle,
                                           WindowsHandle readEvent, WindowsHandle overlapped)
    : calls(std::move(calls)),
      writeHandle(std::move(writeHandle)),
      readHandle(std::move(readHandle)),
      readEvent(std::move(readEvent)),
      overlapped(std::move(overlapped)) {}

WindowsHidConnection::~WindowsHidConnection() { EndPendingRead(); }

void WindowsHidConnection::EndPendingRead() {
  // Nothing is pending, so there is no read to cancel; the handles can simply be released.
  if (!pending) return;
  pending = false;
  // Interrupt may have set the event while the read still runs; from here on only the
  // read's end sets it.
  calls->ResetEvent(readEvent.Get());
  // CancelIo only asks the read to stop; the wait of up to kCancelWaitMs gives it time to finish,
  // and the event signals when it has.
  calls->CancelIo(readHandle.Get(), overlapped.Get());
  calls->WaitForSingleObject(readEvent.Get(), kCancelWaitMs);
  uint32_t count = 0;
  // A non-blocking check: a result or any error other than "incomplete" means the driver is done
  // with the buffer, so normal cleanup can follow.
  if (calls->GetOverlappedResult(readHandle.Get(), overlapped.Get(), &count, false) ||
      calls->LastError() != kWinIoIncomplete) {
    return;
  }
  // The driver still holds the read: its record, event and buffer must stay where they are.
  Trace(kTraceFaults, "HID read still pending after cancelling; its buffer is left allocated\n");
  overlapped.Detach();
  readEvent.Detach();
  static_cast<void>(readBuffer.release());
}

int WindowsHidConnection::Deliver(uint32_t count, uint8_t* buffer, size_t capacity) const {
  // The copy is clamped three ways. If a read began with capacity 64 and a later call passes 16,
  // only 16 bytes are copied, and never more than the 64-byte buffer holds.
  const size_t n = std::min<size_t>({count, capacity, readSize});
  std::copy_n(readBuffer.get(), n, buffer);
  return static_cast<int>(n);
}

int WindowsHidConnection::Failure(uint32_t error) const {
  // An unplugged device maps to kGone, so callers can tell removal apart from other errors.
  return error == kWinDeviceNotConnected ? kGone : kError;
}

int WindowsHidConnection::Read(uint8_t* buffer, size_t capacity, int timeoutMs) {
  // A zero-length request, or any call after Interrupt, returns 0 without touching the device.
  if (capacity == 0 || interrupted.load(std::memory_order_acquire)) return 0;
  if (!pending) {
    // ReadFile takes a 32-bit length, so larger capacities are rejected rather than truncated.
    if (capacity > std::numeric_limits<uint32_t>::max()) return kError;
    // The buffer is reallocated only when the size changes. While a read is pending it is never
    // replaced, because the driver is still writing into it.
    if (readSize != capacity) {
      readBuffer = std::make_unique<uint8_t[]>(capacity);
      readSize = static_cast<uint32_t>(capacity);
    }
    // This clears a signal left by the previous completion, so the coming wait sees only this read
    // or a later Interrupt.
    calls->ResetEvent(readEvent.Get());
    uint32_t count = 0;
    // The read can complete at once, and then it is delivered without waiting.
    if (calls->ReadFile(readHandle.Get(), readBuffer.get(), readSize, &count, overlapped.Get())) {
      return Deliver(count, buffer, capacity);
    }
    const uint32_t error = calls->LastError();
    if (error != kWinIoPending) return Failure(error);
    pending = true;
    // An Interrupt before the read began had its event cleared by it.
    if (interrupted.load(std::memory_order_acquire)) return 0;
  }
  // A negative timeout waits without limit; for example, 250 waits 250 ms.
  const uint32_t waited = calls->WaitForSingleObject(
      readEvent.Get(), timeoutMs < 0 ? kWinInfinite : static_cast<uint32_t>(timeoutMs));
  if (waited == kWinWaitTimeout) return 0;  // the read stays pending for the next call
  // Any other wait result leaves pending set, so the next call waits on the same read again.
  if (waited != kWinWaitSignalled) return kError;
  uint32_t count = 0;
  // This does not block: the event is already signalled, either by completion or by Interrupt.
  if (calls->GetOverlappedResult(readHandle.Get(), overlapped.Get(), &count, false)) {
    pending = false;
    return Deliver(count, buffer, capacity);
  }
  const uint32_t error = calls->LastError();
  if (error == kWinIoIncomplete) return 0;  // woken by Interrupt; the read goes on
  pending = false;
  return Failure(error);
}

int WindowsHidConnection::Write(const uint8_t* data, size_t length) {
  if (length > std::numeric_limits<uint32_t>::max()) return kError;
  uint32_t written = 0;
  // The call is synchronous, and the byte count the driver reports is returned, which may be less
  // than length.
  if (!calls->WriteFile(writeHandle.Get(), data, static_cast<uint32_t>(length), &written)) {
    return Failure(calls->LastError());
  }
  return static_cast<int>(written);
}

void WindowsHidConnection::Interrupt() {
  // The flag is stored before the event is set, with release/acquire ordering, so a Read woken by
  // the event sees it. The manual-reset event stays signalled, so later waits return at once.
  interrupted.store(true, std::memory_order_release);
  calls->SetEvent(readEvent.Get());
}
