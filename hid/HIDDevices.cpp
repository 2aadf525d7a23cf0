/*
 * Searches the backend's interfaces for the module and wraps a chosen descriptor in a channel.
 * Enumerate opens each interface briefly to learn whether it can be opened at all. It then filters
 * by identity and report lengths through ModuleIdentity. FindDevice runs that search and insists
 * on exactly one match. The permission flag is reset at the start of every Enumerate call, so it
 * only describes the most recent search.
 */
#include "hid/HIDDevices.h"

#include <cerrno>
#include <cstdio>

#include "hid/AccessAdvice.h"
#include "hid/ModuleIdentity.h"
#include "support/Trace.h"

HIDDevices::HIDDevices(HidBackend& backend, Clock& clock) : backend(backend), clock(clock) {}

std::unique_ptr<HIDDescriptor> HIDDevices::FindDevice(const std::string& manufacturer, const std::string& product,
                                                      const std::string& flasherProduct, uint16_t vendorId,
                                                      int interfaceType) {
  HList<HIDDescriptor> matches;
  Enumerate(interfaceType, matches, manufacturer, product, flasherProduct, vendorId);
  // With exactly one match, ownership of the raw pointer the list held passes to the returned
  // unique_ptr.
  if (matches.Count() == 1) {
    matches.Rewind();
    return std::unique_ptr<HIDDescriptor>(matches.Next());
  }
  // Standard output is kept for the command-line companion's results.
  if (matches.Count() == 0) {
    std::fprintf(stderr, "No device found - set the -manuf, -product, -vendor, -pid propperly:\n");
    return nullptr;
  }
  std::fprintf(stderr, "Too many devices - set the -manuf, -product, -vendor, -pid propperly:\n");
  matches.Rewind();
  // With several matches, none is returned, so each is listed and then deleted here, because the
  // caller owns what Enumerate appended.
  while (HIDDescriptor* match = matches.Next()) {
    std::fprintf(stderr, "Manuf=%s product=%s vendor=%x pid=%x\n", match->Manufacturer().c_str(),
                 match->Product().c_str(), match->VendorId(), match->ProductId());
    delete match;
  }
  return nullptr;
}

std::unique_ptr<HIDDevice> HIDDevices::CreateChannel(std::unique_ptr<HIDDescriptor> descriptor) {
  if (!descriptor) return nullptr;
  return std::make_unique<HIDDevice>(std::move(descriptor), backend, clock);
}

void HIDDevices::Enumerate(int interfaceType, HList<HIDDescriptor>& results, const std::string& manufacturer,
                           const std::string& product, const std::string& flasherProduct, uint16_t vendorId) {
  lackedPermission = false;
  for (const HidInterfaceInfo& info : backend.Enumerate()) {
    int error = 0;
    // Each interface is opened once as a probe, so that interfaces this process may not open are
    // skipped and noted. The probe is closed again before any matching.
    std::unique_ptr<HidConnection> probe = backend.Open(info.path, &error);
    if (!probe) {
      HidBackend::TraceOpenFailure(error);
      if (error == EACCES || error == EPERM) {
        Trace(0, "   %s (vendor %04x product %04x) skipped: no permission to open it; %s\n",
              info.path.c_str(), info.vendorId, info.productId, AccessAdvice::Clause());
        // Only a refused interface of the searched vendor marks the search, so permission problems
        // on unrelated devices do not set the flag.
        if (info.vendorId == vendorId) lackedPermission = true;
      }
      continue;
    }
    probe.reset();

    // Capabilities that could not be read never match.
    if (info.inputReportLength < 0 || info.outputReportLength < 0) continue;
    if (!ModuleIdentity::IsModule(info, manufacturer.c_str(), product.c_str(), flasherProduct.c_str(), vendorId)) {
      continue;
    }
    if (!CheckInterfaceType(interfaceType, info.productId, info.inputReportLength, info.outputReportLength)) continue;
    results.Append(new HIDDescriptor(info));
  }
}

bool HIDDevices::CheckInterfaceType(int interfaceType, uint16_t productId, int inputReportLength,
                                    int outputReportLength) {
  const bool accepted =
      ModuleIdentity::FitsInterfaceType(interfaceType, productId, inputReportLength, outputReportLength);
  // The capabilities trace is written only for an accepted interface.
  if (accepted) Trace(0, "caps=%d / %d\n", inputReportLength, outputReportLength);
  return accepted;
}
