/*
 * Decides whether an enumerated interface belongs to the module and whether its report lengths fit
 * the wanted interface type. Matches combines both checks with the built-in identity, after
 * rejecting capabilities that could not be read.
 */
#include "hid/ModuleIdentity.h"

#include <string>

#include "hid/HidBackend.h"

bool ModuleIdentity::IsModule(const HidInterfaceInfo &info, const char *manufacturer, const char *product,
                              const char *flasherProduct, uint16_t vendorId) {
  // Vendor and manufacturer must match in both modes; the product string required then depends on
  // which of the two product ids the interface has.
  if (info.vendorId != vendorId || info.manufacturer != manufacturer) return false;
  return (info.productId == MODULE_PRODUCT_ID_NORMAL && info.product == product) ||
         (info.productId == MODULE_PRODUCT_ID_FLASHER && info.product == flasherProduct);
}

bool ModuleIdentity::FitsInterfaceType(int interfaceType, uint16_t productId, int inputReportLength,
                                       int outputReportLength) {
  // In flasher mode the interface type is ignored; only the flasher report length, in both
  // directions, counts.
  if (productId == MODULE_PRODUCT_ID_FLASHER) {
    return inputReportLength == MODULE_FLASHER_REPORT_LENGTH && outputReportLength == MODULE_FLASHER_REPORT_LENGTH;
  }
  // Product ids other than the two modes fit no type.
  if (productId != MODULE_PRODUCT_ID_NORMAL) return false;
  switch (interfaceType) {
    case MODULE_SMALL_INTERFACE:
      return inputReportLength == MODULE_SMALL_INPUT_LENGTH && outputReportLength == MODULE_SMALL_OUTPUT_LENGTH;
    case MODULE_INPUT_INTERFACE:
      return inputReportLength == MODULE_NORMAL_REPORT_LENGTH && outputReportLength == 0;
    // Every other type value is treated as the normal interface, with the normal length both in
    // and out.
    default:
      return inputReportLength == MODULE_NORMAL_REPORT_LENGTH && outputReportLength == MODULE_NORMAL_REPORT_LENGTH;
  }
}

bool ModuleIdentity::Matches(const HidInterfaceInfo &info, int interfaceType) {
  // Capabilities that could not be read never match.
  if (info.inputReportLength < 0 || info.outputReportLength < 0) return false;
  return IsModule(info) &&
         FitsInterfaceType(interfaceType, info.productId, info.inputReportLength, info.outputReportLength);
}

bool ModuleIdentity::IsFlasher(const HidInterfaceInfo &info) { return info.productId == MODULE_PRODUCT_ID_FLASHER; }
