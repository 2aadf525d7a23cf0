/*
 * Forwards splash-memory transfers and size queries to whichever protocol object the getter
 * returns at the moment of each call. A runner, when one is given, carries out the two hex-file
 * transfers. With no getter, or a null object, both transfers return false, both sizes return 0
 * and the size request is dropped.
 */
#include "splash/ProtocolSplashMemory.h"

#include "protocol/HIDVorlix4x20.h"

ProtocolSplashMemory::ProtocolSplashMemory(std::function<HIDVorlix4x20*()> protocol, Runner run)
    : protocol(std::move(protocol)), run(std::move(run)) {}

// Wraps a fixed pointer in a getter. With no runner, transfers run on the calling thread.
ProtocolSplashMemory::ProtocolSplashMemory(HIDVorlix4x20* protocol)
    : protocol([protocol] { return protocol; }) {}

HIDVorlix4x20* ProtocolSplashMemory::Current() const { return protocol ? protocol() : nullptr; }

bool ProtocolSplashMemory::WriteHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t limit) {
  HIDVorlix4x20* object = Current();
  if (!object) return false;
  bool written = false;
  // The result is read as soon as run returns, so the runner must have finished the operation by
  // then, because the lambda refers to these locals.
  auto operation = [&] { written = object->WriteHexFile(quiet, memoryType, fileName, limit); };
  run ? run(operation) : operation();
  return written;
}

bool ProtocolSplashMemory::ReadToHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t start,
                                         uint32_t end) {
  HIDVorlix4x20* object = Current();
  if (!object) return false;
  bool read = false;
  auto operation = [&] { read = object->ReadToHexFile(quiet, memoryType, fileName, start, end); };
  run ? run(operation) : operation();
  return read;
}

void ProtocolSplashMemory::RequestMaxStxSize() {
  if (HIDVorlix4x20* object = Current()) object->RequestMaxStxSize();
}

uint16_t ProtocolSplashMemory::MaxStxSize() const {
  HIDVorlix4x20* object = Current();
  return object ? object->MaxStxSize() : 0;
}

uint16_t ProtocolSplashMemory::StxSize() const {
  HIDVorlix4x20* object = Current();
  return object ? object->StxSize() : 0;
}
