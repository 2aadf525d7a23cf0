/*
 * Wraps another HID backend so that each output report written in full through one of its
 * connections is also handed to a tap function. Enumerating, opening, reading and interrupting go
 * straight to the wrapped backend. Every connection holds the same shared tap slot, so SetTap
 * replaces the function for connections already open as well as for later ones.
 */
#include "app/ReportTapBackend.h"

namespace {

class TappedConnection : public HidConnection {
 public:
  TappedConnection(std::unique_ptr<HidConnection> inner, std::shared_ptr<ReportTapBackend::Tap> tap)
      : inner(std::move(inner)), tap(std::move(tap)) {}

  int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override {
    return inner->Read(buffer, capacity, timeoutMs);
  }
  int Write(const uint8_t* data, size_t length) override {
    const int written = inner->Write(data, length);
    // A short or failed write is not tapped, and neither is any write while the slot is empty; the
    // tap gets its own copy of the bytes.
    if (written > 0 && static_cast<size_t>(written) == length && *tap) (*tap)(std::vector<uint8_t>(data, data + length));
    return written;
  }
  void Interrupt() override { inner->Interrupt(); }

 private:
  std::unique_ptr<HidConnection> inner;
  std::shared_ptr<ReportTapBackend::Tap> tap;
};

}  // namespace

ReportTapBackend::ReportTapBackend(HidBackend& inner) : inner(inner), tap(std::make_shared<Tap>()) {}

ReportTapBackend::~ReportTapBackend() = default;

void ReportTapBackend::SetTap(Tap function) { *tap = std::move(function); }

std::vector<HidInterfaceInfo> ReportTapBackend::Enumerate() { return inner.Enumerate(); }

std::unique_ptr<HidConnection> ReportTapBackend::Open(const std::string& path, int* error) {
  std::unique_ptr<HidConnection> connection = inner.Open(path, error);
  if (!connection) return nullptr;
  return std::make_unique<TappedConnection>(std::move(connection), tap);
}
