#pragma once

#include <string>

#include "hid/HidConnection.h"

struct hid_device_;

// One interface opened through hidapi. On hidraw each read returns one whole report, at
// that report's own size (a short key report is three bytes). Reads cannot be
// interrupted; their timeout bounds how long a stop waits.
class HidapiConnection : public HidConnection {
 public:
  // numbered: the interface declares report ids. Without, reads get a zero report-id
  // byte in front, so that every read starts with the id as the host's capabilities
  // count it.
  HidapiConnection(hid_device_* device, std::string path, bool numbered);
  ~HidapiConnection() override;
  HidapiConnection(const HidapiConnection&) = delete;
  HidapiConnection& operator=(const HidapiConnection&) = delete;

  int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override;
  int Write(const uint8_t* data, size_t length) override;

 private:
  // A failed call: gone when the node has disappeared, another error otherwise.
  int Failure(int savedErrno) const;

  hid_device_* device;
  std::string path;
  bool numbered;
};
