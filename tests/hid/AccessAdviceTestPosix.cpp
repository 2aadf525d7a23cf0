#include "hid/AccessAdvice.h"

#include <gtest/gtest.h>

#include <string>

// On Linux the module's hidraw nodes are root's until the udev rule grants them.
TEST(AccessAdviceTest, LinuxNamesTheUdevRule) {
  for (const std::string text : {AccessAdvice::Clause(), AccessAdvice::Steps()}) {
    EXPECT_NE(text.find("packaging/70-vorlix4x20.rules"), std::string::npos) << text;
  }
  EXPECT_NE(std::string(AccessAdvice::Steps()).find("udevadm control --reload-rules"), std::string::npos);
}
