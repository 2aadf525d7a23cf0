/*
 * Holds the program's fixed catalogue of commands and global options, and the two lookups over it.
 * Each CommandSpec ties an id and its command words to the usage line, the argument counts, the
 * mode of module it needs, the help texts and the options that belong to it; OptionSpec does the
 * same for the options that any command takes. Match finds the command that a command line names
 * by its leading words, and Group gathers the commands that share a first word, such as every
 * "splash" command. Every table lives at namespace scope for the whole run, so the references and
 * pointers handed out stay valid until the program ends and are never copied.
 */
#include "cli/CommandSpec.h"

#include <sstream>

#include "cli/InterruptWatch.h"

namespace {

// Splits a command's words at whitespace, so that "flash read" becomes {"flash", "read"} and
// "list" becomes {"list"}. Runs of spaces yield no empty words, and a string holding only spaces
// yields an empty vector. The catalogue stores each name as a single string, and this split is
// what lets Match and Group compare it word by word.
std::vector<std::string> Split(const char* words) {
  std::istringstream in(words);
  std::vector<std::string> parts;
  // The stream extraction skips leading whitespace and stops at the next blank, so each pass takes
  // one word. The loop ends when extraction fails at the end of the string.
  for (std::string word; in >> word;) parts.push_back(word);
  return parts;
}

// How a provisioning run and a server are stopped depends on the platform.
const std::string kProvisionDetails =
    std::string(
        "Provisions every module attached, in parallel, from the plan PLAN, an INI file:\n"
        "  [provision]\n"
        "  firmware = firmware.hex     ; written in flasher mode\n"
        "  firmware-version = 1.03     ; modules already on it keep theirs\n"
        "  eeprom = settings.hex\n"
        "  splash = splash_write.hex   ; as the splash editor writes it\n"
        "Every key is optional; paths are relative to the plan. The splash may also be\n"
        "a splash script (a name ending in .splash), compiled once, before any module is\n"
        "touched, as 'splash compile' does. Each module is switched to flasher mode\n"
        "for its firmware and back, every write is read back and compared, and the\n"
        "version and splash sizes are read at the end. A module whose firmware write\n"
        "fails is left in flasher mode.\n"
        "On a terminal a table shows every module's step and progress; otherwise one\n"
        "line per step.\n"
        "--path DEVICE (a device path, or a USB port location such as 1-1.4 or, on\n"
        "Windows, pci0.1400-2.3) limits it to that module.\n") +
    InterruptWatch::kProvisionStops + "Exit status 0 only when every module was provisioned.\n";
const std::string kServeDetails =
    std::string(
        "Runs a display server that speaks the LCDproc client protocol, so lcdproc,\n"
        "lcdexec, lcdvc and other LCDproc clients show their screens on the module. It\n"
        "listens on 127.0.0.1 port 13666 unless --listen and --port say otherwise.\n") +
    InterruptWatch::kServerStops +
    "Without a module it says so and waits for one, and says when it has one; a\n"
    "module unplugged while serving is redrawn when it is back, and the clients\n"
    "stay. The key Escape opens the menu of clients such as lcdexec. With --simulate\n"
    "it drives the virtual module; --sim-state FILE keeps what the display last\n"
    "showed for 'sim show'.\n";

// One entry per command, in the order that All and Group return them. The two numbers after the
// usage line are the fewest and the most positional arguments, as the usage lines show: "flash
// read FILE [FROM TO]" takes 1 to 3, "lcd char" exactly 9, and "sim key" 1 to 64. DeviceNeed
// decides how CommandRunner runs the command: None needs files only, Simulator needs the virtual
// module without a connection, EveryModule provisions every module attached, and the modes name
// the state a module must be in. Sizes in the texts depend on each other: the 960-byte default
// budget is 1024 bytes of splash memory less the 64 bytes that the module keeps for itself.
const std::vector<CommandSpec> kCommands = {
    {CommandId::List, "list", "list", 0, 0, DeviceNeed::AnyMode,
     "modules: mode, product, firmware, path, port",
     "Lists every module found, one tab-separated line each: mode (normal or flasher),\n"
     "product string, firmware version, device path, USB port location ('-' when the\n"
     "system does not tell it). Give the port (or the path) to --path when several\n"
     "modules are attached. Linux names a port as the USB bus does: 1-1.4 is port 4\n"
     "of the hub in port 1 of bus 1. On Windows the port comes from the USB device's\n"
     "location path: PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)#USB(3) is pci0.1400-2.3,\n"
     "port 3 of the hub in port 2 of the controller at PCI(1400); where Windows gives\n"
     "no path, its location Port_#0003.Hub_#0004 is hub4-3. Connecting to a module in\n"
     "normal mode initialises its display (start banner, LEDs off, full backlight).\n",
     "a module was found that this user may not open (the list is incomplete)"},
    {CommandId::Info, "info", "info", 0, 0, DeviceNeed::AnyMode,
     "product, mode, firmware version, splash sizes",
     "Prints the module's product string, mode, firmware version and device path;\n"
     "in normal mode also its splash budget and the size of the stored splash, in the\n"
     "splash editor's terms: the budget is the splash memory the module reports less\n"
     "the 64 bytes it keeps for itself, and an image fits when it is smaller. An\n"
     "image is its content and 3 bytes (the content length in front, the end marker\n"
     "behind): 'Splash uses 69 from 960 bytes' is 66 bytes of content, SplashSize 66.\n"},
    {CommandId::Mode, "mode", "mode normal|flasher", 1, 1, DeviceNeed::AnyMode,
     "switch to display firmware or boot loader",
     "Switches the module to MODE unless it is there already, follows it at its USB\n"
     "port and takes it as soon as it is back under its other identity (it gives up\n"
     "after 6 s and five more tries 2 s apart, then a final one), and prints the mode\n"
     "it is in. Flash programming needs flasher mode; everything else needs normal\n"
     "mode.\n",
     "the module did not come back after the switch, or came back in the other mode"},
    {CommandId::FirmwareWrite, "firmware write", "firmware write FILE [--no-verify]", 1, 1, DeviceNeed::FlasherMode,
     "program the firmware from a HEX file",
     "Programs the flash from the Intel HEX file FILE: erases exactly the 64-byte\n"
     "blocks that receive data, writes the records, then reads them back and compares\n"
     "them with the file (--no-verify skips the read-back). Needs flasher mode.\n"
     "A file that is not a valid HEX file, that holds data below x2000 (the boot\n"
     "loader's area) or from x6000 on, or that gives an address two different bytes,\n"
     "is refused before anything is sent, with the lines and the reason on the next\n"
     "line. If programming or the compare fails, the firmware's first block is erased\n"
     "so that a half-written firmware cannot start.\n",
     "FILE cannot be read or is not a valid firmware HEX file, or programming or the compare failed",
     "the firmware's first block is erased, so the module stays in flasher mode"},
    {CommandId::FirmwareUpdate, "firmware update", "firmware update FILE [--no-verify]", 1, 1, DeviceNeed::AnyMode,
     "the whole firmware update in one go",
     "Updates the firmware from the Intel HEX file FILE in either mode: checks the\n"
     "file, switches the module to flasher mode, programs and verifies the flash as\n"
     "'firmware write' does (--no-verify skips the read-back), switches back to\n"
     "normal mode and prints the version before and after. A file that cannot be\n"
     "used is refused before the module is switched. If programming fails, the\n"
     "module stays in flasher mode with the firmware's first block erased.\n",
     "FILE cannot be read or is not a valid firmware HEX file, the module did not come back after a switch, "
     "programming or the compare failed, or the new firmware does not start",
     "the firmware's first block is erased, so the module stays in flasher mode"},
    {CommandId::FlashErase, "flash erase", "flash erase [FROM TO]", 0, 2, DeviceNeed::FlasherMode,
     "erase flash (default x2000 x6000)",
     "Erases the flash in 64-byte blocks from FROM up to, not including, TO.\n"
     "Defaults: FROM x2000, TO x6000 (the whole firmware). Needs flasher mode.\n",
     "erasing failed",
     "part of the range is erased"},
    {CommandId::FlashRead, "flash read", "flash read FILE [FROM TO]", 1, 3, DeviceNeed::FlasherMode,
     "read flash into a HEX file (x2000 x6000)",
     "Reads the flash from FROM up to, not including, TO into the Intel HEX file FILE.\n"
     "Defaults: FROM x2000, TO x6000 (the whole firmware). Needs flasher mode.\n",
     "FILE cannot be created, or reading failed",
     "FILE is left as it was"},
    {CommandId::EepromWrite, "eeprom write", "eeprom write FILE [--no-verify] [--yes]", 1, 1, DeviceNeed::NormalMode,
     "program the internal EEPROM from a HEX file",
     "Writes the records of the Intel HEX file FILE into the internal EEPROM, then\n"
     "reads them back and compares them with the file (--no-verify skips that). A\n"
     "file with data outside x0000..x00FF, or that gives an address two different\n"
     "bytes, is refused before anything is sent. A file that looks like a splash\n"
     "image (its first two bytes give the length of splash records that follow) is\n"
     "written only with --yes: it belongs in the splash memory ('splash upload').\n"
     "Needs normal mode.\n",
     "FILE cannot be read or is not a valid HEX file, or writing or the compare failed",
     "the EEPROM holds part of the file",
     {{"--yes", "", "write FILE even when it looks like a splash image", ""}},
     "FILE looks like a splash image and --yes was not given: nothing was written"},
    {CommandId::EepromRead, "eeprom read", "eeprom read FILE [FROM TO]", 1, 3, DeviceNeed::NormalMode,
     "read the EEPROM into a HEX file (x0000 x0100)",
     "Reads the internal EEPROM from FROM up to, not including, TO into the Intel HEX\n"
     "file FILE. Defaults: FROM x0000, TO x0100 (all 256 bytes). Needs normal mode.\n",
     "FILE cannot be created, or reading failed",
     "FILE is left as it was"},
    {CommandId::SplashUpload, "splash upload", "splash upload FILE [--no-verify]", 1, 1, DeviceNeed::NormalMode,
     "program the splash memory (image or script)",
     "Programs the splash memory from FILE, a splash image as an Intel HEX file (the\n"
     "form of splash_write.hex, or a file made by 'splash download'), or a splash\n"
     "script (a name ending in .splash), compiled first for the module's budget as\n"
     "'splash compile' does. The image is checked first: it must decode and be\n"
     "smaller than the module's splash budget. After writing, the image is read back\n"
     "and compared (--no-verify skips that). Needs normal mode.\n",
     "FILE cannot be read, is not a splash image or is too large, the script has a mistake, or programming or "
     "the compare failed",
     "the splash memory's first block is erased"},
    {CommandId::SplashDownload, "splash download", "splash download FILE [--text]", 1, 1, DeviceNeed::NormalMode,
     "read the stored splash as HEX or as a script",
     "Reads the stored splash image (its stored size + 3 bytes) into the Intel HEX\n"
     "file FILE and says whether it decodes; FILE holds what the module holds either\n"
     "way. With --text FILE gets the splash as a script instead, as 'splash\n"
     "decompile' writes it, and only when it decodes. Needs normal mode.\n",
     "FILE cannot be created, reading failed, or the stored splash does not decode",
     "FILE is left as it was",
     {{"--text", "", "write the splash as a script (.splash), not as HEX", ""}}},
    {CommandId::SplashStart, "splash start", "splash start [--watch]", 0, 0, DeviceNeed::NormalMode,
     "play the stored splash",
     "Makes the module play its stored splash. Needs normal mode.\n"
     "The virtual module plays it only while a program uses it: with --simulate,\n"
     "--watch plays it in real time and prints the display each time it changes (the\n"
     "time, display, LEDs, backlight and contrast, then the four rows as 'sim show'\n"
     "prints them; on a terminal drawn over the one before), until the splash ends;\n"
     "a splash held by a wait forever is watched until Ctrl-C. With --sim-state FILE,\n"
     "'sim show' then shows what the splash left on the display.\n",
     "the module did not take the request",
     nullptr,
     {{"--watch", "", "with --simulate: watch the splash play on the virtual\nmodule", ""}}},
    {CommandId::SplashShow, "splash show", "splash show FILE", 1, 1, DeviceNeed::None,
     "list the items of a splash image (no module)",
     "Decodes the splash image in the Intel HEX file FILE and prints one line per\n"
     "item, as the splash editor describes it. No module needed.\n",
     "FILE cannot be read or does not decode"},
    {CommandId::SplashHeader, "splash header", "splash header FILE [-o OUT]", 1, 1, DeviceNeed::None,
     "write SplashContent.h for an image (no module)",
     "Decodes the splash image in FILE and writes the C header for its items, as an\n"
     "upload from the splash editor does (initialisation records from lcd.ini in the\n"
     "working directory, or the built-in ones), and says what it wrote, by default\n"
     "to SplashContent.h in the working directory. No module needed.\n",
     "FILE cannot be read or does not decode, or the header cannot be written",
     nullptr,
     {{"-o, --output", "OUT", "write the header to OUT instead ('-': standard output)", ""}}},
    {CommandId::SplashCompile, "splash compile", "splash compile FILE [-o OUT] [--budget N]", 1, 1, DeviceNeed::None,
     "make a splash image from a script (no module)",
     "Compiles the splash script FILE (one item a line, docs/splash-format.md) into\n"
     "the splash image the splash editor makes for the same list, as an Intel HEX\n"
     "file: initialisation records from lcd.ini in the working directory, or the\n"
     "built-in ones. The image must be smaller than the budget, by default 960 bytes\n"
     "(a module with 1024 bytes of splash memory; 'info' tells a module's). A mistake\n"
     "is named by its line and column (boot.splash:7:12: ...) and nothing is\n"
     "written. By default the image goes to FILE's name with .hex for .splash.\n"
     "No module needed.\n",
     "FILE cannot be read, has a mistake or does not fit the budget, or OUT cannot be written",
     nullptr,
     {{"-o, --output", "OUT", "write the image to OUT instead ('-': standard output)", ""},
      {"--budget", "N", "the budget in bytes, which the image stays below (960)", ""}}},
    {CommandId::SplashDecompile, "splash decompile", "splash decompile FILE [-o OUT]", 1, 1, DeviceNeed::None,
     "write a splash image as a script (no module)",
     "Decodes the splash image in the Intel HEX file FILE and writes its items as a\n"
     "splash script (docs/splash-format.md), which 'splash compile' makes into the\n"
     "same bytes again. The script goes to standard output, or to OUT. An image that\n"
     "does not decode writes nothing. No module needed.\n",
     "FILE cannot be read or does not decode, or OUT cannot be written",
     nullptr,
     {{"-o, --output", "OUT", "write the script to OUT (default '-': standard output)", ""}}},
    {CommandId::LcdText, "lcd text", "lcd text TEXT", 1, 1, DeviceNeed::NormalMode,
     "show TEXT; \\0..\\7 are the custom characters",
     "Shows TEXT on the four rows of the display, as the LCD page sends its text box:\n"
     "line breaks in TEXT start a new row, longer lines continue on the next row,\n"
     "\\0..\\7 are the custom characters and \\\\ is code 5C (the display draws a yen\n"
     "sign there). TEXT is UTF-8: characters the display has (ASCII but ~, yen sign,\n"
     "arrows, half-width katakana, some Greek letters and symbols such as a umlaut,\n"
     "o umlaut, u umlaut, degree) are shown as themselves, others as a full block;\n"
     "what is beyond the four rows is cut. Either is said on standard error.\n"
     "Needs normal mode. Example:\n"
     "  vorlix4x20-cli lcd text \"$(printf 'Hello\\nworld \\\\0')\"\n",
     "the text was cut or holds characters the display lacks (it is shown all the same), or the module did not take it"},
    {CommandId::LcdLeds, "lcd leds", "lcd leds MASK", 1, 1, DeviceNeed::NormalMode,
     "light the LEDs in MASK (bit 0 is LED1)",
     "Lights the LEDs whose bits are set in MASK (0..255; bit 0 is LED1, bit 7 LED8).\n"
     "Needs normal mode.\n",
     "the module did not take the request"},
    {CommandId::LcdBacklight, "lcd backlight", "lcd backlight LEVEL", 1, 1, DeviceNeed::NormalMode,
     "backlight level 0..20", "Sets the backlight to LEVEL (0 off .. 20 full). Needs normal mode.\n",
     "the module did not take the request"},
    {CommandId::LcdContrast, "lcd contrast", "lcd contrast VALUE", 1, 1, DeviceNeed::NormalMode,
     "contrast 0..255", "Sends the contrast VALUE (0..255). Needs normal mode.\n",
     "the module did not take the request"},
    {CommandId::LcdChar, "lcd char", "lcd char INDEX B0 B1 B2 B3 B4 B5 B6 B7", 9, 9, DeviceNeed::NormalMode,
     "define custom character INDEX (0..7)",
     "Defines custom character INDEX (0..7) from eight pixel rows B0 (top) .. B7, each\n"
     "0..31 with bit 4 the leftmost pixel. Needs normal mode.\n",
     "the module did not take the request"},
    {CommandId::Compare, "compare", "compare FILE1 FILE2 [--to END] [--dump]", 2, 2, DeviceNeed::None,
     "compare two HEX files (no module)",
     "Compares the images of two Intel HEX files at every address either file holds\n"
     "data at, or with --to over addresses 0 up to, not including, END; addresses a\n"
     "file leaves out count as FF. Prints the first 15 differences and, after them,\n"
     "where either file holds data outside the compared range. Only when nothing\n"
     "differs and nothing lies outside does it say that the files are identical.\n"
     "Only the addresses the files hold are compared one by one, so END may be as\n"
     "large as xFFFFFFFF. No module needed.\n",
     "the files differ or hold data outside the compared range, a file cannot be read or is not a HEX file, or a dump cannot be written",
     nullptr,
     {{"--to", "END", "compare up to, not including, END (default: all the\nfiles hold)", ""},
      {"--dump", "",
       "also write their hexadecimal dumps f1.txt and f2.txt (one\nline per 32 addresses up to END or the end of the data)\ninto the working "
       "directory, each completely or not at all",
       ""}}},
    {CommandId::SelfTest, "selftest", "selftest [--keys] [--write [--yes]] [--trace-file FILE]", 0, 0,
     DeviceNeed::AnyMode, "check a module end to end, one line per check",
     "Checks the module without changing what it stores, in under a minute, and prints\n"
     "one line per check: ok, failed with the reason, or skipped. The checks: the\n"
     "module's interfaces and their report lengths, the firmware version, the splash\n"
     "sizes, a text on the display (then the display is initialised again), the LEDs,\n"
     "backlight and contrast stepped, the EEPROM read twice and compared, the stored\n"
     "splash read and decoded. In flasher mode only the first two run. The last line\n"
     "counts the checks that passed, failed and were skipped. Exit status 0 when\n"
     "every check that ran passed; 1 when one failed; 4 when --write was given\n"
     "without --yes and there is no terminal to ask on, so the write checks did not\n"
     "run.\n",
     "a check failed",
     nullptr,
     {{"--keys", "", "also ask you to press a key on the module (20 s)", ""},
      {"--write", "",
       "also write the EEPROM and the splash memory with test\ncontent, read it back, and restore and verify what they\n"
       "held; asks first",
       ""},
      {"--yes", "", "with --write: write without asking", ""},
      {"--trace-file", "FILE", "write the whole report trace into FILE: send it with a\nbug report", ""}},
     "--write without --yes and without a terminal to ask on: the write checks did not run"},
    {CommandId::SimShow, "sim show", "sim show", 0, 0, DeviceNeed::Simulator,
     "show the virtual module (with --simulate)",
     "Prints the virtual module's mode, its four display rows (each code as the\n"
     "character the display draws, in UTF-8, one column a cell; custom characters as\n"
     "circled digits 0..7), LEDs, backlight and contrast, without connecting to it.\n"
     "Needs --simulate, usually with --sim-state FILE.\n",
     "the state file cannot be read"},
    {CommandId::SimKey, "sim key", "sim key KEY...", 1, 64, DeviceNeed::Simulator,
     "press keys of the virtual module a program uses",
     "Presses the keys of the virtual module that another program uses with the same\n"
     "--simulate --sim-state FILE (serve, say), as a finger on the module would: each\n"
     "KEY is a key number 1..8, or two joined by + for two keys at once (1+2), held\n"
     "down for 0.1 s and released; several KEYs are pressed one after the other.\n"
     "Returns once that program has made the presses. A program without --sim-state\n"
     "cannot be reached. With serve's default keys, 1 (Escape) opens the menu of\n"
     "clients such as lcdexec, 2 and 3 move up and down, 4 (Enter) chooses:\n"
     "  vorlix4x20-cli --simulate --sim-state s.state sim key 1 4 4\n",
     "no program uses the virtual module in FILE, or it did not take the keys within 5 s"},
    {CommandId::Provision, "provision", "provision PLAN [--watch] [--log FILE]", 1, 1, DeviceNeed::EveryModule,
     "write firmware, EEPROM and splash to all modules",
     kProvisionDetails.c_str(),
     "PLAN or the log cannot be used, or a module was not provisioned (the table and the log say which step failed)",
     nullptr,
     {{"--watch", "", "keep going, provisioning each module plugged in, until\nCtrl-C", ""},
      {"--log", "FILE", "append one JSON line per module and attempt to FILE\n('-': standard output)", ""}}},
    {CommandId::Serve, "serve", "serve [--listen ADDR] [--port PORT] [--keys MAP]", 0, 0, DeviceNeed::NormalMode,
     "show LCDproc clients' screens on the module",
     kServeDetails.c_str(),
     "the address and port cannot be listened on (in use, or not on this machine)",
     nullptr,
     {{"--listen", "ADDR", "the address to listen on (default 127.0.0.1)", ""},
      {"--port", "PORT", "the TCP port to listen on (default 13666)", ""},
      {"--keys", "MAP",
       "name the module's keys 1..8 and infrared codes, e.g.\n"
       "1=Escape,2=Up,3=Down,4=Enter,5=Left,6=Right,ir:0x16=Up\n(that, with 7=F1 and 8=F2, is the default)",
       ""}}},
};

// The global options, in the same four-part form as a command's own options: the spelling or
// spellings, the name of the value, the help text with its line breaks, and the values it takes,
// separated by spaces. That last part stays empty where the value is free, as for --sim-modules N
// or --path DEVICE, and lists the words where the value is one of a fixed set, as --trace does
// with 0 1 2 3.
const std::vector<OptionSpec> kOptions = {
    {"--simulate", "", "use the built-in virtual module instead of a real one", ""},
    {"--simulate=flasher", "", "the same as --simulate --sim-mode flasher", ""},
    {"--sim-mode", "MODE", "the mode a fresh virtual module starts in: normal\n(default) or flasher",
     "normal flasher"},
    {"--sim-profile", "NAME",
     "how the virtual module behaves: friendly (default),\nstrict (as hard to please as a real module may be) or\nslow (strict, with every memory write taking 20 ms)",
     "friendly strict slow"},
    {"--sim-state", "FILE",
     "load the virtual module from FILE when it exists and save\nit back on exit, so that successive calls see one module;\none program at a time uses FILE, others wait a few\nseconds. One module: not with --sim-modules",
     ""},
    {"--sim-modules", "N", "N virtual modules (1..16) on one bus, at ports 1-1.1 ..", ""},
    {"--sim-fault", "M:KIND",
     "give virtual module M (1..N) a fault: flasher (starts in\nflasher mode), unplug (unplugged during its firmware\n"
     "write), eeprom (an EEPROM write that does not stick),\nlate (plugged in a second after the start)",
     ""},
    {"--path", "DEVICE", "the module to use when several are attached (see 'list')", ""},
    {"-q, --quiet", "", "no progress bar", ""},
    {"--no-verify", "", "writes: skip reading the written bytes back", ""},
    {"--trace", "LEVEL", "diagnostic trace on standard error: 0 outcomes .. 3 all", "0 1 2 3"},
    {"-h, --help", "", "help; 'COMMAND --help' explains one command", ""},
    {"--version", "", "the program's version", ""},
    {"--", "", "ends the options: what follows are arguments, even when\nthey start with '-' (lcd text -- \"-5 degrees\")", ""},
};

}  // namespace

// Hands out the table itself, not a copy, so a CliRequest's command pointer and the pointers that
// Match and Group return all point into this one vector. Adding an entry only changes the vector's
// contents at build time, and never moves an entry while the program runs.
const std::vector<CommandSpec>& CommandCatalog::All() { return kCommands; }

// Returns the global options table by reference, like All. Help output and the parser can walk it
// in its written order.
const std::vector<OptionSpec>& CommandCatalog::Options() { return kOptions; }

// Picks the command whose words are the longest leading run of words. With {"flash", "read",
// "out.hex"}, "flash erase" fails at its second word and "flash read" matches with length 2, so
// that spec is returned and *used is 2. The caller then finds the command's arguments from that
// index on. When nothing matches, as with {"lcd"} alone or an empty list, the result is nullptr
// and *used is 0. The used pointer may be null when only the spec is wanted.
const CommandSpec* CommandCatalog::Match(const std::vector<std::string>& words, size_t* used) {
  const CommandSpec* best = nullptr;
  size_t bestLength = 0;
  for (const CommandSpec& spec : kCommands) {
    std::vector<std::string> name = Split(spec.words);
    // A name longer than the given words cannot match, so it is skipped. A name no longer than the
    // best match so far is also skipped, so only a strictly longer match can replace the current
    // best. Between two names of equal length, the one listed first in kCommands is the one that
    // stays.
    if (name.size() > words.size() || name.size() <= bestLength) continue;
    bool same = true;
    // Compares word by word and stops at the first word that differs. A shorter name that matches,
    // like "splash" against "splash start", would therefore match too, but the length rule above
    // lets the longer name win.
    for (size_t i = 0; i < name.size() && same; ++i) same = name[i] == words[i];
    if (!same) continue;
    // The address points into kCommands, which lives for the whole run, so the caller may keep it
    // as CliRequest::command.
    best = &spec;
    bestLength = name.size();
  }
  // Written even when no command matched, so that the caller never reads a stale count.
  if (used) *used = bestLength;
  return best;
}

// Collects, in table order, every command whose first word is the group word. "splash" returns the
// eight splash commands and "lcd" the five lcd ones. A word that starts no command, or one that
// only some later word contains, such as "read", returns an empty vector. This is the set that a
// help topic like "splash" can list.
std::vector<const CommandSpec*> CommandCatalog::Group(const std::string& group) {
  std::vector<const CommandSpec*> members;
  for (const CommandSpec& spec : kCommands) {
    // Splits each name again on every call rather than keeping the split form. Each spec's words
    // are non-empty in the table as shown, so front() always has a first word to return.
    if (Split(spec.words).front() == group) members.push_back(&spec);
  }
  return members;
}
