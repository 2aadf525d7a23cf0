#pragma once

#include <optional>
#include <string>

// Everything a flow asks of the person at the screen: questions, message boxes, file
// dialogs and the wait cursor. The windows implement it with real dialogs; tests answer
// in advance.
class Prompter {
 public:
  virtual ~Prompter() = default;

  // A notice with an OK button.
  virtual void Message(const std::string& text) = 0;
  // OK/Cancel question; true for OK.
  virtual bool AskOkCancel(const std::string& question) = 0;
  // Yes/No question with the stop icon; true for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;
  // A question that offers a change before going on: Yes makes it, No goes on without it,
  // Cancel stops.
  enum class Answer { Yes, No, Cancel };
  virtual Answer AskYesNoCancel(const std::string& question) = 0;
  // File dialogs with a filter such as "Hex files (*.hex)|*.hex|"; nothing when cancelled.
  // The save dialog asks before overwriting an existing file.
  virtual std::optional<std::string> OpenFile(const std::string& filter, const std::string& initialName) = 0;
  virtual std::optional<std::string> SaveFile(const std::string& filter, const std::string& initialName) = 0;
  // Shows or hides the wait cursor; calls nest.
  virtual void SetWaitCursor(bool on) = 0;
  // Takes back the question now open, if any, as if answered No (Cancel): what it asked
  // about has ended. Called on the thread that asks, from within the question's wait.
  // A prompter that answers at once never has one open; one that passes prompts on must
  // pass this on too.
  virtual void WithdrawQuestion() {}
};
