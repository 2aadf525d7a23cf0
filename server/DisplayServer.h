#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "server/Canvas.h"
#include "server/ClientSession.h"
#include "server/DisplayState.h"
#include "server/MenuNavigator.h"
#include "server/SlotAllocator.h"

// The server without its sockets: the clients, the screen rotation, the menu, the keys and
// the frame they make together. Time comes in from outside (Frame's `now`), so the rotation
// and the heartbeat run on whatever clock the caller keeps.
class DisplayServer {
 public:
  static constexpr std::chrono::milliseconds kFrameInterval{125};  // eight frames a second

  struct Settings {
    std::string menuKey = "Escape";  // opens the server's menu when no client wants it
    bool heartbeat = true;
    int duration = 32;  // eighths of a second a screen stays when it does not say
    std::string info = "vorlix4x20 module, 20x4 characters, 5x8 cells, 8 custom characters, 8 LEDs";
  };

  DisplayServer();
  explicit DisplayServer(Settings settings);

  ClientSession& AddClient();
  void RemoveClient(const ClientSession& client);
  std::vector<ClientSession*> Clients() const;

  // The frame at time `now` (which never goes back): rotates screens, sends listen and
  // ignore, draws. Call it every kFrameInterval.
  const DisplayState& Frame(std::chrono::milliseconds now);
  const DisplayState& Current() const { return state; }
  // A key of the module by its name: to the client that reserved it, else the menu.
  void OnKey(const std::string& key);
  // "client number:screen id" of the screen on display; empty for the server's screen,
  // "menu" for the menu.
  std::string Visible() const;
  // The module was replaced: whatever its custom characters hold now is unknown.
  void ForgetGlyphs() { slots.Reset(); }

  // --- for the sessions ---
  std::string Info() const { return settings.info; }
  bool KeyFree(const std::string& key, bool exclusive, const ClientSession* asking) const;
  void SetLeds(uint8_t mask) { leds = mask; }
  void MenuChanged(ClientSession& client);
  void OpenMenu(ClientSession& client, const std::string& menuId);

 private:
  struct Shown {
    const ClientSession* client = nullptr;
    std::string screen;
  };
  Screen* Lookup(const Shown& shown) const;
  ClientSession* Owner(const Shown& shown) const;
  void Rotate(std::chrono::milliseconds elapsed);
  void Announce(const Shown& before);
  void PaintServerScreen(Canvas& canvas) const;
  uint8_t BacklightLevel(const Screen* screen, const ClientSession* owner) const;

  Settings settings;
  std::vector<std::unique_ptr<ClientSession>> clients;
  int nextNumber = 1;
  MenuNavigator menu;
  SlotAllocator slots;
  Canvas canvas;
  DisplayState state;
  Shown shown;
  std::chrono::milliseconds lastNow{0};
  std::chrono::milliseconds shownFor{0};
  int64_t frame = 0;
  uint8_t leds = 0;
};
