/*
 * Builds a directory tree under root that mirrors dev and sys/class/hidraw for one ModuleEmulator.
 * Sync keeps the tree matched to whether the module is attached and to its generation. The
 * constructor installs the instance in a global pointer that static lookups use. A mutex guards
 * the node map and the recorded read sizes.
 */
#include "tests/hidapi/FakeHidraw.h"

#include <cstdio>
#include <fstream>

namespace {
// Points at the most recently constructed instance.
FakeHidraw* installed = nullptr;

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}
}  // namespace

// Syncs at once, so nodes exist as soon as the instance is built if the module is attached.
FakeHidraw::FakeHidraw(std::filesystem::path r, ModuleEmulator& module) : root(std::move(r)), module(module) {
  std::filesystem::create_directories(root / "dev");
  std::filesystem::create_directories(root / "sys/class/hidraw");
  installed = this;
  Sync();
}

FakeHidraw::~FakeHidraw() {
  // Clears the pointer only if it is still this instance, so destroying an older one leaves a
  // newer one installed.
  if (installed == this) installed = nullptr;
}

FakeHidraw* FakeHidraw::Installed() { return installed; }

void FakeHidraw::Remove(const Node& node) {
  // Errors are ignored; the files may already be gone.
  std::error_code ignored;
  std::filesystem::remove(node.path, ignored);
  std::filesystem::remove_all(root / "sys/class/hidraw" / std::filesystem::path(node.path).filename(), ignored);
}

void FakeHidraw::Sync() {
  std::lock_guard<std::mutex> guard(mutex);
  const bool attached = module.Attached();
  const uint64_t generation = module.Generation();
  for (auto it = nodes.begin(); it != nodes.end();) {
    // Drops every node when the module is detached, and any node from an older generation.
    if (!attached || it->second.generation != generation) {
      Remove(it->second);
      it = nodes.erase(it);
    } else {
      ++it;
    }
  }
  // Nodes are rebuilt only when none remain, so a whole interface set is created at once.
  if (!attached || !nodes.empty()) return;
  char id[64];
  std::snprintf(id, sizeof id, "0003:%08X:%08X", module.VendorId(), module.ProductId());
  for (const ModuleEmulator::Interface& interface : module.Interfaces()) {
    int number = 0;
    while (nodes.count(number)) ++number;
    std::string name = "hidraw" + std::to_string(number);
    std::filesystem::path device = root / "sys/class/hidraw" / name / "device";
    std::vector<uint8_t> descriptor = module.ReportDescriptor(interface.index);
    WriteFile(device / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));
    WriteFile(device / "uevent", "DRIVER=hid-generic\nHID_ID=" + std::string(id) + "\nHID_NAME=" +
                                     module.Manufacturer() + " " + module.Product() + "\nHID_PHYS=usb-0000:00:14.0-2/input" +
                                     std::to_string(interface.index) + "\n");
    // The USB device's strings, which udev finds a few levels up.
    WriteFile(device / "usb" / "manufacturer", module.Manufacturer() + "\n");
    WriteFile(device / "usb" / "product", module.Product() + "\n");
    Node node{(root / "dev" / name).string(), interface.index, generation};
    // An empty regular file stands as the node; its owner read and write bits are what DenyAccess
    // removes.
    WriteFile(node.path, "");
    std::filesystem::permissions(node.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    nodes.emplace(number, node);
  }
}

std::vector<FakeHidraw::Node> FakeHidraw::Nodes() {
  std::lock_guard<std::mutex> guard(mutex);
  std::vector<Node> list;
  // Returns a copy taken under the lock, so callers such as PathOf iterate without holding the
  // mutex.
  for (const auto& [number, node] : nodes) list.push_back(node);
  return list;
}

std::string FakeHidraw::PathOf(int index) {
  for (const Node& node : Nodes()) {
    if (node.index == index) return node.path;
  }
  // An empty path when no node has that interface index, which DenyAccess then skips.
  return {};
}

void FakeHidraw::DenyAccess(int index) {
  std::string path = PathOf(index);
  if (!path.empty()) std::filesystem::permissions(path, std::filesystem::perms::none);
}

void FakeHidraw::RecordRead(int size) {
  std::lock_guard<std::mutex> guard(mutex);
  readSizes.push_back(size);
}

std::vector<int> FakeHidraw::ReadSizes() {
  std::lock_guard<std::mutex> guard(mutex);
  return readSizes;
}
