#pragma once

#include <string>

#include "splash/SplashEncoder.h"
#include "splash/SplashItemList.h"
#include "splash/SplashMemory.h"
#include "splash/SplashStatusLine.h"
#include "support/Prompter.h"

// The splash editor's transfers: list to module, module to list, HEX file to list. Each
// asks before it replaces something, and reports its outcome in the status line or a
// message box.
class SplashTransfer {
 public:
  static constexpr const char* kWriteFile = "splash_write.hex";
  static constexpr const char* kReadFile = "splash_read.hex";
  // Import files at or above this image size are not taken.
  static constexpr uint64_t kMaxImportSize = 500000;
  // The import takes splash images and splash scripts.
  static constexpr const char* kImportFilter =
      "Hex files (*.hex)|*.hex|Splash scripts (*.splash)|*.splash|";

  SplashTransfer(SplashItemList& list, SplashStatusLine& status, Prompter& prompter, SplashMemory& memory,
                 SplashEncoder& encoder);
  virtual ~SplashTransfer() = default;

  // The working HEX files go into folder (empty: the current folder).
  void SetWorkFolder(const std::string& folder);

  void UploadSplash();
  void DownloadSplash();
  // A HEX image, or a splash script (a name ending in .splash) read as the list it gives.
  void ImportSplashHex();

 private:
  bool ConfirmOverwrite();
  void ImportScript(const std::string& fileName);
  int32_t Budget() const;

  SplashItemList& list;
  SplashStatusLine& status;
  Prompter& prompter;
  SplashMemory& memory;
  SplashEncoder& encoder;
  std::string writeFile = kWriteFile;
  std::string readFile = kReadFile;
};
