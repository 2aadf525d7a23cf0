/*
 * Builds the manual pages of the command-line program and the GUI program with RoffText. Each is
 * filled section by section in a fixed order. The command-line page reads its options, commands,
 * number forms and exit status from CommandCatalog and HelpText. The GUI page reads its own from
 * GuiOptions. Both share one FILES entry for the udev rule, and each ends with a reference to the
 * other.
 */
#include "manual/ManualPages.h"

#include "app/GuiOptions.h"
#include "cli/CommandSpec.h"
#include "cli/HelpText.h"
#include "manual/RoffText.h"

namespace {

// The udev rule is the only entry in the FILES section of both pages.
constexpr const char* kUdevRule = "/usr/lib/udev/rules.d/70-vorlix4x20.rules";

// This text follows the rule's path in the FILES item, so it starts mid-sentence, after the path.
constexpr const char* kAccess =
    "gives the user at the machine's seat, and group plugdev, access to the module's\n"
    "hidraw device nodes in both of its modes. Without it an ordinary user's programs\n"
    "cannot open the module and say \"Device not found!\".\n";

constexpr const char* kGuiDescription =
    "Sets up, tests and updates the 4x20 USB character display module: drives the\n"
    "display, backlight, contrast and LEDs by hand, edits the module's eight custom\n"
    "characters, authors the splash script the module plays at power-up, programs the\n"
    "module's flash and EEPROM from Intel HEX files and switches the module between its\n"
    "display firmware and its boot loader.\n"
    "\n"
    "Without a module attached, --simulate runs everything against a built-in virtual\n"
    "module, shown in a window of its own.\n";

// The README's examples, which a test runs as written, with the installed program.
constexpr const char* kCliExamples =
    "Everything on the virtual module, in a copy of the example files the package\n"
    "installs; --sim-state keeps one virtual module from call to call:\n"
    "  cp -r /usr/share/doc/vorlix4x20/examples . && cd examples\n"
    "  cli=\"vorlix4x20-cli --simulate --sim-state module.state\"\n"
    "  $cli list\n"
    "  $cli mode flasher\n"
    "  $cli firmware write firmware.hex\n"
    "  $cli flash read check.hex x2000 x6000\n"
    "  $cli compare firmware.hex check.hex --to x6000\n"
    "  $cli mode normal\n"
    "  $cli eeprom write eeprom.hex\n"
    "  $cli splash upload splash.hex\n"
    "  $cli info\n"
    "  $cli lcd text \"$(printf 'Hello\\nworld \\\\0')\"\n"
    "  $cli sim show\n"
    "  $cli splash show splash.hex\n"
    "  $cli splash header splash.hex -o SplashContent.h\n"
    "  $cli provision provision.ini --log provision.jsonl\n"
    "\n"
    "The same on a real module: the commands without --simulate and --sim-state.\n";

void Files(RoffText& page) {
  page.Section("FILES");
  // The tag is marked up here, so the path is escaped by hand and set in italics.
  page.Item("\\fI" + RoffText::Escape(kUdevRule) + "\\fR", kAccess);
}

}  // namespace

std::string ManualPages::Cli(const std::string& version) {
  RoffText page(HelpText::kProgram, version);
  page.Section("NAME");
  page.Text(std::string(HelpText::kProgram) + " - program, read and test the 4x20 USB display module from scripts");
  page.Section("SYNOPSIS");
  page.SynopsisLine(HelpText::kProgram, "[OPTIONS] COMMAND [ARGS]");
  page.Section("DESCRIPTION");
  // This appends a closing line to the catalog's description, pointing to per-command help.
  page.Text(HelpText::Description() + "\n'" + HelpText::kProgram + " COMMAND --help' prints the help of one command.");
  page.Section("OPTIONS");
  page.Options(CommandCatalog::Options());
  page.Section("COMMANDS");
  // Each command's synopsis is a tagged item, and its own options are indented beneath it.
  for (const CommandSpec& spec : CommandCatalog::All()) {
    page.Item(RoffText::Synopsis(spec.synopsis), spec.details);
    page.NestedOptions(spec.options);
  }
  page.Section("NUMBERS");
  page.Text(HelpText::NumberForms());
  page.Section("EXIT STATUS");
  page.Text(HelpText::ExitStatus());
  page.Section("EXAMPLES");
  page.Text(kCliExamples);
  Files(page);
  page.Section("SEE ALSO");
  // This cross-references the GUI page, which references this one back.
  page.Reference("vorlix4x20");
  return page.Page();
}

std::string ManualPages::Gui(const std::string& version) {
  // The GUI page uses a fixed program name, while the command-line page takes its name from
  // HelpText::kProgram.
  RoffText page("vorlix4x20", version);
  page.Section("NAME");
  page.Text("vorlix4x20 - set up, test and update the 4x20 USB display module");
  page.Section("SYNOPSIS");
  page.SynopsisLine("vorlix4x20", "[OPTIONS]");
  page.Section("DESCRIPTION");
  page.Text(kGuiDescription);
  page.Section("OPTIONS");
  page.Options(GuiOptions::All());
  page.Section("EXIT STATUS");
  page.Text(GuiOptions::ExitStatus());
  page.Section("EXAMPLES");
  page.Text(GuiOptions::Examples());
  Files(page);
  page.Section("SEE ALSO");
  page.Reference(HelpText::kProgram);
  return page.Page();
}
