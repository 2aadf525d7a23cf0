#include <gtest/gtest.h>

#include <filesystem>

#include "provision/ProvisionPlan.h"
#include "support/FileAccess.h"
#include "tests/provision/ProvisionFixture.h"

// Reading a plan: what it may hold, and every way a mistake in it or in its files stops the
// run before a module is touched.
namespace {

// A path as the system writes it: with backslashes on Windows.
std::string Native(const char* path) {
  return std::filesystem::path(path).make_preferred().string();
}

TEST(ProvisionPlanParse, ReadsKeysAndResolvesPathsFromThePlansFolder) {
  ProvisionPlan plan;
  std::string error;
  ASSERT_TRUE(plan.Parse("; a plan\n[provision]\n  firmware = fw/a.hex  \nfirmware-version=1.03\n# note\n"
                         "eeprom = /abs/e.hex\nsplash = ../s.hex\n",
                         "/plans/line", &error))
      << error;
  EXPECT_EQ(plan.Firmware(), Native("/plans/line/fw/a.hex"));
  EXPECT_EQ(plan.FirmwareVersion(), (ProvisionPlan::Version{1, 3}));
  EXPECT_EQ(plan.Eeprom(), Native("/abs/e.hex"));
  EXPECT_EQ(plan.Splash(), Native("/plans/s.hex"));

  // A note after a value, as INI files allow; a ';' or '#' inside a word stays part of it.
  ASSERT_TRUE(plan.Parse("[provision]   ; the line's plan\nfirmware = fw/a#1.hex   ; release\n"
                         "firmware-version = 1.03\t# the version that file holds\nsplash = s;2.hex #\n",
                         "", &error))
      << error;
  EXPECT_EQ(plan.Firmware(), Native("fw/a#1.hex"));
  EXPECT_EQ(plan.FirmwareVersion(), (ProvisionPlan::Version{1, 3}));
  EXPECT_EQ(plan.Splash(), "s;2.hex");

  ASSERT_TRUE(plan.Parse("[provision]\n", "", &error)) << "every key is optional";
  EXPECT_TRUE(plan.Firmware().empty() && plan.Eeprom().empty() && plan.Splash().empty());
}

TEST(ProvisionPlanParse, RefusesWhatItDoesNotKnow) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no [provision] section"},
      {"firmware = a.hex\n[provision]\n", "line 1: keys belong in the [provision] section"},
      {"[provision]\ncolour = red\n", "line 2: unknown key 'colour' (known: firmware, firmware-version, eeprom, splash)"},
      {"[provision]\n[extra]\n", "line 2: unknown section [extra]; the plan's section is [provision]"},
      {"[provision]\n[provision]\n", "line 2: [provision] appears twice"},
      {"[provision\n", "line 1: a section header ends with ']'"},
      {"[provision]\nfirmware a.hex\n", "line 2: expected key = value, not 'firmware a.hex'"},
      {"[provision]\neeprom = a.hex\neeprom = b.hex\n", "line 3: 'eeprom' is given twice"},
      {"[provision]\nsplash =\n", "line 2: 'splash' needs a value"},
      {"[provision]\nfirmware = a.hex\nfirmware-version = 1.3.0\n",
       "line 3: firmware-version takes MAJOR.MINOR such as 1.03, not '1.3.0'"},
      {"[provision]\nfirmware-version = 1.03\n", "firmware-version is given without firmware"},
  };
  for (const auto& c : cases) {
    ProvisionPlan plan;
    std::string error;
    EXPECT_FALSE(plan.Parse(c.text, "", &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ProvisionPlanParse, VersionsAreMajorDotMinor) {
  using V = ProvisionPlan::Version;
  EXPECT_EQ(ProvisionPlan::ParseVersion("1.03"), (V{1, 3}));
  EXPECT_EQ(ProvisionPlan::ParseVersion("01.3"), (V{1, 3}));
  EXPECT_EQ(ProvisionPlan::ParseVersion("255.0"), (V{255, 0}));
  for (const char* bad : {"256.0", "1", "1.", ".3", "a.b", "1.0003", "-1.2", "1,03", ""}) {
    EXPECT_FALSE(ProvisionPlan::ParseVersion(bad)) << bad;
  }
}

class ProvisionPlanFiles : public ProvisionFixture {
 protected:
  std::string Load(const std::string& keys, const std::string& planPath = "plan.ini") {
    const std::filesystem::path folder = FileAccess::PathOf(planPath).parent_path();
    std::filesystem::create_directories(folder.empty() ? "." : folder);
    dir.Write(planPath, "[provision]\n" + keys);
    ProvisionPlan plan;
    std::string error;
    return plan.Load(planPath, &error) ? "" : error;
  }
};

TEST_F(ProvisionPlanFiles, ChecksTheFilesBeforeAnyModuleIsTouched) {
  WriteHex("boot.hex", 0x1FF0, Pattern(32, 3), 16);
  dir.Write("broken.hex", ":100000000102030405060708090A0B0C0D0E0F1077\n:00000001FF\n");
  const struct {
    const char* keys;
    const char* error;
  } cases[] = {
      {"firmware = firmware.hex\neeprom = eeprom.hex\nsplash = splash.hex\n", ""},
      {"firmware = missing.hex\n", "Cannot read missing.hex: No such file or directory"},
      {"firmware = boot.hex\n",
       "boot.hex holds data at x1FF0, inside the boot loader's area; a firmware file starts at "
       "x2000"},
      // The reason in the single commands' words.
      {"eeprom = broken.hex\n",
       "broken.hex is not a valid Intel HEX file: line 1: checksum is 77, expected 68"},
      // The write's own plan: the wrong file for a memory is refused before any module.
      {"eeprom = firmware.hex\n",
       "firmware.hex: lines 2\u20135: data at 0x2000\u20130x207F lies outside the EEPROM "
       "(0x0000\u20130x00FF): this "
       "looks like a firmware file"},
      {"splash = eeprom.hex\n", "eeprom.hex holds data at 0x0010\u20130x0027, not a splash image"},
      {"splash = broken.hex\n",
       "broken.hex is not a valid Intel HEX file: line 1: checksum is 77, expected 68"},
      {"splash = .\n", "Cannot read .: Is a directory"},
      // A script is compiled once, with its mistakes named by line and column.
      {"splash = boot.splash\n", ""},
      {"splash = bad.splash\n", "bad.splash:2:11: backlight level 30 is outside 0–20"},
      {"splash = missing.splash\n", "Cannot read missing.splash: No such file or directory"},
  };
  dir.Write("boot.splash", "backlight 5\n");
  dir.Write("bad.splash", "# a mistake\nbacklight 30\n");
  for (const auto& c : cases) EXPECT_EQ(Load(c.keys), c.error) << c.keys;
  EXPECT_EQ(Load("firmware = ../firmware.hex\n", "plans/plan.ini"), "") << "paths are the plan's";
  // Names beyond ASCII name one file for the plan, its folder and the files it names
  // (Windows takes them as UTF-16, not through the code page).
  dir.Write("fi\u0308rmware-\u00e9t\u00e9.hex", dir.Read("firmware.hex"));
  EXPECT_EQ(Load("firmware = ../fi\u0308rmware-\u00e9t\u00e9.hex\n", "pl\u00e4ne/plan.ini"), "");
  ProvisionPlan plan;
  std::string error;
  EXPECT_FALSE(plan.Load("absent.ini", &error));
  EXPECT_EQ(error, "Cannot read the plan absent.ini: No such file or directory");
}

}  // namespace
