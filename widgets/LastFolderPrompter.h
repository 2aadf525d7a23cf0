#pragma once

#include <functional>
#include <optional>
#include <string>

#include "support/Prompter.h"

// Passes every prompt on to another prompter; its file dialogs start in the folder where
// the user last chose a file (remembered across runs), or in the default folder until then
// or when that folder is gone. A name given with a folder of its own keeps it.
class LastFolderPrompter : public Prompter {
 public:
  static constexpr const char* kSettingsKey = "files/lastFolder";

  LastFolderPrompter(Prompter& inner, std::function<std::string()> defaultFolder);

  void Message(const std::string& text) override { inner.Message(text); }
  bool AskOkCancel(const std::string& question) override { return inner.AskOkCancel(question); }
  bool AskYesNo(const std::string& question) override { return inner.AskYesNo(question); }
  Answer AskYesNoCancel(const std::string& question) override {
    return inner.AskYesNoCancel(question);
  }
  std::optional<std::string> OpenFile(const std::string& filter,
                                      const std::string& initialName) override;
  std::optional<std::string> SaveFile(const std::string& filter,
                                      const std::string& initialName) override;
  void SetWaitCursor(bool on) override { inner.SetWaitCursor(on); }
  void WithdrawQuestion() override { inner.WithdrawQuestion(); }

  // The folder the next file dialog starts in.
  std::string StartFolder() const;

 private:
  std::string StartPath(const std::string& initialName) const;
  std::optional<std::string> Remember(std::optional<std::string> chosen);

  Prompter& inner;
  std::function<std::string()> defaultFolder;
};
