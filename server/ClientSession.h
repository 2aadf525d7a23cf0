#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/ClientMenu.h"
#include "server/Screen.h"

class DisplayServer;

// One connected client: reads its lines, runs its commands against its screens, widgets,
// keys and menu, and collects what the server answers until the connection sends it. Knows
// nothing of sockets, so tests and the fuzzer feed it bytes directly.
class ClientSession {
 public:
  static constexpr size_t kMaxLine = 8192;  // bytes before the newline

  ClientSession(DisplayServer& server, int number);

  // Bytes as they came from the client; every complete line is run.
  void Receive(const char* data, size_t length);
  // Queues one line for the client.
  void Send(const std::string& line);
  std::string& Output() { return output; }
  // The client said bye.
  bool Finished() const { return finished; }

  int Number() const { return number; }
  const std::string& Name() const { return name; }
  std::vector<std::unique_ptr<Screen>>& Screens() { return screens; }
  Screen* FindScreen(const std::string& id);
  void RemoveScreen(const std::string& id);
  ClientMenu& Menu() { return menu; }
  Screen::Setting Heartbeat() const { return heartbeat; }
  Screen::Backlight Backlight() const { return backlight; }
  // key name -> reserved exclusively
  const std::map<std::string, bool>& Keys() const { return keys; }

 private:
  void RunLine(const std::string& line);
  void Run(std::vector<std::string>& words);
  void ClientSet(const std::vector<std::string>& words);
  void ClientAddKey(const std::vector<std::string>& words);
  void ClientDelKey(const std::vector<std::string>& words);
  void ScreenAdd(const std::vector<std::string>& words);
  void ScreenDel(const std::vector<std::string>& words);
  void ScreenSet(const std::vector<std::string>& words);
  void KeyAdd(const std::vector<std::string>& words, bool add);
  void WidgetAdd(const std::vector<std::string>& words);
  void WidgetDel(const std::vector<std::string>& words);
  void WidgetSet(const std::vector<std::string>& words);
  void MenuAddItem(const std::vector<std::string>& words);
  void MenuDelItem(const std::vector<std::string>& words);
  void MenuSetItem(const std::vector<std::string>& words, size_t first, ClientMenu::Item& item);
  void MenuGoto(const std::vector<std::string>& words);
  void SetBacklight(const std::vector<std::string>& words);
  void SetOutput(const std::vector<std::string>& words);
  void Fail(const std::string& why) { Send("huh? " + why); }

  DisplayServer& server;
  int number;
  std::string name;
  bool greeted = false;
  bool finished = false;
  bool discarding = false;  // inside an over-long line, until its end
  std::string pending;
  std::string output;
  std::vector<std::unique_ptr<Screen>> screens;
  std::map<std::string, bool> keys;
  ClientMenu menu;
  Screen::Setting heartbeat = Screen::Setting::Open;
  Screen::Backlight backlight = Screen::Backlight::Open;
};
