/*
 * Turns the numeric outcomes of device events into the texts users see. Failure picks a sentence
 * from the operation and the result code, and falls back to the result's low 16 bits in
 * hexadecimal. Every Failure text ends with ModuleErrorSuffix, which names module error results.
 * Progress and VersionTitle format their numbers through the local Format helper, and WithDetail
 * puts FailureDetail on its own line below.
 */
#include "protocol/DeviceEventText.h"

#include <cstdio>

#include "protocol/HIDGraphics.h"
#include "protocol/Reports.h"

namespace {

// Every format gets two long arguments, so it may use one conversion or two; snprintf cuts output
// longer than 63 characters.
std::string Format(const char* format, long a, long b = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

}  // namespace

std::string DeviceEventText::Completion(int32_t operation) {
  switch (operation) {
    case OP_ERASE: return "Status: Erasing completed";
    case OP_WRITE: return "Status: File write completed";
    case OP_READ: return "Status: Memory read completed";
    default: return "OK: UNKNOWN";
  }
}

std::string DeviceEventText::Failure(int32_t operation, uint32_t result) {
  // Negative tool codes print as their 16-bit two's complement (-100 -> ff9c).
  long low = result & 0xFFFF;
  std::string text;
  // The same bits read as signed, so that the cases below can name negative tool codes.
  const int32_t code = static_cast<int32_t>(result);
  // The tool's own findings in words; the module's answers by their number and name.
  const char* said = nullptr;
  switch (code) {
    case RESULT_MODULE_GONE:
      said = "The module left the bus";
      break;
    case RESULT_ABORTED:
      said = "Aborted";
      break;
    default:
      break;
  }
  // A name chosen by the first switch stays when no case below matches the code.
  switch (operation) {
    case OP_ERASE:
      if (code == RESULT_BAD_INPUT) said = "Invalid range";
      if (code == -1) said = "No answer from the module";
      text = said ? std::string("ERROR: Erasing flash - ") + said
                  : Format("ERROR: Erasing flash %02lx", low);
      break;
    case OP_WRITE:
      switch (code) {
        case RESULT_BAD_INPUT:
          said = "Invalid hexfile";
          break;
        case RESULT_BOOT_LOADER_AREA:
          said = "Not a firmware file";
          break;
        case RESULT_VERIFY_FAILED:
          said = "Verification failed";
          break;
        case -1:
        case -2:
        case -14:
          said = "No answer from the module";
          break;
        case -3:
          said = "The module's answer does not repeat the request";
          break;
        default:
          break;
      }
      text = said ? std::string("ERROR: File write - ") + said
                  : Format("ERROR: File write %02lx", low);
      break;
    case OP_READ:
      // The module answered; the file could not be created or written.
      if (code == RESULT_FILE_NOT_WRITTEN) said = "File not written";
      if (code == RESULT_BAD_INPUT) said = "Invalid range";
      if (code == -2) said = "No answer from the module";
      text = said ? std::string("ERROR: Memory read - ") + said
                  : Format("ERROR: Memory read %02lx", low);
      break;
    // An unknown operation gets no sentence, but a module error suffix can still follow.
    default: text = "ERROR: UNKNOWN"; break;
  }
  // For example, a module error 0xFFFF0005 that no case names, during OP_WRITE, gives "ERROR: File
  // write 05 (Block too big)". A result of -100 that no case names gives "ERROR: File write ff9c"
  // with no suffix, because 0xff9c is above 8.
  return text + ModuleErrorSuffix(result);
}

std::string DeviceEventText::WithDetail(const std::string& text, const std::string& detail) {
  return detail.empty() ? text : text + "\n" + detail;
}

std::string DeviceEventText::ModuleErrorSuffix(uint32_t result) {
  static const char* const kSuffixes[] = {
      " (Parameter missing)",    " (Data missing)",     " (Block readonly)",
      " (Block not erasable)",   " (Block too big)",    " (Section overflow)",
      " (Invalid command length)", " (Invalid data length)",
  };
  // Only results whose upper 16 bits are all set count here; OnReport builds such a status as
  // 0xFFFF0000 plus the module's error byte.
  if ((result & 0xFFFF0000u) != 0xFFFF0000u) return {};
  uint32_t n = result & 0xFFFF;
  // Codes 1..8 index the table from 1, so 0xFFFF0003 gives " (Block readonly)", while 0xFFFF0000
  // and 0xFFFF0009 give an empty string.
  if (n < 1 || n > 8) return {};
  return kSuffixes[n - 1];
}

std::string DeviceEventText::Progress(int32_t code, int32_t total, uint32_t current) {
  const char* format = nullptr;
  switch (code) {
    case EVENT_ERASE_PROGRESS: format = "Erasing %ld from %ld"; break;
    case EVENT_WRITE_PROGRESS: format = "Writing %ld from %ld"; break;
    case EVENT_READ_PROGRESS: format = "Reading %ld from %ld"; break;
    default: return {};
  }
  // current is printed first and total second, the reverse of the parameter order.
  return Format(format, static_cast<int32_t>(current), total);
}

std::string DeviceEventText::VersionTitle(const std::string& product, int32_t major, int32_t minor) {
  // A negative part means no version reply has arrived; SwitchMode sets both parts to -1.
  if (major < 0 || minor < 0) return product + " ver:" + kVersionReading;
  return product + " ver:" + Format("%02ld.%02ld", major, minor);
}

std::string DeviceEventText::NoFirmware() {
  return "The module came back in flasher mode because it holds no firmware: the first block of "
         "its firmware (x2000) is blank, so its boot loader has nothing to start.";
}
