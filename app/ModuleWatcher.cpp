/*
 * A QTimer owned by the watcher calls Look on each interval and emits ModuleAppeared when Look
 * returns true. Look compares the module paths now on the bus with the set last seen.
 */
#include "app/ModuleWatcher.h"

#include <QTimer>

#include "hid/HidBackend.h"
#include "hid/ModuleIdentity.h"

ModuleWatcher::ModuleWatcher(HidBackend& backend, QObject* parent, int intervalMs)
    : QObject(parent), backend(backend), timer(new QTimer(this)) {
  timer->setInterval(intervalMs);
  connect(timer, &QTimer::timeout, this, [this] {
    if (Look()) emit ModuleAppeared();
  });
}

ModuleWatcher::~ModuleWatcher() = default;

std::set<std::string> ModuleWatcher::ModulePaths() {
  std::set<std::string> paths;
  for (const HidInterfaceInfo& info : backend.Enumerate()) {
    if (info.vendorId != MODULE_VENDOR_ID) continue;
    // Either product id counts, so a module in normal or in flasher mode is found.
    if (info.productId == MODULE_PRODUCT_ID_NORMAL || info.productId == MODULE_PRODUCT_ID_FLASHER) {
      paths.insert(info.path);
    }
  }
  return paths;
}

void ModuleWatcher::Start() {
  seen = ModulePaths();
  unchangedLooks = 0;
  timer->start();
}

void ModuleWatcher::Stop() { timer->stop(); }

bool ModuleWatcher::Active() const { return timer->isActive(); }

void ModuleWatcher::SetInterval(int ms) { timer->setInterval(ms); }

bool ModuleWatcher::Look() {
  std::set<std::string> paths = ModulePaths();
  // An empty bus forgets the seen set, so a module unplugged and plugged in again is reported on
  // the first look that finds it.
  if (paths.empty()) {
    seen.clear();
    unchangedLooks = 0;
    return false;
  }
  // A changed set (a module added or a different path) is reported at once.
  if (paths != seen) {
    seen = std::move(paths);
    unchangedLooks = 0;
    return true;
  }
  // An unchanged set is reported every kRetryLooks-th look: with 5 looks at 1000 ms, a module that
  // stays present comes up again every five seconds.
  if (++unchangedLooks < kRetryLooks) return false;
  unchangedLooks = 0;
  return true;
}
