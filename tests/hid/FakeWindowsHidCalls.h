#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hid/WindowsHidCalls.h"

// The Windows HID, setup and file services as a test scripts them: a list of HID
// interfaces for the enumeration, each call able to fail with a chosen error, and one
// overlapped read at a time whose completion the test decides. It keeps account of every
// handle, device set, preparsed block and overlapped record, and notes any that is freed
// while a read still targets it. The configuration manager's tree is a map of nodes.
class FakeWindowsHidCalls : public WindowsHidCalls {
 public:
  // One HID interface. Error fields: 0 lets the call succeed.
  struct Device {
    std::string path;
    WinHidAttributes attributes{0x04D8, 0xC001, 0x0100};
    std::u16string manufacturer = u"KORVATH CO";
    std::u16string product = u"QDX-PANEL-20";
    WinHidCaps caps{1, 0xFF00, 64, 64, 0};
    uint32_t enumError = 0;                // SetupDiEnumDeviceInterfaces at its index
    uint32_t sizeQueryError = 0;           // the detail size query, instead of 122
    std::optional<uint32_t> requiredSize;  // what the size query asks for
    uint32_t detailError = 0;              // the detail fetch
    uint32_t openError = 0;                // CreateFileA, either kind
    uint32_t overlappedOpenError = 0;      // CreateFileA for overlapped I/O only
    uint32_t attributesError = 0;
    bool manufacturerFails = false;
    bool productFails = false;
    bool preparsedFails = false;
    bool capsFails = false;
    uint32_t node = 0;  // the HID collection's device node; 0: one the tree does not have
  };

  // One node of the device tree. Results: 0 lets the call succeed.
  struct Node {
    std::string id;
    uint32_t parent = 0;  // 0: the tree's root, which has none
    std::vector<std::string> locationPaths;
    std::string locationInformation;
    uint32_t idResult = 0;
    uint32_t parentResult = 0;
    uint32_t pathsResult = 0;
    uint32_t informationResult = 0;
  };

  static Node TreeNode(const std::string& id, uint32_t parent, std::vector<std::string> paths = {},
                       const std::string& information = "") {
    Node node;
    node.id = id;
    node.parent = parent;
    node.locationPaths = std::move(paths);
    node.locationInformation = information;
    return node;
  }

  // The tree above a module as Windows builds it: a USB device (node, with instance id id)
  // in the given port of a hub in port 2 of the controller at PCI(1400), the hub below its
  // root hub. Its HID collections (hidNodes) hang below it, through a USB interface node
  // each when there are several; those carry a location of their own, not the device's,
  // so that using theirs shows.
  void PlugIn(uint32_t node, const std::string& id, int port,
              const std::vector<uint32_t>& hidNodes) {
    const std::string root = "PCIROOT(0)#PCI(1400)#USBROOT(0)";
    nodes[kRootHubNode] = TreeNode("USB\\ROOT_HUB30\\4&1F2E3D&0&0", 0, {root});
    nodes[kHubNode] = TreeNode("USB\\VID_05E3&PID_0608\\5&AB12&0&2", kRootHubNode,
                               {root + "#USB(2)"}, "Port_#0002.Hub_#0001");
    const std::string usb = "#USB(" + std::to_string(port) + ")";
    nodes[node] = TreeNode(
        id, kHubNode,
        {root + "#USB(2)" + usb, "ACPI(_SB_)#ACPI(PCI0)#ACPI(XHC_)#ACPI(RHUB)#ACPI(HS02)" + usb},
        "Port_#000" + std::to_string(port) + ".Hub_#0004");
    const bool composite = hidNodes.size() > 1;
    for (size_t i = 0; i < hidNodes.size(); ++i) {
      const std::string mi = "&MI_0" + std::to_string(i);
      uint32_t parent = node;
      if (composite) {
        parent = hidNodes[i] + 1000;
        nodes[parent] =
            TreeNode(id.substr(0, id.rfind('\\')) + mi + "\\6&3C4D&0&000" + std::to_string(i), node,
                     {}, "Port_#0099.Hub_#0099");
      }
      nodes[hidNodes[i]] = TreeNode("HID\\VID_04D8&PID_C001" + mi + "\\7&1234&0&0000", parent);
    }
  }

  // One step of ReadFile: completes at once with bytes, fails at once, or stays pending
  // until CompleteRead/FailRead (or a cancel) ends it.
  struct ReadStep {
    enum Kind { kBytes, kFail, kPending } kind = kPending;
    std::vector<uint8_t> bytes;
    uint32_t error = 0;
  };
  static ReadStep Immediate(std::vector<uint8_t> bytes) { return {ReadStep::kBytes, bytes, 0}; }
  static ReadStep Fails(uint32_t error) { return {ReadStep::kFail, {}, error}; }
  static ReadStep Pending() { return {ReadStep::kPending, {}, 0}; }

  static constexpr WinGuid kHidGuid{
      0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0, 0x11, 0, 0, 0x30, 0}};

  // --- the script (set before the calls run) ---
  std::vector<Device> devices;
  std::map<uint32_t, Node> nodes;
  uint32_t classDevsError = 0;
  uint32_t eventError = 0;
  uint32_t writeError = 0;
  uint32_t waitResultOverride = 0;  // nonzero: WaitForSingleObject returns it
  bool cancelIgnored = false;       // a driver that never ends a cancelled read

  void ScriptRead(ReadStep step) {
    std::lock_guard<std::mutex> guard(mutex);
    reads.push_back(std::move(step));
  }
  // Ends the pending read: its bytes land in the buffer the read was started with.
  void CompleteRead(const std::vector<uint8_t>& bytes) { EndRead(bytes, 0); }
  void FailRead(uint32_t error) { EndRead({}, error); }

  // --- what happened ---
  struct Counts {
    int readFiles = 0;
    int cancels = 0;
    int cancelsOnWriteHandle = 0;
    int waits = 0;
    int writes = 0;
    int writesOnOverlappedHandle = 0;
  };
  Counts Seen() {
    std::lock_guard<std::mutex> guard(mutex);
    return counts;
  }
  // Handles, device sets, preparsed blocks and overlapped records not released yet.
  int Outstanding() {
    std::lock_guard<std::mutex> guard(mutex);
    return static_cast<int>(live.size());
  }
  // Faults in the order of release: something freed while the read still targets it.
  std::vector<std::string> Faults() {
    std::lock_guard<std::mutex> guard(mutex);
    return faults;
  }
  // The buffer size offered by each property read, in order.
  std::vector<uint32_t> PropertyBuffers() {
    std::lock_guard<std::mutex> guard(mutex);
    return propertyBuffers;
  }
  uint32_t ClassDevsFlags() {
    std::lock_guard<std::mutex> guard(mutex);
    return classDevsFlags;
  }
  std::vector<std::vector<uint8_t>> Written() {
    std::lock_guard<std::mutex> guard(mutex);
    return written;
  }
  bool ReadPending() {
    std::lock_guard<std::mutex> guard(mutex);
    return readState == kReadPending;
  }
  // Blocks until a reader waits on the read event.
  bool WaitUntilWaiting(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return waiting > 0; });
  }

  // --- WindowsHidCalls ---
  uint32_t LastError() override {
    std::lock_guard<std::mutex> guard(mutex);
    return lastError;
  }

  WinGuid HidGuid() override { return kHidGuid; }

  WinHandle GetClassDevs(const WinGuid& guid, uint32_t flags) override {
    std::lock_guard<std::mutex> guard(mutex);
    classDevsFlags = flags;
    if (!SameGuid(guid) || classDevsError)
      return Fail(classDevsError ? classDevsError : 87, kInvalidWinHandle);
    return New(kDeviceSet);
  }
  bool EnumDeviceInterfaces(WinHandle set, const WinGuid& guid, uint32_t index,
                            WinInterfaceData* data) override {
    std::lock_guard<std::mutex> guard(mutex);
    if (!Is(set, kDeviceSet) || !SameGuid(guid)) return Fail(6, false);
    if (index >= devices.size()) return Fail(kWinNoMoreItems, false);
    if (devices[index].enumError) return Fail(devices[index].enumError, false);
    std::memcpy(data->bytes.data(), &index, sizeof index);
    return true;
  }
  bool GetDeviceInterfaceDetail(WinHandle set, const WinInterfaceData& data, uint8_t* buffer,
                                uint32_t size, uint32_t* requiredSize,
                                uint32_t* deviceNode) override {
    std::lock_guard<std::mutex> guard(mutex);
    uint32_t index = 0;
    std::memcpy(&index, data.bytes.data(), sizeof index);
    if (!Is(set, kDeviceSet) || index >= devices.size()) return Fail(87, false);
    const Device& d = devices[index];
    const uint32_t needed = d.requiredSize.value_or(static_cast<uint32_t>(4 + d.path.size() + 1));
    if (!buffer) {
      if (requiredSize) *requiredSize = needed;
      return Fail(d.sizeQueryError ? d.sizeQueryError : kWinInsufficientBuffer, false);
    }
    if (d.detailError) return Fail(d.detailError, false);
    if (size < needed) return Fail(kWinInsufficientBuffer, false);
    const uint32_t fixedSize = 8;
    std::memcpy(buffer, &fixedSize, 4);
    std::memcpy(buffer + 4, d.path.c_str(), std::min<size_t>(d.path.size() + 1, size - 4));
    if (deviceNode) *deviceNode = d.node;
    return true;
  }
  bool DestroyDeviceInfoList(WinHandle set) override { return Release(set, kDeviceSet); }

  bool GetAttributes(WinHandle device, WinHidAttributes* attributes) override {
    std::lock_guard<std::mutex> guard(mutex);
    const Device* d = DeviceOf(device);
    if (!d) return Fail(6, false);
    if (d->attributesError) return Fail(d->attributesError, false);
    *attributes = d->attributes;
    return true;
  }
  bool GetManufacturerString(WinHandle device, uint16_t* buffer, uint32_t bytes) override {
    return String(device, &Device::manufacturer, &Device::manufacturerFails, buffer, bytes);
  }
  bool GetProductString(WinHandle device, uint16_t* buffer, uint32_t bytes) override {
    return String(device, &Device::product, &Device::productFails, buffer, bytes);
  }
  bool GetPreparsedData(WinHandle device, WinHandle* preparsed) override {
    std::lock_guard<std::mutex> guard(mutex);
    const Device* d = DeviceOf(device);
    if (!d) return Fail(6, false);
    if (d->preparsedFails) return Fail(31, false);
    *preparsed = New(kPreparsed);
    preparsedOf[*preparsed] = d;
    return true;
  }
  bool GetCaps(WinHandle preparsed, WinHidCaps* caps) override {
    std::lock_guard<std::mutex> guard(mutex);
    if (!Is(preparsed, kPreparsed)) return false;
    const Device* d = preparsedOf[preparsed];
    if (d->capsFails) return false;
    *caps = d->caps;
    return true;
  }
  bool FreePreparsedData(WinHandle preparsed) override { return Release(preparsed, kPreparsed); }

  uint32_t GetParent(uint32_t node, uint32_t* parent) override {
    std::lock_guard<std::mutex> guard(mutex);
    auto it = nodes.find(node);
    if (it == nodes.end()) return kWinCrNoSuchDevnode;
    if (it->second.parentResult) return it->second.parentResult;
    if (it->second.parent == 0) return kWinCrNoSuchDevnode;
    *parent = it->second.parent;
    return kWinCrSuccess;
  }
  uint32_t GetDeviceId(uint32_t node, char* buffer, uint32_t size) override {
    std::lock_guard<std::mutex> guard(mutex);
    auto it = nodes.find(node);
    if (it == nodes.end()) return kWinCrNoSuchDevnode;
    const Node& n = it->second;
    if (n.idResult) return n.idResult;
    // As the system: the id and its terminator when both fit, else nothing.
    if (n.id.size() + 1 > size) return kWinCrBufferSmall;
    std::memcpy(buffer, n.id.c_str(), n.id.size() + 1);
    return kWinCrSuccess;
  }
  uint32_t GetNodeProperty(uint32_t node, WinNodeProperty property, uint8_t* buffer,
                           uint32_t* size) override {
    std::lock_guard<std::mutex> guard(mutex);
    propertyBuffers.push_back(*size);
    auto it = nodes.find(node);
    if (it == nodes.end()) return kWinCrNoSuchDevnode;
    const Node& n = it->second;
    std::string value;
    if (property == kWinLocationPaths) {
      if (n.pathsResult) return n.pathsResult;
      for (const std::string& path : n.locationPaths) value += path + '\0';
    } else if (property == kWinLocationInformation) {
      if (n.informationResult) return n.informationResult;
      if (!n.locationInformation.empty()) value = n.locationInformation;
    } else {
      return kWinCrNoSuchValue;
    }
    if (value.empty()) return kWinCrNoSuchValue;
    value += '\0';  // a list's second zero, a text's only one
    const uint32_t needed = static_cast<uint32_t>(value.size());
    if (*size < needed) {
      *size = needed;
      return kWinCrBufferSmall;
    }
    std::memcpy(buffer, value.data(), needed);
    *size = needed;
    return kWinCrSuccess;
  }

  WinHandle CreateFileA(const std::string& path, bool overlapped) override {
    std::lock_guard<std::mutex> guard(mutex);
    for (const Device& d : devices) {
      if (d.path != path) continue;
      if (d.openError) return Fail(d.openError, kInvalidWinHandle);
      if (overlapped && d.overlappedOpenError)
        return Fail(d.overlappedOpenError, kInvalidWinHandle);
      WinHandle file = New(overlapped ? kOverlappedFile : kFile);
      deviceOf[file] = &d;
      return file;
    }
    return Fail(kWinFileNotFound, kInvalidWinHandle);
  }
  bool CloseHandle(WinHandle handle) override {
    std::lock_guard<std::mutex> guard(mutex);
    auto it = live.find(handle);
    if (it == live.end() || it->second == kDeviceSet || it->second == kPreparsed ||
        it->second == kOverlapped) {
      return Fail(6, false);
    }
    if (it->second == kEvent && handle == readEvent && readState == kReadPending) {
      faults.push_back("read event closed with a read pending");
    }
    live.erase(it);
    return true;
  }
  WinHandle CreateEventA(bool manualReset, bool initiallySignalled) override {
    std::lock_guard<std::mutex> guard(mutex);
    if (eventError) return Fail(eventError, 0);
    lastError = 0;
    WinHandle event = New(kEvent);
    events[event] = {manualReset, initiallySignalled};
    return event;
  }
  bool SetEvent(WinHandle event) override {
    std::lock_guard<std::mutex> guard(mutex);
    if (!Is(event, kEvent)) return Fail(6, false);
    events[event].set = true;
    changed.notify_all();
    return true;
  }
  bool ResetEvent(WinHandle event) override {
    std::lock_guard<std::mutex> guard(mutex);
    if (!Is(event, kEvent)) return Fail(6, false);
    events[event].set = false;
    return true;
  }
  uint32_t WaitForSingleObject(WinHandle object, uint32_t timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex);
    ++counts.waits;
    if (waitResultOverride) return waitResultOverride;
    if (!Is(object, kEvent)) return Fail(6, kWinWaitFailed);
    // A cancelled read ends (as aborted) while someone waits for it, but no sooner: an event
    // that is already set (by Interrupt) ends the wait first. A read whose driver ignores the
    // cancel outlasts any wait.
    if (cancelled && readState == kReadPending && !events[object].set) {
      if (cancelIgnored) return kWinWaitTimeout;
      EndReadLocked({}, kWinOperationAborted);
    }
    ++waiting;
    changed.notify_all();
    const auto limit =
        timeoutMs == kWinInfinite ? std::chrono::hours(1) : std::chrono::milliseconds(timeoutMs);
    const bool set = changed.wait_for(lock, limit, [&] { return events[object].set; });
    --waiting;
    return set ? kWinWaitSignalled : kWinWaitTimeout;
  }
  WinHandle NewOverlapped(WinHandle event) override {
    std::lock_guard<std::mutex> guard(mutex);
    WinHandle record = New(kOverlapped);
    overlappedEvent[record] = event;
    return record;
  }
  bool FreeOverlapped(WinHandle record) override {
    {
      std::lock_guard<std::mutex> guard(mutex);
      if (record == readRecord && readState == kReadPending) {
        faults.push_back("overlapped record freed with a read pending");
      }
    }
    return Release(record, kOverlapped);
  }
  bool ReadFile(WinHandle file, uint8_t* buffer, uint32_t size, uint32_t* bytesRead,
                WinHandle record) override {
    std::lock_guard<std::mutex> guard(mutex);
    ++counts.readFiles;
    *bytesRead = 0;
    if (!Is(file, kOverlappedFile) || !Is(record, kOverlapped)) return Fail(6, false);
    if (readState == kReadPending) faults.push_back("a second read started while one is pending");
    const WinHandle event = overlappedEvent[record];
    events[event].set = false;  // as the system does when a read begins
    if (reads.empty()) reads.push_back(Pending());
    ReadStep step = std::move(reads.front());
    reads.pop_front();
    switch (step.kind) {
      case ReadStep::kBytes: {
        const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(step.bytes.size()));
        std::copy_n(step.bytes.begin(), n, buffer);
        *bytesRead = n;
        events[event].set = true;
        readState = kReadDone;
        return true;
      }
      case ReadStep::kFail:
        return Fail(step.error, false);
      case ReadStep::kPending:
        readState = kReadPending;
        readFile = file;
        readRecord = record;
        readEvent = event;
        readBuffer = buffer;
        readSize = size;
        cancelled = false;
        return Fail(kWinIoPending, false);
    }
    return false;
  }
  bool GetOverlappedResult(WinHandle file, WinHandle record, uint32_t* transferred,
                           bool wait) override {
    std::unique_lock<std::mutex> lock(mutex);
    *transferred = 0;
    if (!Is(file, kOverlappedFile) || record != readRecord) return Fail(6, false);
    if (wait && readState == kReadPending) {
      changed.wait(lock, [&] { return readState != kReadPending; });
    }
    if (readState == kReadPending) return Fail(kWinIoIncomplete, false);
    if (readError) return Fail(readError, false);
    *transferred = readCount;
    return true;
  }
  bool CancelIo(WinHandle file, WinHandle record) override {
    std::lock_guard<std::mutex> guard(mutex);
    ++counts.cancels;
    if (Is(file, kFile)) ++counts.cancelsOnWriteHandle;
    if (file != readFile || record != readRecord || readState != kReadPending)
      return Fail(1168, false);
    cancelled = true;
    return true;
  }
  bool WriteFile(WinHandle file, const uint8_t* data, uint32_t size, uint32_t* written) override {
    std::lock_guard<std::mutex> guard(mutex);
    ++counts.writes;
    *written = 0;
    if (Is(file, kOverlappedFile)) ++counts.writesOnOverlappedHandle;
    if (!Is(file, kFile)) return Fail(6, false);
    if (writeError) return Fail(writeError, false);
    this->written.emplace_back(data, data + size);
    *written = size;
    return true;
  }

  // The buffer of a read that is still pending (after its connection gave it up, the test
  // plays the driver that ends it late and frees what nobody else will).
  uint8_t* PendingBuffer() {
    std::lock_guard<std::mutex> guard(mutex);
    return readState == kReadPending ? readBuffer : nullptr;
  }

 private:
  static constexpr uint32_t kRootHubNode = 50000;
  static constexpr uint32_t kHubNode = 40000;
  enum Kind { kFile, kOverlappedFile, kEvent, kDeviceSet, kPreparsed, kOverlapped };
  enum ReadState { kNoRead, kReadPending, kReadDone };
  struct Event {
    bool manualReset = true;
    bool set = false;
  };

  static bool SameGuid(const WinGuid& g) {
    return g.data1 == kHidGuid.data1 && g.data2 == kHidGuid.data2 && g.data3 == kHidGuid.data3 &&
           g.data4 == kHidGuid.data4;
  }
  template <typename T>
  T Fail(uint32_t error, T result) {
    lastError = error;
    return result;
  }
  WinHandle New(Kind kind) {
    const WinHandle handle = nextHandle;
    nextHandle += 4;
    live[handle] = kind;
    lastError = 0;
    return handle;
  }
  bool Is(WinHandle handle, Kind kind) const {
    auto it = live.find(handle);
    return it != live.end() && it->second == kind;
  }
  bool Release(WinHandle handle, Kind kind) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!Is(handle, kind)) return Fail(6, false);
    live.erase(handle);
    return true;
  }
  const Device* DeviceOf(WinHandle file) {
    if (!Is(file, kFile) && !Is(file, kOverlappedFile)) return nullptr;
    return deviceOf[file];
  }
  bool String(WinHandle device, std::u16string Device::*text, bool Device::*fails, uint16_t* buffer,
              uint32_t bytes) {
    std::lock_guard<std::mutex> guard(mutex);
    const Device* d = DeviceOf(device);
    if (!d) return Fail(6, false);
    if (d->*fails) return Fail(31, false);
    const std::u16string& s = d->*text;
    // Like the system: as many units as fit, the terminator only if there is room.
    const size_t room = bytes / 2;
    const size_t n = std::min(room, s.size() + 1);
    for (size_t i = 0; i < n; ++i) buffer[i] = i < s.size() ? s[i] : 0;
    return true;
  }
  void EndRead(const std::vector<uint8_t>& bytes, uint32_t error) {
    std::lock_guard<std::mutex> guard(mutex);
    EndReadLocked(bytes, error);
  }
  void EndReadLocked(const std::vector<uint8_t>& bytes, uint32_t error) {
    if (readState != kReadPending) {
      faults.push_back("a read ended that was not pending");
      return;
    }
    readCount = std::min<uint32_t>(readSize, static_cast<uint32_t>(bytes.size()));
    std::copy_n(bytes.begin(), readCount, readBuffer);
    readError = error;
    readState = kReadDone;
    events[readEvent].set = true;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  uint32_t lastError = 0;
  WinHandle nextHandle = 0x100;
  std::map<WinHandle, Kind> live;
  std::map<WinHandle, const Device*> deviceOf;
  std::map<WinHandle, const Device*> preparsedOf;
  std::map<WinHandle, Event> events;
  std::map<WinHandle, WinHandle> overlappedEvent;
  uint32_t classDevsFlags = 0;
  std::vector<uint32_t> propertyBuffers;
  std::deque<ReadStep> reads;
  ReadState readState = kNoRead;
  WinHandle readFile = 0;
  WinHandle readRecord = 0;
  WinHandle readEvent = 0;
  uint8_t* readBuffer = nullptr;
  uint32_t readSize = 0;
  uint32_t readCount = 0;
  uint32_t readError = 0;
  bool cancelled = false;
  int waiting = 0;
  Counts counts;
  std::vector<std::string> faults;
  std::vector<std::vector<uint8_t>> written;
};
