#pragma once

#include <QDialog>
#include <QFont>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "splash/SplashItem.h"
#include "splash_editor/CListImageCtrl.h"
#include "splash_editor/CSplashDialog.h"
#include "splash_editor/CSplashSelector.h"
#include "tests/common/FakeDialogRunner.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TempDir.h"
#include "widgets/CardHost.h"

// A page host with scripted prompts and dialogs; the protocol object is the test's.
class FakeHost : public CardHost {
 public:
  HIDVorlix4x20* CommandProtocol() const override { return protocol; }
  void SwitchDeviceMode() override {}
  Prompter& Prompts() override { return prompter; }
  DialogRunner& Dialogs() override { return dialogs; }
  QFont TextFont() const override { return QFont(); }
  std::string WorkFolder() override { return workFolder; }

  HIDVorlix4x20* protocol = nullptr;
  ScriptedPrompter prompter;
  FakeDialogRunner dialogs;
  std::string workFolder;
};

// Steps for FakeDialogRunner. A dialog is driven as a person would: shown, its controls
// worked, OK pressed (which validates and may keep it open).
template <class Dialog>
FakeDialogRunner::Step Accept(std::function<void(Dialog&)> fill = {}) {
  return [fill](QDialog& dialog) {
    auto* typed = dynamic_cast<Dialog*>(&dialog);
    EXPECT_NE(typed, nullptr) << "unexpected dialog " << dialog.windowTitle().toStdString();
    if (!typed) return int(QDialog::Rejected);
    typed->show();
    if (fill) fill(*typed);
    typed->accept();
    int result = typed->result();
    typed->hide();
    return result;
  };
}

template <class Dialog>
FakeDialogRunner::Step Inspect(std::function<void(Dialog&)> look, int answer = QDialog::Rejected) {
  return [look, answer](QDialog& dialog) {
    auto* typed = dynamic_cast<Dialog*>(&dialog);
    EXPECT_NE(typed, nullptr) << "unexpected dialog " << dialog.windowTitle().toStdString();
    if (typed) {
      typed->show();
      look(*typed);
      typed->hide();
    }
    return answer;
  };
}

// A double-click as the mouse makes it: on the row, or below the last row for -1. The
// list must be shown.
void DoubleClick(CListImageCtrl& list, int row);

// The chooser answering with the row of `kind`.
FakeDialogRunner::Step Choose(SplashItemKind kind);

// An editor page on a fake host, in a fresh working folder.
class EditorTest : public ::testing::Test {
 protected:
  EditorTest() : editor(std::make_unique<CSplashDialog>(host)) {}

  CListImageCtrl& List() { return *editor->List(); }
  std::vector<SplashItem> Items();
  std::vector<std::string> Texts();
  void Fill(const std::vector<SplashItem>& items);
  void Select(std::initializer_list<int> rowsToSelect);

  TempDir dir;
  FakeHost host;
  std::unique_ptr<CSplashDialog> editor;
};

// Failures show items as the list shows them.
void PrintTo(const SplashItem& item, std::ostream* out);

// Short item makers for tables.
SplashItem MakeLevel(SplashItemKind kind, int level);
SplashItem MakeTimer(int delay);
SplashItem MakeText(int row, int column, const std::string& text);
SplashItem MakeCommand(const std::vector<int>& instructions);
SplashItem MakeLed(int mask);
SplashItem MakeCycleStart(int count);
SplashItem MakeCycleStop();
