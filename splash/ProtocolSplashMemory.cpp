#include "splash/ProtocolSplashMemory.h"

#include "protocol/HIDVorlix4x20.h"

ProtocolSplashMemory::ProtocolSplashMemory(std::function<HIDVorlix4x20*()> protocol) : protocol(std::move(protocol)) {}

ProtocolSplashMemory::ProtocolSplashMemory(HIDVorlix4x20* protocol)
    : protocol([protocol] { return protocol; }) {}

HIDVorlix4x20* ProtocolSplashMemory::Current() const { return protocol ? protocol() : nullptr; }

bool ProtocolSplashMemory::WriteHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t limit) {
  HIDVorlix4x20* object = Current();
  return object && object->WriteHexFile(quiet, memoryType, fileName, limit);
}

bool ProtocolSplashMemory::ReadToHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t start,
                                         uint32_t end) {
  HIDVorlix4x20* object = Current();
  return object && object->ReadToHexFile(quiet, memoryType, fileName, start, end);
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
