#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/Prompter.h"

// Answers prompts from a script written by the test and records everything shown.
// Questions without a scripted answer get `defaultAnswer`; file dialogs without one are
// cancelled.
class ScriptedPrompter : public Prompter {
 public:
  void Message(const std::string& text) override { messages.push_back(text); }
  bool AskOkCancel(const std::string& question) override { return Answer(question); }
  bool AskYesNo(const std::string& question) override { return Answer(question); }
  Prompter::Answer AskYesNoCancel(const std::string& question) override {
    questions.push_back(question);
    if (choices.empty()) return defaultChoice;
    Prompter::Answer a = choices.front();
    choices.pop_front();
    return a;
  }
  std::optional<std::string> OpenFile(const std::string& filter, const std::string& initialName) override {
    return NextFile(filter, initialName);
  }
  // As the real save dialog does, a file that exists is replaced only when the user says
  // so; the question is recorded with the others and takes the next scripted answer.
  std::optional<std::string> SaveFile(const std::string& filter, const std::string& initialName) override {
    std::optional<std::string> chosen = NextFile(filter, initialName);
    if (chosen && std::filesystem::exists(*chosen) && !Answer(ReplaceQuestion(*chosen)))
      return std::nullopt;
    return chosen;
  }
  static std::string ReplaceQuestion(const std::string& file) {
    return file + " already exists. Replace it?";
  }
  void SetWaitCursor(bool on) override {
    waitDepth += on ? 1 : -1;
    if (on) ++waitCursorShown;
  }
  void WithdrawQuestion() override {
    if (asking) withdrawals.push_back(messages.size());
  }

  // Script.
  std::deque<bool> answers;
  std::deque<std::optional<std::string>> files;
  bool defaultAnswer = true;
  // Runs while a Yes/No or OK/Cancel question is up, before it is answered: the time the
  // person takes. A question taken back meanwhile is answered No, as the real one is.
  std::function<void()> whileAsking;
  // Yes/No/Cancel questions; without a scripted choice the flow goes on unchanged.
  std::deque<Prompter::Answer> choices;
  Prompter::Answer defaultChoice = Prompter::Answer::No;

  // Record.
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::vector<std::pair<std::string, std::string>> fileDialogs;  // filter, initial name
  int waitDepth = 0;
  int waitCursorShown = 0;
  // Each question taken back while up, as the number of messages shown before.
  std::vector<size_t> withdrawals;

 private:
  bool Answer(const std::string& question) {
    questions.push_back(question);
    bool withdrawn = false;
    if (whileAsking) {
      const size_t before = withdrawals.size();
      asking = true;
      whileAsking();
      asking = false;
      withdrawn = withdrawals.size() > before;
    }
    bool a = defaultAnswer;
    if (!answers.empty()) {
      a = answers.front();
      answers.pop_front();
    }
    return a && !withdrawn;
  }
  bool asking = false;
  std::optional<std::string> NextFile(const std::string& filter, const std::string& initialName) {
    fileDialogs.emplace_back(filter, initialName);
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
  }
};
