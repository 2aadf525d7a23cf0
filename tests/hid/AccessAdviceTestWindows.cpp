#include "hid/AccessAdvice.h"

#include <gtest/gtest.h>

#include <string>

// Windows has no udev rules nor hidraw nodes: the advice is Windows' own.
TEST(AccessAdviceTest, WindowsNamesNothingOfLinux) {
  for (const std::string text : {AccessAdvice::Clause(), AccessAdvice::Steps()}) {
    for (const char* word : {"udev", "hidraw", "root", "sudo"}) {
      EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
    }
    EXPECT_NE(text.find("other programs"), std::string::npos) << text;
  }
}
