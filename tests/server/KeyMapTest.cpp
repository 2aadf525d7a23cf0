/*
 * Checks that KeyMap starts with module keys 1 and 4 and no infrared codes, that Parse replaces
 * the whole default with module-key and "ir:" entries in decimal or hex, and that each bad setting
 * fails with an error message and leaves the map as it was.
 */
#include <gtest/gtest.h>

#include "server/KeyMap.h"

namespace {

TEST(KeyMap, SettingNamesModuleKeysAndInfraredCodes) {
  KeyMap map;
  EXPECT_EQ(map.ForKey(1), "Escape");
  EXPECT_EQ(map.ForKey(4), "Enter");
  EXPECT_EQ(map.ForInfrared(0x16), std::nullopt) << "no infrared codes by default";

  ASSERT_TRUE(map.Parse("2=Menu,ir:0x16=Up,ir:7=Down", nullptr));
  EXPECT_EQ(map.ForKey(2), "Menu");
  EXPECT_EQ(map.ForKey(1), std::nullopt) << "a setting replaces the default";
  EXPECT_EQ(map.ForInfrared(0x16), "Up");
  EXPECT_EQ(map.ForInfrared(7), "Down");

  // A bad setting leaves the map as it was.
  for (const char* bad : {"0=Up", "9=Up", "1=", "=Up", "ir:256=Up", "ir:x=Up", "1=Two Words"}) {
    std::string error;
    EXPECT_FALSE(map.Parse(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_EQ(map.ForKey(2), "Menu");
}

}  // namespace
