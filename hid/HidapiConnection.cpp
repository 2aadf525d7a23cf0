/*
 * Wraps one hidapi device handle, closes it on destruction, and maps hidapi's failures to the
 * connection's result codes.
 */
#include "hid/HidapiConnection.h"

#include <hidapi/hidapi.h>
#include <unistd.h>

#include <cerrno>

HidapiConnection::HidapiConnection(hid_device_* device, std::string path, bool numbered)
    : device(device), path(std::move(path)), numbered(numbered) {}

HidapiConnection::~HidapiConnection() {
  if (device) hid_close(device);
}

int HidapiConnection::Failure(int savedErrno) const {
  // A failure counts as the device gone when errno says so or when the node path no longer exists;
  // anything else is kError.
  if (savedErrno == ENODEV || savedErrno == ESHUTDOWN || access(path.c_str(), F_OK) != 0) return kGone;
  return kError;
}

int HidapiConnection::Read(uint8_t* buffer, size_t capacity, int timeoutMs) {
  if (capacity == 0) return 0;
  errno = 0;
  int n;
  if (numbered) {
    n = hid_read_timeout(device, buffer, capacity, timeoutMs);
  } else {
    // Without report ids the report is read one byte in and a zero id byte is put in front: a
    // 3-byte key report comes back as 4 bytes starting with 0.
    n = hid_read_timeout(device, buffer + 1, capacity - 1, timeoutMs);
    if (n > 0) {
      buffer[0] = 0;
      ++n;
    }
  }
  if (n < 0) return Failure(errno);
  return n;
}

int HidapiConnection::Write(const uint8_t* data, size_t length) {
  errno = 0;
  int n = hid_write(device, data, length);
  if (n < 0) return Failure(errno);
  return n;
}
