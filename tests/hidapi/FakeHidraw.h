#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/ModuleEmulator.h"

// What a Linux machine shows of one virtual module through hidraw, for the hidapi test
// double: a sysfs tree with each interface's uevent and report descriptor, and a device
// node file per interface under dev/. Nodes vanish when the module leaves the bus and
// appear again, with the lowest free numbers as the kernel hands them out, when it comes
// back (in whatever mode it is in then).
//
// The hidapi double (FakeHidapi.cpp) finds the installed instance through Installed();
// one at a time, as the library it stands in for has one machine.
class FakeHidraw {
 public:
  struct Node {
    std::string path;  // dev/hidrawN
    int index;         // the module's interface
    uint64_t generation;
  };

  FakeHidraw(std::filesystem::path root, ModuleEmulator& module);
  ~FakeHidraw();
  FakeHidraw(const FakeHidraw&) = delete;
  FakeHidraw& operator=(const FakeHidraw&) = delete;

  static FakeHidraw* Installed();

  // Where HidapiBackend looks for descriptors.
  std::string SysfsRoot() const { return (root / "sys/class/hidraw").string(); }
  // Brings nodes and tree in line with the module (udev's part). Called by the double on
  // every enumeration and open, and when a read or write finds the module gone.
  void Sync();
  std::vector<Node> Nodes();
  // The node of an interface, empty while there is none.
  std::string PathOf(int index);
  // Takes read and write permission away from a node, as a missing udev rule does.
  void DenyAccess(int index);

  ModuleEmulator& Module() { return module; }
  // The sizes the double's reads returned, in order.
  void RecordRead(int size);
  std::vector<int> ReadSizes();

 private:
  void Remove(const Node& node);

  std::filesystem::path root;
  ModuleEmulator& module;
  std::mutex mutex;
  std::map<int, Node> nodes;  // by hidraw number
  std::vector<int> readSizes;
};
