#include <gtest/gtest.h>

#include <string>

#include "app/ConnectionPanel.h"

namespace {

// A module Windows will not open for the program: advice a Windows user can follow, not
// Linux's udev rule.
TEST(ConnectionPanelTest, ARefusedModuleGetsWindowsAdvice) {
  const std::string hint = ConnectionPanel::PermissionHint();
  for (const char* linuxOnly : {"udev", "/etc/", "packaging/"}) {
    EXPECT_EQ(hint.find(linuxOnly), std::string::npos) << linuxOnly << " in: " << hint;
  }
  EXPECT_NE(hint.find("Windows"), std::string::npos) << hint;
  EXPECT_NE(hint.find("unplug it and plug it in again"), std::string::npos) << hint;
}

}  // namespace
