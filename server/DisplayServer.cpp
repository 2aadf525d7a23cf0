/*
 * Runs the display over its client sessions. It owns the sessions through unique_ptrs, and they
 * call back into it for key reservations, LEDs and menu changes. Frame drives everything: it
 * advances the frame counter, Rotate picks the client screen to show, and Announce sends listen
 * and ignore for any change. Then the menu, the shown screen or the server's own status screen is
 * painted, glyph slots are assigned, and backlight and cursor are filled in. Shown names a screen
 * by client pointer and id, not by a Screen pointer. Lookup and Owner resolve it against the live
 * client list on each call, so a removed client or screen resolves to null.
 */
#include "server/DisplayServer.h"

#include <algorithm>

#include "server/GlyphLibrary.h"
#include "server/ScreenPainter.h"

namespace {
// Backlight levels on DisplayState's 0..20 scale; Blink alternates between these two.
constexpr uint8_t kBacklightFull = 20;
constexpr uint8_t kBacklightDim = 6;
}  // namespace

DisplayServer::DisplayServer() : DisplayServer(Settings{}) {}

DisplayServer::DisplayServer(Settings settings) : settings(std::move(settings)) {}

// nextNumber only ever counts up, so a removed client's number is not given out again. The session
// lives in clients, and the returned reference is valid until RemoveClient.
ClientSession& DisplayServer::AddClient() {
  clients.push_back(std::make_unique<ClientSession>(*this, nextNumber++));
  return *clients.back();
}

// The order matters. The menu drops levels that point at the session, and shown is cleared, while
// the session still exists. The erase then destroys it, and Refresh runs last over the remaining
// clients only.
void DisplayServer::RemoveClient(const ClientSession& client) {
  menu.Forget(client);
  if (shown.client == &client) shown = Shown{};
  std::erase_if(clients, [&](const std::unique_ptr<ClientSession>& c) { return c.get() == &client; });
  menu.Refresh(Clients());
}

std::vector<ClientSession*> DisplayServer::Clients() const {
  std::vector<ClientSession*> out;
  for (const auto& client : clients) out.push_back(client.get());
  return out;
}

// Compares the stored pointer with live sessions instead of dereferencing it, so a Shown whose
// client is gone yields null.
ClientSession* DisplayServer::Owner(const Shown& which) const {
  for (const auto& client : clients) {
    if (client.get() == which.client) return client.get();
  }
  return nullptr;
}

Screen* DisplayServer::Lookup(const Shown& which) const {
  ClientSession* owner = Owner(which);
  return owner ? owner->FindScreen(which.screen) : nullptr;
}

// Example: client number 3 showing screen "clock" gives "3:clock".
std::string DisplayServer::Visible() const {
  if (menu.IsOpen()) return "menu";
  if (!shown.client) return "";
  return std::to_string(shown.client->Number()) + ":" + shown.screen;
}

// The map value marks exclusivity. If another client holds "Up" shared, a shared request passes
// but an exclusive one fails; if it holds "Up" exclusively, both fail. The asking client's own
// reservations never block it.
bool DisplayServer::KeyFree(const std::string& key, bool exclusive, const ClientSession* asking) const {
  for (const auto& client : clients) {
    if (client.get() == asking) continue;
    auto found = client->Keys().find(key);
    if (found == client->Keys().end()) continue;
    // An exclusive key is nobody else's; a shared key cannot become exclusive.
    if (found->second || exclusive) return false;
  }
  return true;
}

void DisplayServer::MenuChanged(ClientSession&) { menu.Refresh(Clients()); }

void DisplayServer::OpenMenu(ClientSession& client, const std::string& menuId) { menu.OpenAt(client, menuId); }

// Keys are routed in this order. An open menu takes every key. Next comes a key the shown screen
// reserved, sent to its owner with the screen id. Then the first client, in connection order, that
// holds the key exclusively. Then the shown screen's owner if it holds the key shared. Finally the
// menu key opens the menu. A key nobody claims is dropped.
void DisplayServer::OnKey(const std::string& key) {
  if (menu.IsOpen()) {
    menu.OnKey(key, Clients());
    return;
  }
  Screen* screen = Lookup(shown);
  ClientSession* owner = Owner(shown);
  if (screen && owner && screen->keys.count(key)) {
    owner->Send("key " + key + " " + screen->Id());
    return;
  }
  for (const auto& client : clients) {
    auto found = client->Keys().find(key);
    if (found != client->Keys().end() && found->second) {
      client->Send("key " + key);
      return;
    }
  }
  if (owner && owner->Keys().count(key)) {
    owner->Send("key " + key);
    return;
  }
  if (key == settings.menuKey) menu.Open(Clients());
}

// Collects every non-hidden screen and the highest priority among them. It charges the elapsed
// time to the current screen and expires it once its timeout is reached. Then it either keeps the
// current screen or moves on to the next screen of the top priority.
void DisplayServer::Rotate(std::chrono::milliseconds elapsed) {
  struct Candidate {
    ClientSession* client;
    Screen* screen;
  };
  std::vector<Candidate> candidates;
  Screen::Priority top = Screen::Priority::Hidden;
  for (const auto& client : clients) {
    for (const auto& screen : client->Screens()) {
      if (screen->priority == Screen::Priority::Hidden) continue;
      candidates.push_back({client.get(), screen.get()});
      top = std::max(top, screen->priority);
    }
  }
  Screen* current = Lookup(shown);
  if (current) {
    current->shownMs += elapsed.count();
    shownFor += elapsed;
    // timeout counts frames, so a timeout of 40 expires once shownMs reaches 40 * 125 = 5000 ms.
    if (current->timeout > 0 && current->shownMs >= static_cast<int64_t>(current->timeout) * kFrameInterval.count()) {
      // A screen that has had its time goes away; its client hears it leave the display
      // before the next screen's client hears its own arrive.
      ClientSession* owner = Owner(shown);
      const std::string id = current->Id();
      // ignore is sent while id still names a live screen. After removal the candidates no longer
      // include it, and top is recomputed from those that remain.
      owner->Send("ignore " + id);
      std::erase_if(candidates, [&](const Candidate& c) { return c.screen == current; });
      owner->RemoveScreen(id);
      current = nullptr;
      top = Screen::Priority::Hidden;
      for (const Candidate& c : candidates) top = std::max(top, c.screen->priority);
    }
  }
  if (candidates.empty()) {
    shown = Shown{};
    return;
  }
  // Priorities above Foreground keep their screen; Foreground and below take turns.
  const bool rotates = top <= Screen::Priority::Foreground;
  // The current screen stays while it is still of the top class and either does not rotate or has
  // been up for less than its duration. duration counts frames, so the default of 32 means 32 *
  // 125 = 4000 ms.
  if (current && current->priority == top &&
      (!rotates || shownFor < static_cast<int64_t>(current->duration ? current->duration : settings.duration) *
                                 kFrameInterval)) {
    return;
  }
  // The next screen of the top class after the current one, in client and screen order.
  size_t start = 0;
  // start is one past the current screen's position, or 0 without a current screen. The walk wraps
  // modulo the count, so a lone top screen is chosen again and its shownFor starts over.
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].screen == current) start = i + 1;
  }
  for (size_t k = 0; k < candidates.size(); ++k) {
    const Candidate& c = candidates[(start + k) % candidates.size()];
    if (c.screen->priority != top) continue;
    shown = Shown{c.client, c.screen->Id()};
    shownFor = std::chrono::milliseconds{0};
    return;
  }
}

// Nothing is sent while the same screen stays shown. ignore goes out only if the previous screen
// still exists, because Rotate has already sent it for an expired screen.
void DisplayServer::Announce(const Shown& before) {
  if (before.client == shown.client && before.screen == shown.screen) return;
  if (ClientSession* old = Owner(before); old && old->FindScreen(before.screen)) old->Send("ignore " + before.screen);
  if (ClientSession* now = Owner(shown)) now->Send("listen " + shown.screen);
}

// A screen set to Open defers to its client's setting; no screen counts as Open. Blink switches
// between full and dim every 4 frames, so frames 4..7 are dim. Flash switches between off and full
// every 2 frames.
uint8_t DisplayServer::BacklightLevel(const Screen* screen, const ClientSession* owner) const {
  Screen::Backlight mode = screen ? screen->backlight : Screen::Backlight::Open;
  if (mode == Screen::Backlight::Open && owner) mode = owner->Backlight();
  switch (mode) {
    case Screen::Backlight::Off: return 0;
    case Screen::Backlight::Blink: return (frame / 4) % 2 ? kBacklightDim : kBacklightFull;
    case Screen::Backlight::Flash: return (frame / 2) % 2 ? 0 : kBacklightFull;
    default: return kBacklightFull;
  }
}

void DisplayServer::PaintServerScreen(Canvas& target) const {
  size_t screens = 0;
  for (const auto& client : clients) screens += client->Screens().size();
  ScreenPainter::Title(target, 0, "vorlix4x20", frame);
  target.PutText(0, 1, "Clients: " + std::to_string(clients.size()));
  target.PutText(0, 2, "Screens: " + std::to_string(screens));
}

// elapsed is floored at zero, so a clock that steps back never reduces shownMs. before is taken
// ahead of Rotate so that Announce can compare the two.
const DisplayState& DisplayServer::Frame(std::chrono::milliseconds now) {
  const std::chrono::milliseconds elapsed = std::max(now - lastNow, std::chrono::milliseconds{0});
  lastNow = now;
  ++frame;
  const Shown before = shown;
  Rotate(elapsed);
  Announce(before);

  canvas.Clear();
  const Screen* screen = Lookup(shown);
  const ClientSession* owner = Owner(shown);
  if (menu.IsOpen()) {
    menu.Paint(canvas, Clients(), frame);
  } else if (screen) {
    ScreenPainter::Paint(*screen, canvas, frame);
    // The heartbeat setting resolves from the screen, then the client, then the server default.
    // The heart sits in the top-right cell and switches between filled and open every 8 frames,
    // which is one second.
    Screen::Setting heartbeat = screen->heartbeat;
    if (heartbeat == Screen::Setting::Open) heartbeat = owner->Heartbeat();
    const bool beat = heartbeat == Screen::Setting::Open ? settings.heartbeat : heartbeat == Screen::Setting::On;
    if (beat) GlyphLibrary::Heart(canvas, canvas.Width() - 1, 0, (frame / 8) % 2 == 0);
  } else {
    PaintServerScreen(canvas);
  }
  // Runs after all painting, so Assign sees every custom glyph of this frame.
  slots.Assign(canvas, state);
  state.leds = leds;
  // The menu always shows at full backlight.
  state.backlight = menu.IsOpen() ? kBacklightFull : BacklightLevel(screen, owner);
  state.cursor = DisplayState::Cursor::Off;
  if (screen && !menu.IsOpen() && screen->cursor != DisplayState::Cursor::Off) {
    state.cursor = screen->cursor;
    // Screen cursor positions are 1-based; clamping and then subtracting one keeps them within the
    // grid. For example, cursorX 25 becomes 19.
    state.cursorX = static_cast<uint8_t>(std::clamp(screen->cursorX, 1, DisplayState::kWidth) - 1);
    state.cursorY = static_cast<uint8_t>(std::clamp(screen->cursorY, 1, DisplayState::kHeight) - 1);
  }
  return state;
}
