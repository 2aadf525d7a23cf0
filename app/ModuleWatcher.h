#pragma once

#include <QObject>
#include <set>
#include <string>

class HidBackend;
class QTimer;

// Watches the bus for the module while the window has none: a look every interval lists the
// HID interfaces (no device is opened) and reports when an interface with the module's
// vendor and product id appears. A module that stays on the bus without the window getting
// hold of it (no permission, no answer) is reported again every few looks.
class ModuleWatcher : public QObject {
  Q_OBJECT
 public:
  static constexpr int kIntervalMs = 1000;
  static constexpr int kRetryLooks = 5;

  explicit ModuleWatcher(HidBackend& backend, QObject* parent = nullptr, int intervalMs = kIntervalMs);
  ~ModuleWatcher() override;

  // Starts looking. What is on the bus now counts as seen: it is reported again only after
  // the retry looks, or at once when it goes and comes back.
  void Start();
  void Stop();
  bool Active() const;
  void SetInterval(int ms);

  // One look; true when the window should try to connect now.
  bool Look();

 signals:
  void ModuleAppeared();

 private:
  std::set<std::string> ModulePaths();

  HidBackend& backend;
  QTimer* timer = nullptr;
  std::set<std::string> seen;
  int unchangedLooks = 0;
};
