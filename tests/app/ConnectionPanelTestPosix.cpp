#include <gtest/gtest.h>

#include <string>

#include "app/ConnectionPanel.h"

namespace {

// A module this user may not open: the udev rule the package installs lets it.
TEST(ConnectionPanelTest, ARefusedModulePointsAtTheUdevRule) {
  const std::string hint = ConnectionPanel::PermissionHint();
  EXPECT_NE(hint.find("packaging/70-vorlix4x20.rules"), std::string::npos) << hint;
  EXPECT_NE(hint.find("/etc/udev/rules.d/"), std::string::npos) << hint;
}

}  // namespace
