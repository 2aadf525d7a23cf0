/*
 * Tests WindowsHidBackend's enumeration, its port locations, and the HIDDevices search running on
 * top of it, with the Windows HID class services scripted by FakeWindowsHidCalls. Each test fills
 * the fake's device list, and for port tests its device tree through PlugIn and nodes. The fake is
 * handed to a backend by shared pointer. Checks cover the interfaces listed and what reached
 * standard error. Outstanding() must be 0, meaning every handle, device list and preparsed data
 * the backend took was given back, even on failure paths.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hid/HIDDevices.h"
#include "hid/ModuleIdentity.h"
#include "hid/WindowsHidBackend.h"
#include "support/ManualClock.h"
#include "support/Trace.h"
#include "tests/hid/FakeWindowsHidCalls.h"

// Enumeration and search over the Windows HID class services, with the services scripted.
namespace {

using Device = FakeWindowsHidCalls::Device;

// Sets the global trace level for one scope and restores the saved level in the destructor, so one
// test's level never leaks into the next. The per-interface enumeration lines appear at level 1
// and not at level 0.
class TraceThreshold {
 public:
  explicit TraceThreshold(int32_t level) : saved(GetTraceLevel()) { SetTraceLevel(level); }
  ~TraceThreshold() { SetTraceLevel(saved); }

 private:
  int32_t saved;
};

// Builds a fake interface from a product id, a product string and capability lengths.
// Manufacturer, vendor id and device node stay at the fake's defaults, which the description test
// reads back as KORVATH CO, vendor 04d8 and an empty port.
Device Interface(const std::string& path, uint16_t productId, int input, int output,
                 std::u16string product = u"QDX-PANEL-20") {
  Device d;
  d.path = path;
  d.attributes.productId = productId;
  d.product = std::move(product);
  d.caps.inputReportLength = static_cast<uint16_t>(input);
  d.caps.outputReportLength = static_cast<uint16_t>(output);
  return d;
}

// What was written besides the trace of each interface looked at.
std::string Diagnostics(const std::string& output) {
  std::string kept;
  size_t start = 0;
  // Splits the output into lines, keeping a last line that has no newline. Lines containing ':
  // vendor ', the per-interface trace, are dropped, so cases compare only warnings and errors.
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end + 1;
    const std::string line = output.substr(start, end - start);
    if (line.find(": vendor ") == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}

std::vector<std::string> Paths(const std::vector<HidInterfaceInfo>& found) {
  std::vector<std::string> paths;
  for (const HidInterfaceInfo& info : found) paths.push_back(info.path);
  return paths;
}

// Every failure of the walk: what it writes and whether the walk stops there or skips the
// interface. The fault sits on the second of three interfaces.
TEST(WindowsHidEnumeration, EachFailureIsReportedAndStopsOrSkips) {
  // inject breaks one thing on the middle interface, dev-b. found is dev-a alone when the failure
  // ends the walk, and dev-a plus dev-c when only dev-b is skipped. It is all three when a failed
  // string or capability read merely blanks a field.
  struct Case {
    const char* name;
    std::function<void(FakeWindowsHidCalls&, Device&)> inject;
    std::string output;  // written to standard error, the CreateFile trace included
    std::vector<std::string> found;
  };
  const std::vector<std::string> all = {"dev-a", "dev-b", "dev-c"};
  const std::vector<std::string> first = {"dev-a"};
  // The open failure is the only fault that skips rather than stops, and its message is indented
  // like the trace lines. The no-more-items case ends the walk silently, and a required size of
  // 0xFFFFFFFF makes the detail buffer unobtainable.
  const Case cases[] = {
      {"no device list",
       [](FakeWindowsHidCalls& f, Device&) { f.classDevsError = 13; },
       "SetupDiGetClassDevs failed with error: 13\n",
       {}},
      {"interface walk fails", [](FakeWindowsHidCalls&, Device& d) { d.enumError = 1784; },
       "SetupDiEnumDeviceInterfaces failed with error: 1784\n", first},
      {"no more items ends quietly", [](FakeWindowsHidCalls&, Device& d) { d.enumError = 259; }, "",
       first},
      {"size query fails", [](FakeWindowsHidCalls&, Device& d) { d.sizeQueryError = 87; },
       "SetupDiGetDeviceInterfaceDetail failed with error: 87\n", first},
      {"detail block cannot be had",
       [](FakeWindowsHidCalls&, Device& d) { d.requiredSize = 0xFFFFFFFF; },
       "Unable to allocate memory to get the interface detail data.\n", first},
      {"detail fetch fails", [](FakeWindowsHidCalls&, Device& d) { d.detailError = 1784; },
       "Error in SetupDiGetDeviceInterfaceDetail failed with error: 1784\n", first},
      {"held by another program",
       [](FakeWindowsHidCalls&, Device& d) { d.openError = 32; },
       "   CreateFile failed with error: 32\n",
       {"dev-a", "dev-c"}},
      {"attributes unreadable", [](FakeWindowsHidCalls&, Device& d) { d.attributesError = 31; },
       "Error in HidD_GetAttributes failed with error: 31\n", first},
      {"manufacturer unreadable",
       [](FakeWindowsHidCalls&, Device& d) { d.manufacturerFails = true; }, "", all},
      {"product unreadable", [](FakeWindowsHidCalls&, Device& d) { d.productFails = true; }, "",
       all},
      {"no preparsed data", [](FakeWindowsHidCalls&, Device& d) { d.preparsedFails = true; }, "",
       all},
      {"capabilities unreadable", [](FakeWindowsHidCalls&, Device& d) { d.capsFails = true; }, "",
       all},
  };
  TraceThreshold threshold(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto calls = std::make_shared<FakeWindowsHidCalls>();
    calls->devices = {Interface("dev-a", 0xC001, 64, 64), Interface("dev-b", 0xC001, 64, 0),
                      Interface("dev-c", 0xF001, 37, 37)};
    // devices[1] is the middle interface, so a stopped walk and a skipped interface give different
    // lists.
    c.inject(*calls, calls->devices[1]);
    WindowsHidBackend backend(calls);
    testing::internal::CaptureStderr();
    const std::vector<HidInterfaceInfo> found = backend.Enumerate();
    EXPECT_EQ(Diagnostics(testing::internal::GetCapturedStderr()), c.output);
    EXPECT_EQ(Paths(found), c.found);
    // The device list is requested with the same flags whatever fails later.
    EXPECT_EQ(calls->ClassDevsFlags(), 0x12u);
    EXPECT_EQ(calls->Outstanding(), 0) << "a handle, the device list or preparsed data left over";
  }
}

// dev-b fails its manufacturer and capability reads and has an empty product. dev-c has a foreign
// vendor, a manufacturer longer than the read, and a product with a zero low byte inside.
TEST(WindowsHidEnumeration, DescribesEachInterfaceAsTheServicesReportIt) {
  auto calls = std::make_shared<FakeWindowsHidCalls>();
  Device plain = Interface("dev-a", 0xC001, 64, 0);
  Device unreadable = Interface("dev-b", 0xF001, 37, 37);
  unreadable.manufacturerFails = true;
  unreadable.product = u"";
  unreadable.capsFails = true;
  Device odd = Interface("dev-c", 0x1234, 3, 2, u"\u0141b\u0100cd");  // low bytes: "Ab", then 0
  odd.manufacturer = std::u16string(300, u'x');  // longer than the 256 units read
  odd.attributes.vendorId = 0x1111;
  calls->devices = {plain, unreadable, odd};
  TraceThreshold threshold(1);
  testing::internal::CaptureStderr();
  const std::vector<HidInterfaceInfo> found = WindowsHidBackend(calls).Enumerate();
  const std::string trace = testing::internal::GetCapturedStderr();
  ASSERT_EQ(found.size(), 3u);
  // Each interface looked at is traced, so a search that finds nothing shows what it saw.
  EXPECT_NE(
      trace.find("   dev-b: vendor 04d8 product f001, \"- not present -\" \"- not present -\", "
                 "reports -1 / -1\n"),
      std::string::npos)
      << trace;

  // An interface without a device node keeps an empty port instead of being dropped.
  EXPECT_EQ(found[0].vendorId, 0x04D8);
  EXPECT_EQ(found[0].productId, 0xC001);
  EXPECT_EQ(found[0].manufacturer, "KORVATH CO");
  EXPECT_EQ(found[0].product, "QDX-PANEL-20");
  EXPECT_EQ(found[0].inputReportLength, 64);
  EXPECT_EQ(found[0].outputReportLength, 0);
  EXPECT_EQ(found[0].portLocation, "");

  // An unreadable string and an empty one both become the placeholder. Unreadable capabilities
  // give -1 for both lengths instead of dropping the interface.
  EXPECT_EQ(found[1].manufacturer, "- not present -");
  EXPECT_EQ(found[1].product, "- not present -");
  EXPECT_EQ(found[1].inputReportLength, -1);
  EXPECT_EQ(found[1].outputReportLength, -1);

  EXPECT_EQ(found[2].vendorId, 0x1111);
  EXPECT_EQ(found[2].productId, 0x1234);
  // Only the first 256 units are read, so the 300 x's shrink to 256.
  EXPECT_EQ(found[2].manufacturer, std::string(256, 'x'));
  EXPECT_EQ(found[2].product, "Ab");
  EXPECT_EQ(found[2].inputReportLength, 3);
  EXPECT_EQ(found[2].outputReportLength, 2);
}

// --- where each interface is plugged in ---

// The module's USB device node and its HID collection's in the tests of one interface.
constexpr uint32_t kUsb = 30;
constexpr uint32_t kHid = 11;

// The USB device's location paths in port 3 (FakeWindowsHidCalls::PlugIn).
constexpr const char* kPciPath = "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)#USB(3)";

std::vector<std::string> Ports(const std::vector<HidInterfaceInfo>& found) {
  std::vector<std::string> ports;
  for (const HidInterfaceInfo& info : found) ports.push_back(info.portLocation);
  return ports;
}

// The port follows the module across a mode switch only if both modes, and every interface
// of the normal mode's, tell the same one: the USB device's, not the collection's.
TEST(WindowsHidPortLocation, EveryInterfaceOfBothModesHasTheUsbDevicesPort) {
  // Both USB nodes are plugged into port 3 with the same instance id tail. The normal mode's node
  // owns HID nodes 11 to 13 and the flasher's owns 61.
  auto calls = std::make_shared<FakeWindowsHidCalls>();
  calls->PlugIn(30, "USB\\VID_04D8&PID_C001\\5&AB12&0&3", 3, {11, 12, 13});
  calls->PlugIn(70, "USB\\VID_04D8&PID_F001\\5&AB12&0&3", 3, {61});
  calls->devices = {Interface("hid#vid_04d8&pid_c001&mi_00", 0xC001, 64, 64),
                    Interface("hid#vid_04d8&pid_c001&mi_01", 0xC001, 3, 2),
                    Interface("hid#vid_04d8&pid_c001&mi_02", 0xC001, 64, 0),
                    Interface("hid#vid_04d8&pid_f001", 0xF001, 37, 37, u"QDX-PANEL-20 Flasher")};
  const uint32_t hidNodes[] = {11, 12, 13, 61};
  // Links each interface to its HID collection node, from which the backend climbs to the parent
  // USB node for the port.
  for (size_t i = 0; i < 4; ++i) calls->devices[i].node = hidNodes[i];
  const std::vector<HidInterfaceInfo> found = WindowsHidBackend(calls).Enumerate();
  // pci0.1400-2.3 is kPciPath shortened: PCIROOT(0) becomes pci0 and PCI(1400) adds .1400.
  // USBROOT(0) drops out, and the USB(2) and USB(3) hops add -2 and .3.
  EXPECT_EQ(Ports(found), std::vector<std::string>(4, "pci0.1400-2.3"));
  EXPECT_EQ(calls->Outstanding(), 0);
}

// Each way of reading the location, each failure on the way, and what is left: a failure
// leaves the port empty, never the interface unlisted.
TEST(WindowsHidPortLocation, ReadsTheLocationOrLeavesItEmpty) {
  struct Case {
    const char* name;
    std::function<void(FakeWindowsHidCalls&, Device&)> change;
    std::string port;
  };
  // The port comes from the first location path that reaches a USB port. Failing that, it comes
  // from Port_#/Hub_# location information as hub<hub>-<port>, with leading zeros dropped, so
  // Port_#0010.Hub_#0020 gives hub20-10. Otherwise it is empty. A missing node, an unreadable
  // instance id or parent, or a parent that is not a USB device also leaves it empty. In every
  // case both interfaces stay listed and nothing is written.
  const Case cases[] = {
      {"the location path", [](FakeWindowsHidCalls&, Device&) {}, "pci0.1400-2.3"},
      {"the first path that reaches a port",
       [](FakeWindowsHidCalls& f, Device&) {
         // The ACPI path never reaches a USB port, so the second path is taken even though it
         // stops at USB(2).
         f.nodes[kUsb].locationPaths = {"ACPI(_SB_)#ACPI(PCI0)#ACPI(XHC_)#ACPI(RHUB)#ACPI(HS02)",
                                        "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)"};
       },
       "pci0.1400-2"},
      {"behind a PCI bridge, hexadecimal digits in lower case",
       [](FakeWindowsHidCalls& f, Device&) {
         // Each PCI(...) hop keeps its digits in order, lower-cased.
         f.nodes[kUsb].locationPaths = {"PCIROOT(0)#PCI(1C04)#PCI(0000)#USBROOT(0)#USB(4)"};
       },
       "pci0.1c04.0000-4"},
      {"a second root bus and root hub",
       [](FakeWindowsHidCalls& f, Device&) {
         // A nonzero root bus shows as pci1, and a nonzero root hub adds .r1, which USBROOT(0)
         // never does.
         f.nodes[kUsb].locationPaths = {"PCIROOT(1)#PCI(0800)#USBROOT(1)#USB(1)#USB(12)"};
       },
       "pci1.0800.r1-1.12"},
      {"a path that goes on to the interface",
       [](FakeWindowsHidCalls& f, Device&) {
         // Segments after the last USB(n) hop, such as the interface, are ignored.
         f.nodes[kUsb].locationPaths = {std::string(kPciPath) + "#USBMI(0)"};
       },
       "pci0.1400-2.3"},
      {"paths of other forms: the location information",
       [](FakeWindowsHidCalls& f, Device&) {
         // Each of these paths is rejected: one has a space inside a number, one a HUB hop, one no
         // USB hop, one no PCIROOT start and one an unclosed parenthesis. The port therefore falls
         // back to the node's location information, which reads as hub4-3.
         f.nodes[kUsb].locationPaths = {"PCIROOT(0)#PCI(14 00)#USBROOT(0)#USB(2)",
                                        "PCIROOT(0)#PCI(1400)#USBROOT(0)#HUB(2)",
                                        "PCIROOT(0)#PCI(1400)#USBROOT(0)", "USBROOT(0)#USB(2)",
                                        "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2"};
       },
       "hub4-3"},
      {"no paths: the location information",
       [](FakeWindowsHidCalls& f, Device&) { f.nodes[kUsb].locationPaths.clear(); }, "hub4-3"},
      {"paths unreadable: the location information",
       [](FakeWindowsHidCalls& f, Device&) { f.nodes[kUsb].pathsResult = 0x13; }, "hub4-3"},
      {"neither",
       [](FakeWindowsHidCalls& f, Device&) {
         // With both properties failing there is nothing left to fall back on.
         f.nodes[kUsb].pathsResult = 0x13;
         f.nodes[kUsb].informationResult = 0x13;
       },
       ""},
      {"location information with zeros inside its numbers",
       [](FakeWindowsHidCalls& f, Device&) {
         f.nodes[kUsb].locationPaths.clear();
         f.nodes[kUsb].locationInformation = "Port_#0010.Hub_#0020";
       },
       "hub20-10"},
      {"location information of another form",
       [](FakeWindowsHidCalls& f, Device&) {
         f.nodes[kUsb].locationPaths.clear();
         // Location information outside the Port_#/Hub_# form gives no port rather than a guess.
         f.nodes[kUsb].locationInformation = "0000.0014.0000.002.003.000.000.000.000";
       },
       ""},
      {"no device node", [](FakeWindowsHidCalls&, Device& d) { d.node = 0; }, ""},
      {"instance id unreadable",
       [](FakeWindowsHidCalls& f, Device&) { f.nodes[kHid].idResult = 0x13; }, ""},
      {"the USB device's instance id unreadable",
       [](FakeWindowsHidCalls& f, Device&) { f.nodes[kUsb].idResult = 0x13; }, ""},
      {"parent unreadable",
       [](FakeWindowsHidCalls& f, Device&) { f.nodes[kHid].parentResult = 0x05; }, ""},
      {"not below a USB device",
       [](FakeWindowsHidCalls& f, Device&) {
         // The collection's parent is not a USB device, so its Port_#0001.Hub_#0001 information is
         // never used and the port stays empty.
         f.nodes[kHid].parent = 90;
         f.nodes[90] = FakeWindowsHidCalls::TreeNode(
             "BTHENUM\\{00001124-0000-1000-8000-00805F9B34FB}_VID&000204D8\\8&1", 91, {},
             "Port_#0001.Hub_#0001");
         f.nodes[91] = FakeWindowsHidCalls::TreeNode("BTH\\MS_BTHPAN\\7&2", 0);
       },
       ""},
  };
  TraceThreshold threshold(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto calls = std::make_shared<FakeWindowsHidCalls>();
    // USB node kUsb holds the single HID node kHid. Only dev-a is linked to it, so dev-b's port is
    // always empty.
    calls->PlugIn(kUsb, "USB\\VID_04D8&PID_F001\\5&AB12&0&3", 3, {kHid});
    calls->devices = {Interface("dev-a", 0xF001, 37, 37), Interface("dev-b", 0xC001, 64, 64)};
    calls->devices[0].node = kHid;
    c.change(*calls, calls->devices[0]);
    testing::internal::CaptureStderr();
    const std::vector<HidInterfaceInfo> found = WindowsHidBackend(calls).Enumerate();
    // No failure in this table writes a diagnostic.
    EXPECT_EQ(Diagnostics(testing::internal::GetCapturedStderr()), "");
    EXPECT_EQ(Paths(found), (std::vector<std::string>{"dev-a", "dev-b"}));
    EXPECT_EQ(Ports(found), (std::vector<std::string>{c.port, ""}));
    EXPECT_EQ(calls->Outstanding(), 0);
  }
}

// The first read offers a small buffer; a longer list is read again into one of its size,
// unless it is larger than any list of locations can be.
TEST(WindowsHidPortLocation, ALongListIsReadAgainInABufferOfItsSize) {
  const std::string acpi = "ACPI(_SB_)#ACPI(PCI0)#ACPI(XHC_)#ACPI(RHUB)#ACPI(HS02)";
  struct Case {
    const char* name;
    size_t acpiPaths;  // in front of the one that reaches a port
    std::string port;
    std::vector<uint32_t> buffers;
  };
  const std::string pci = std::string(kPciPath) + '\0';
  // The location paths form a list of terminated strings closed by one more terminator. Five ACPI
  // paths plus the PCI path need 5*55+46+1 = 322 units, more than the first 256-unit buffer.
  const uint32_t fiveFit = static_cast<uint32_t>(5 * (acpi.size() + 1) + pci.size() + 1);
  // One ACPI path needs 55+46+1 = 102 and fits at once. With 2000 paths the list is never reread
  // at its size: only 256-unit requests are made, and the port comes from the location
  // information.
  const Case cases[] = {
      {"fits the first buffer", 1, "pci0.1400-2.3", {256}},
      {"read again", 5, "pci0.1400-2.3", {256, fiveFit}},
      {"too large: the location information", 2000, "hub4-3", {256, 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto calls = std::make_shared<FakeWindowsHidCalls>();
    calls->PlugIn(30, "USB\\VID_04D8&PID_F001\\5&AB12&0&3", 3, {11});
    calls->nodes[30].locationPaths.assign(c.acpiPaths, acpi);
    calls->nodes[30].locationPaths.push_back(kPciPath);
    calls->devices = {Interface("dev-a", 0xF001, 37, 37)};
    calls->devices[0].node = 11;
    const std::vector<HidInterfaceInfo> found = WindowsHidBackend(calls).Enumerate();
    EXPECT_EQ(Ports(found), std::vector<std::string>{c.port});
    EXPECT_EQ(calls->PropertyBuffers(), c.buffers);
  }
}

// --- the module's search over these services ---

TEST(WindowsHidSearch, FindsTheInterfaceOfTheRequestedTypeOnly) {
  // The variants of the command interface below differ in one thing each: letter case of the
  // product, an open error, failed capabilities, or a flasher carrying the normal product string.
  const Device normal0 = Interface("hid#vid_04d8&pid_c001&mi_00", 0xC001, 64, 64);
  const Device normal1 = Interface("hid#vid_04d8&pid_c001&mi_01", 0xC001, 3, 2);
  const Device normal2 = Interface("hid#vid_04d8&pid_c001&mi_02", 0xC001, 64, 0);
  const Device flasher =
      Interface("hid#vid_04d8&pid_f001", 0xF001, 37, 37, u"QDX-PANEL-20 Flasher");
  Device otherCase = normal0;
  otherCase.product = u"qdx-panel-20";
  Device locked = normal0;
  locked.path = "hid#locked";
  locked.openError = 5;
  Device noCaps = normal0;
  noCaps.capsFails = true;
  Device flasherNamedNormal = flasher;
  flasherNamedNormal.product = u"QDX-PANEL-20";
  struct Case {
    const char* name;
    std::vector<Device> devices;
    int type;
    const char* path;  // null: nothing found
  };
  // Orders are shuffled so that a hit depends on the lengths, not the position. Type 0 wants
  // 64/64, 1 wants 3/2 and 2 wants 64/0. A flasher's 37/37 interface serves types 0 and 2, but
  // only under the flasher product string.
  const Case cases[] = {
      {"command interface", {normal2, normal1, normal0}, 0, "hid#vid_04d8&pid_c001&mi_00"},
      {"input-only interface", {normal0, normal1, normal2}, 2, "hid#vid_04d8&pid_c001&mi_02"},
      {"small interface", {normal0, normal1, normal2}, 1, "hid#vid_04d8&pid_c001&mi_01"},
      {"64/0 is not the command interface", {normal2}, 0, nullptr},
      {"64/64 is not the input-only interface", {normal0}, 2, nullptr},
      {"flasher for type 0", {flasher}, 0, "hid#vid_04d8&pid_f001"},
      {"flasher for type 2", {flasher}, 2, "hid#vid_04d8&pid_f001"},
      {"flasher under the normal product string", {flasherNamedNormal}, 0, nullptr},
      {"product string in other letter case", {otherCase}, 0, nullptr},
      {"capabilities unreadable", {noCaps}, 0, nullptr},
      {"a locked device is skipped", {locked, normal0}, 0, "hid#vid_04d8&pid_c001&mi_00"},
  };
  ManualClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto calls = std::make_shared<FakeWindowsHidCalls>();
    calls->devices = c.devices;
    WindowsHidBackend backend(calls);
    HIDDevices search(backend, clock);
    testing::internal::CaptureStderr();
    std::unique_ptr<HIDDescriptor> found = search.FindDevice(
        MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID, c.type);
    const std::string output = testing::internal::GetCapturedStderr();
    // Every miss ends in the same No device found message, whatever the reason.
    if (c.path) {
      ASSERT_NE(found, nullptr) << output;
      EXPECT_EQ(found->DevicePath(), c.path);
    } else {
      EXPECT_EQ(found, nullptr);
      EXPECT_NE(
          output.find("No device found - set the -manuf, -product, -vendor, -pid propperly:\n"),
          std::string::npos)
          << output;
    }
    // Even the locked and unreadable interfaces leave nothing open.
    EXPECT_EQ(calls->Outstanding(), 0);
  }
}

TEST(WindowsHidSearch, TwoModulesAreRefusedAndBothListed) {
  auto calls = std::make_shared<FakeWindowsHidCalls>();
  calls->devices = {Interface("hid#first", 0xC001, 64, 64),
                    Interface("hid#second", 0xC001, 64, 64)};
  WindowsHidBackend backend(calls);
  ManualClock clock;
  HIDDevices search(backend, clock);
  // At level 0 the per-interface trace is off, so the whole output can be compared exactly.
  TraceThreshold threshold(0);
  testing::internal::CaptureStderr();
  // Vendor and product ids print in lower-case hexadecimal without leading zeros, so 04D8 appears
  // as 4d8.
  EXPECT_EQ(search.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT,
                              MODULE_VENDOR_ID, MODULE_COMMAND_INTERFACE),
            nullptr);
  // Each match traces its capabilities once.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "caps=64 / 64\n"
            "caps=64 / 64\n"
            "Too many devices - set the -manuf, -product, -vendor, -pid propperly:\n"
            "Manuf=KORVATH CO product=QDX-PANEL-20 vendor=4d8 pid=c001\n"
            "Manuf=KORVATH CO product=QDX-PANEL-20 vendor=4d8 pid=c001\n");
}

}  // namespace
