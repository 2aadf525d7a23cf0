#pragma once

#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "widgets/DialogRunner.h"

// Answers modal dialogs in order: each scripted step gets the dialog (to read or fill its
// controls) and returns QDialog::Accepted or QDialog::Rejected. Unscripted dialogs are
// rejected. The titles of all dialogs run are recorded.
class FakeDialogRunner : public DialogRunner {
 public:
  using Step = std::function<int(QDialog&)>;

  int Run(QDialog& dialog) override {
    titles.push_back(dialog.windowTitle().toStdString());
    if (steps.empty()) return QDialog::Rejected;
    Step step = std::move(steps.front());
    steps.pop_front();
    int result = step(dialog);
    dialog.setResult(result);
    return result;
  }

  std::deque<Step> steps;
  std::vector<std::string> titles;
};
