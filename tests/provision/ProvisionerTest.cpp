/*
 * Runs the Provisioner from start to end against the fixture's emulated modules and reads the
 * results three ways: the records the run returns, the memory and reports each emulator kept, and
 * the status table's rows together with the JSON log lines. Triggers planted on a module's path
 * prefix inject faults at a chosen report count (an unplug, a corrupt or swallowed reply, an
 * EEPROM write that is not kept), so each test can show that a fault stays within its module.
 * Watching runs go on a second thread, are synchronised through the observer's WaitForFinished and
 * end with Stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "provision/ProvisionLog.h"
#include "tests/provision/ProvisionFixture.h"

// Whole provisioning runs against several virtual modules: everything written and
// verified, faults confined to their module, modules followed across their mode switches
// and never provisioned twice, stop requests honoured between steps.
namespace {

using Mode = ModuleEmulator::Mode;
using Outcome = ModuleRecord::Outcome;

// The names in record order, so a test can compare the whole step sequence at once.
std::vector<std::string> StepNames(const ModuleRecord& record) {
  std::vector<std::string> names;
  for (const ModuleRecord::Step& step : record.steps) names.push_back(step.name);
  return names;
}

class ProvisionerTest : public ProvisionFixture {};

TEST_F(ProvisionerTest, EveryModuleIsProvisionedAndVerifiedThroughItsOwnModeSwitches) {
  for (int i = 0; i < 5; ++i) AddModule();
  // Module 5 arrives in flasher mode, so its firmware version cannot be asked before the run.
  AddModule(Mode::Flasher);
  const std::map<std::string, ModuleRecord> records = Provision(Plan(kFullPlan));

  EXPECT_TRUE(ran);
  ASSERT_EQ(records.size(), 6u);
  const std::vector<std::string> fromNormal = {"identify", "flasher mode", "firmware", "normal mode",
                                               "eeprom",   "splash",       "check"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("module " + std::to_string(i));
    const ModuleRecord& record = records.at(PortOf(i));
    const bool cameInFlasher = i == 5;
    EXPECT_EQ(record.outcome, Outcome::Done) << record.message;
    std::vector<std::string> expected = fromNormal;
    // Index 1 is "flasher mode": a module already in the flasher needs no switch into it.
    if (cameInFlasher) expected.erase(expected.begin() + 1);
    EXPECT_EQ(StepNames(record), expected);
    EXPECT_EQ(record.flasherBefore, cameInFlasher);
    EXPECT_FALSE(record.flasherAfter);
    EXPECT_EQ(record.versionBefore.Known(), !cameInFlasher);
    EXPECT_EQ(record.versionAfter.major, 1);
    EXPECT_EQ(record.versionAfter.minor, 3);
    EXPECT_EQ(record.splashBudget, 960);
    // The stored size counts the image's placed bytes, the same ones the fixture wrote to
    // splash.hex.
    EXPECT_EQ(record.splashStored, splash.size())
        << "the image's bytes, as info and splash upload count them";
    ExpectProvisioned(*modules[i]);
    // Each module was written once, by its own worker: its four firmware records and two
    // EEPROM records, and it was switched as often as it had to be.
    EXPECT_EQ(Received(*modules[i], XXXX_REPORT_WRITE_MEMORY), 4);
    // 24 EEPROM bytes written in records of 16 make two records (16 and 8), just as 128 firmware
    // bytes in records of 32 make four.
    EXPECT_EQ(Received(*modules[i], WRITE_MEMORY_TYPE_2), 2);
    // Only a module that started in normal mode has to be told to leave it.
    EXPECT_EQ(Received(*modules[i], HID_REPORT_EXIT_KEYBOARD), cameInFlasher ? 0 : 1);
    EXPECT_EQ(Received(*modules[i], HID_REPORT_EXIT_FLASHER), 1);
    EXPECT_NE(record.lastPath, record.path) << "the module re-enumerated under new paths";
    EXPECT_EQ(Row(i), "done, firmware 01.03");
  }
}

TEST_F(ProvisionerTest, ASplashScriptIsWrittenAsTheImageItCompilesTo) {
  AddModule();
  AddModule();
  dir.Write("boot.splash", "backlight 5  # the fixture's splash image, as a script\n");
  // The script compiles to the fixture's own image, so ExpectProvisioned can compare it against
  // the same splash bytes.
  const std::map<std::string, ModuleRecord> records =
      Provision(Plan("firmware = firmware.hex\neeprom = eeprom.hex\nsplash = boot.splash\n"));
  ASSERT_EQ(records.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(records.at(PortOf(i)).outcome, Outcome::Done) << records.at(PortOf(i)).message;
    ExpectProvisioned(*modules[i]);
  }
}

TEST_F(ProvisionerTest, AFaultyModuleFailsAloneWithAClearRowAndLogLine) {
  for (int i = 0; i < 8; ++i) AddModule();
  // 1: unplugged during its firmware write. 2: its firmware write is answered wrongly.
  // 4: an EEPROM write the module answers but does not keep. 5: stops answering.
  triggers.UnplugAt(PathPrefixOf(1), XXXX_REPORT_WRITE_MEMORY, 3, *modules[1]);
  // When module 2 receives its second firmware write, the trigger plans a corrupt reply for report
  // index ReportsReceived() + 1.
  triggers.AddTrigger(PathPrefixOf(2), XXXX_REPORT_WRITE_MEMORY, 2, [this](const uint8_t*, size_t) {
    modules[2]->PlanFault(ModuleEmulator::Fault::CorruptReply, modules[2]->ReportsReceived() + 1);
  });
  triggers.KeepEepromAt(PathPrefixOf(4), 2, *modules[4]);
  triggers.AddTrigger(PathPrefixOf(5), WRITE_MEMORY_TYPE_2, 1, [this](const uint8_t*, size_t) {
    modules[5]->PlanFault(ModuleEmulator::Fault::SwallowReply, modules[5]->ReportsReceived() + 1);
  });
  ProvisionLog log;
  std::string error;
  ASSERT_TRUE(log.Open("provision.log", &error)) << error;
  Provisioner provisioner(bus, clock, Plan(kFullPlan), {});
  provisioner.AddObserver(log);
  provisioner.AddObserver(table);
  // Run returns false because attempts failed, yet the four healthy modules are still provisioned
  // in full.
  EXPECT_FALSE(provisioner.Run());

  struct Failure {
    int module;
    const char* step;
    const char* says;
    Mode leftIn;
  };
  // Modules 1 and 2 fail during the firmware write and stay in flasher mode; modules 4 and 5 fail
  // at the EEPROM, after the return to normal mode.
  const Failure failures[] = {
      {1, "firmware", "The module left the bus. It left while the firmware's first block was written", Mode::Flasher},
      {2, "firmware",
       "The module's answer does not repeat the request. The firmware is incomplete, so its first block (0x2000) is "
       "erased: the module stays in flasher mode until a firmware is written.",
       Mode::Flasher},
      {4, "eeprom", "verify failed at x0020", Mode::Normal},
      {5, "eeprom", "ERROR: File write", Mode::Normal},
  };
  std::map<std::string, ModuleRecord> records;
  for (const ModuleRecord& record : provisioner.Records()) records.emplace(record.port, record);
  ASSERT_EQ(records.size(), 8u);
  for (const Failure& failure : failures) {
    SCOPED_TRACE("module " + std::to_string(failure.module));
    const ModuleRecord& record = records.at(PortOf(failure.module));
    EXPECT_EQ(record.outcome, Outcome::Failed);
    EXPECT_EQ(record.steps.back().name, failure.step);
    // Each message starts with the failed step's name and ": ".
    EXPECT_EQ(record.message.rfind(std::string(failure.step) + ": ", 0), 0u) << record.message;
    EXPECT_NE(record.message.find(failure.says), std::string::npos) << record.message;
    EXPECT_EQ(modules[failure.module]->CurrentMode(), failure.leftIn);
    EXPECT_EQ(record.flasherAfter, failure.leftIn == Mode::Flasher);
    EXPECT_EQ(Row(failure.module), "FAILED " + record.message);
  }
  for (int i : {0, 3, 6, 7}) {
    EXPECT_EQ(records.at(PortOf(i)).outcome, Outcome::Done) << i;
    EXPECT_EQ(Row(i), "done, firmware 01.03");
    ExpectProvisioned(*modules[i]);
  }

  // LogLines keys each line by port and attempt; each of the eight modules had exactly one
  // attempt.
  const auto lines = LogLines("provision.log");
  ASSERT_EQ(lines.size(), 8u);
  for (const Failure& failure : failures) {
    const std::string& line = lines.at({PortOf(failure.module), 1});
    EXPECT_NE(line.find("\"outcome\":\"failed\""), std::string::npos) << line;
    EXPECT_NE(line.find("{\"step\":\"" + std::string(failure.step) + "\",\"result\":\"failed\""), std::string::npos)
        << line;
  }
  EXPECT_NE(lines.at({PortOf(0), 1}).find("\"outcome\":\"done\""), std::string::npos);
}

TEST_F(ProvisionerTest, WatchingTakesModulesAsTheyArriveAndEachAppearanceOnce) {
  for (int i = 0; i < 4; ++i) AddModule();
  // Unplugged before the run starts, module 3 is missed by the first polls and must be picked up
  // later.
  modules[3]->Unplug();  // arrives late
  triggers.UnplugAt(PathPrefixOf(1), XXXX_REPORT_WRITE_MEMORY, 2, *modules[1]);
  const ProvisionPlan plan = Plan(kFullPlan);
  Provisioner::Options watching;
  watching.watch = true;
  ProvisionLog log;
  std::string error;
  ASSERT_TRUE(log.Open("provision.log", &error)) << error;
  Provisioner provisioner(bus, clock, plan, watching);
  provisioner.AddObserver(observer);
  provisioner.AddObserver(log);
  provisioner.AddObserver(table);
  bool allDone = true;
  // allDone is written on the run thread and read only after join.
  std::thread run([&] { allDone = provisioner.Run(); });

  // Three attempts end first: modules 0 and 2, plus module 1's failed attempt; only then are
  // modules 3 and 1 plugged back in.
  ASSERT_TRUE(observer.WaitForFinished(3));
  modules[3]->Plug();
  modules[1]->Plug();  // back in flasher mode, its firmware half written
  // Five finished attempts means the late module and module 1's second attempt are done, so Stop
  // can end the watching run.
  ASSERT_TRUE(observer.WaitForFinished(5));
  provisioner.Stop();
  run.join();

  // A failed attempt makes the run false even though a later attempt at the same port succeeded.
  EXPECT_FALSE(allDone) << "the first attempt at port 1 failed";
  std::map<std::pair<std::string, int>, ModuleRecord> records;
  for (const ModuleRecord& record : provisioner.Records()) records.emplace(std::pair(record.port, record.attempt), record);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records.at({PortOf(1), 1}).outcome, Outcome::Failed);
  EXPECT_EQ(records.at({PortOf(1), 2}).outcome, Outcome::Done);
  EXPECT_TRUE(records.at({PortOf(1), 2}).flasherBefore);
  EXPECT_EQ(records.at({PortOf(3), 1}).outcome, Outcome::Done);
  // What failed, what the module holds and what to do, in words.
  EXPECT_EQ(Row(1),
            "FAILED firmware: ERROR: File write - The module left the bus. The firmware write did not finish: the module "
            "stays in flasher mode until a firmware is written. Plug it in again to provision it anew.");
  // The row of a failed step shows that step's own message in full.
  EXPECT_EQ(Row(1), "FAILED firmware: " + records.at({PortOf(1), 1}).steps.back().message);
  // Row looks up the second attempt under the label "port#2".
  EXPECT_EQ(Row(1, 2), "done, firmware 01.03");
  EXPECT_EQ(Row(3), "done, firmware 01.03");
  const auto lines = LogLines("provision.log");
  ASSERT_EQ(lines.size(), 5u);
  for (const auto& [attempt, outcome] : std::map<std::pair<std::string, int>, std::string>{
           {{PortOf(0), 1}, "done"}, {{PortOf(1), 1}, "failed"}, {{PortOf(1), 2}, "done"},
           {{PortOf(2), 1}, "done"}, {{PortOf(3), 1}, "done"}}) {
    EXPECT_NE(lines.at(attempt).find("\"outcome\":\"" + outcome + "\""), std::string::npos) << lines.at(attempt);
  }
  // The modules that stayed plugged in sat through every poll without a second start.
  EXPECT_EQ(observer.started, (std::map<std::string, int>{{PortOf(0), 1}, {PortOf(1), 2}, {PortOf(2), 1}, {PortOf(3), 1}}));
  for (int i = 0; i < 4; ++i) ExpectProvisioned(*modules[i]);
}

TEST_F(ProvisionerTest, StopLetsFirmwareUpdatesFinishAndBeginsNoFurtherStep) {
  for (int i = 0; i < 3; ++i) AddModule();
  const ProvisionPlan plan = Plan(kFullPlan);
  Provisioner provisioner(bus, clock, plan, {});
  // Ctrl-C once every module is in the middle of its firmware write.
  std::mutex mutex;
  std::condition_variable allThere;
  int writing = 0;
  // Each trigger holds its worker at that module's second firmware write until all three workers
  // have got there; the third calls Stop and wakes the others, and the 30-second bound keeps a
  // stuck run from hanging the test.
  for (int i = 0; i < 3; ++i) {
    triggers.AddTrigger(PathPrefixOf(i), XXXX_REPORT_WRITE_MEMORY, 2, [&](const uint8_t*, size_t) {
      std::unique_lock<std::mutex> lock(mutex);
      if (++writing == 3) {
        provisioner.Stop();
        allThere.notify_all();
      }
      allThere.wait_for(lock, std::chrono::seconds(30), [&] { return writing == 3; });
    });
  }
  EXPECT_FALSE(provisioner.Run());

  const std::vector<ModuleRecord> records = provisioner.Records();
  ASSERT_EQ(records.size(), 3u);
  for (const ModuleRecord& record : records) {
    SCOPED_TRACE(record.port);
    // Stop does not cut a firmware write short: it finishes, the module goes back to normal mode,
    // and no later step begins.
    EXPECT_EQ(record.outcome, Outcome::Stopped) << record.message;
    // Maps the record's port back to the emulator's index.
    const int index = record.port == PortOf(0) ? 0 : record.port == PortOf(1) ? 1 : 2;
    const ModuleEmulator& module = *modules[index];
    EXPECT_EQ(module.CurrentMode(), Mode::Normal);
    EXPECT_EQ(Received(module, WRITE_MEMORY_TYPE_2), 0) << "no EEPROM step began";
    EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Flash, kFirmwareAt, 128), firmware);
    EXPECT_EQ(StepNames(record), (std::vector<std::string>{"identify", "flasher mode", "firmware", "normal mode"}));
    EXPECT_EQ(record.message, "stopped after normal mode");
  }
}

// The plan's firmware version, whether the module in normal mode should have its firmware written,
// and the outcome both modules should reach.
struct VersionCase {
  const char* version;
  bool normalModuleWritten;
  Outcome outcome;
};

class FirmwareVersionTest : public ProvisionFixture, public ::testing::WithParamInterface<VersionCase> {};

// The virtual module's firmware says 01.03 whatever is written into it.
INSTANTIATE_TEST_SUITE_P(Plans, FirmwareVersionTest,
                         ::testing::Values(VersionCase{"1.03", false, Outcome::Done},
                                           VersionCase{"01.03", false, Outcome::Done},
                                           VersionCase{"1.04", true, Outcome::Failed}));

TEST_P(FirmwareVersionTest, DecidesWhoseFirmwareIsWrittenAndIsCheckedAfterwards) {
  const VersionCase& c = GetParam();
  AddModule();
  AddModule(Mode::Flasher);  // its firmware's version cannot be asked: always written
  const std::map<std::string, ModuleRecord> records =
      Provision(Plan(std::string("firmware = firmware.hex\nfirmware-version = ") + c.version + "\n"));
  ASSERT_EQ(records.size(), 2u);
  // "1.03" and "01.03" parse to the version the module reports, so its firmware is skipped; "1.04"
  // differs, so it is written and then fails the check.
  EXPECT_EQ(Received(*modules[0], XXXX_REPORT_WRITE_MEMORY), c.normalModuleWritten ? 4 : 0);
  EXPECT_EQ(Received(*modules[1], XXXX_REPORT_WRITE_MEMORY), 4);
  for (const auto& [port, record] : records) {
    EXPECT_EQ(record.outcome, c.outcome) << port << ": " << record.message;
    // Verified bytes that report another version: the plan names the wrong one, and every
    // later run would write them again.
    if (c.outcome == Outcome::Failed) {
      EXPECT_EQ(record.message, "check: firmware 01.03, not the plan's 01.04");
    }
  }
  const std::vector<ModuleRecord::Step>& steps = records.at(PortOf(0)).steps;
  // The firmware step is looked up by name, and its Skipped result must match whether a write was
  // expected.
  auto firmwareStep = std::find_if(steps.begin(), steps.end(), [](const auto& s) { return s.name == "firmware"; });
  ASSERT_NE(firmwareStep, steps.end());
  EXPECT_EQ(firmwareStep->result == ModuleRecord::StepResult::Skipped, !c.normalModuleWritten);
}

// The plan's keys, the blank module's outcome, the mode it is left in, and its row.
struct BlankCase {
  const char* plan;
  Outcome outcome;
  Mode leftIn;
  const char* row;
};

class BlankModuleTest : public ProvisionFixture, public ::testing::WithParamInterface<BlankCase> {};

// A fresh module: a boot loader with nothing to start.
INSTANTIATE_TEST_SUITE_P(Plans, BlankModuleTest,
                         ::testing::Values(BlankCase{"firmware = firmware.hex\n", Outcome::Done, Mode::Normal,
                                                     "done, firmware 01.03"},
                                           BlankCase{"eeprom = eeprom.hex\n", Outcome::Failed, Mode::Flasher,
                                                     "FAILED normal mode: came back in flasher mode: it holds no "
                                                     "working firmware"}));

TEST_P(BlankModuleTest, StartsOnlyOnceItHasFirmware) {
  const BlankCase& c = GetParam();
  // 0x4000 bytes of 0xFF from the firmware address leave the flash erased, so the boot loader has
  // nothing to start.
  AddModule(Mode::Flasher).WriteMemory(ModuleEmulator::Memory::Flash, kFirmwareAt, Bytes(0x4000, 0xFF));
  AddModule();
  // With no firmware in the plan, the switch to normal mode comes back in flasher mode and fails;
  // a plan with firmware writes one first, so the switch succeeds.
  const std::map<std::string, ModuleRecord> records = Provision(Plan(c.plan));
  ASSERT_EQ(records.size(), 2u);
  const ModuleRecord& blank = records.at(PortOf(0));
  EXPECT_EQ(blank.outcome, c.outcome) << blank.message;
  EXPECT_EQ(modules[0]->CurrentMode(), c.leftIn);
  EXPECT_EQ(blank.flasherAfter, c.leftIn == Mode::Flasher);
  EXPECT_EQ(Row(0), c.row);
  EXPECT_EQ(records.at(PortOf(1)).outcome, Outcome::Done) << "the other module is unharmed";
}

TEST_F(ProvisionerTest, APathOrPortLimitsTheRunToThatModule) {
  for (int i = 0; i < 3; ++i) AddModule();
  Provisioner::Options one;
  one.only = PortOf(1);
  const std::map<std::string, ModuleRecord> records = Provision(Plan("eeprom = eeprom.hex\n"), one);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.begin()->first, PortOf(1));
  EXPECT_TRUE(ran);
  // Modules outside the chosen port receive no report at all, not even one to identify them.
  EXPECT_TRUE(modules[0]->ReceivedReports().empty());
  EXPECT_TRUE(modules[2]->ReceivedReports().empty());
}

TEST_F(ProvisionerTest, NoModuleIsNoSuccess) {
  EXPECT_TRUE(Provision(Plan(kFullPlan)).empty());
  // With no module on the bus there are no records, and Run returns false.
  EXPECT_FALSE(ran);
}

}  // namespace
