#include "app/CVorlix4x20App.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CAboutDlg.h"
#include "app/CVirtualModuleWindow.h"
#include "app/CVorlix4x20Dlg.h"
#include "app/GuiOptions.h"
#include "emulator/ModuleEmulator.h"
#include "emulator/StateLock.h"
#include "hid/EmulatorBackend.h"
#include "hid/PlatformBackend.h"
#include "support/Clock.h"
#include "support/FileAccess.h"
#include "support/OptionReader.h"
#include "support/Trace.h"
#include "widgets/FocusMarkStyle.h"
#include "widgets/ModalDialogRunner.h"
#include "widgets/QtPrompter.h"

namespace {

constexpr int kScreenshotDelayMs = 1500;


QString WithSuffix(const QString& file, const char* suffix) {
  QString name = file;
  name.insert(name.endsWith(QLatin1String(".png")) ? name.size() - 4 : name.size(), QLatin1String(suffix));
  return name;
}

void SaveScreenshots(QWidget& mainWindow, QWidget* moduleWindow, const QString& file) {
  mainWindow.grab().save(file);
  if (moduleWindow) moduleWindow->grab().save(WithSuffix(file, "-module"));
  CAboutDlg about(&mainWindow);
  about.show();
  about.grab().save(WithSuffix(file, "-about"));
  about.hide();
  if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(WithSuffix(file, "-screen"));
  std::fprintf(stderr, "title: %s\n", mainWindow.windowTitle().toUtf8().constData());
}

// Between the main window and the virtual module's.
constexpr int kGap = 16;

// Opening with nothing remembered, the main window goes where the virtual module's window
// fits beside it (the pair centred) or below it (at the top): left to the window manager,
// it lands in the middle, under the module's window.
void PlaceForPair(QWidget& mainWindow, QWidget& other) {
  QScreen* screen = mainWindow.screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QSize main = mainWindow.size();
  const int pairWidth = main.width() + kGap + other.sizeHint().width();
  if (pairWidth <= room.width()) {
    mainWindow.move(room.left() + (room.width() - pairWidth) / 2,
                    room.top() + std::max(0, (room.height() - main.height()) / 2));
  } else {
    mainWindow.move(room.left() + std::max(0, (room.width() - main.width()) / 2), room.top());
  }
}

// Makes the main window's first connect once the window is on the screen. A window manager
// places a new window (or maximises a restored one) as it maps it, and the program learns
// where only then: a "Device not found!" box shown before would be centred on where the
// window was not. A window that is not put on a screen (started minimised) connects all the
// same after a moment.
class ConnectWhenShown : public QObject {
 public:
  static constexpr int kLatestMs = 1000;

  explicit ConnectWhenShown(CVorlix4x20Dlg& window) : QObject(&window), window(window) {
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed()) {
      Connect();
      return;
    }
    handle->installEventFilter(this);
    QTimer::singleShot(kLatestMs, this, [this] { Connect(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) Connect();
    return false;
  }

 private:
  void Connect() {
    if (done) return;
    done = true;
    if (QWindow* handle = window.windowHandle()) handle->removeEventFilter(this);
    // After the event that showed the window: its message boxes have it to sit on.
    QTimer::singleShot(0, &window, [target = &window] { target->InitialiseDialog(); });
    deleteLater();
  }

  CVorlix4x20Dlg& window;
  bool done = false;
};

// Right of the main window where the screen has room, else below it.
void PlaceBeside(QWidget& mainWindow, QWidget& other) {
  QRect main = mainWindow.frameGeometry();
  QSize size = other.sizeHint();
  QScreen* screen = mainWindow.screen();
  QRect room = screen ? screen->availableGeometry() : QRect(main.topLeft(), main.size() + size * 2);
  if (main.right() + kGap + size.width() <= room.right()) {
    other.move(main.right() + kGap, main.top());
  } else {
    other.move(main.left(), std::min(main.bottom() + kGap, std::max(room.top(), room.bottom() - size.height())));
  }
}

// Whether the option takes a value of its own, as the option table says.
bool TakesValue(const std::string& name) {
  const OptionSpec* option = OptionSpec::Find(GuiOptions::All(), name);
  return option && *option->value;
}

int UsageError(const QString& error) {
  std::fprintf(stderr, "vorlix4x20: %s\nTry 'vorlix4x20 --help'.\n", error.toUtf8().constData());
  return 2;
}

bool LoadModuleState(ModuleEmulator& module, const QString& path) {
  const std::string file = path.toStdString();
  std::string problem;
  if (file.empty() || !std::filesystem::exists(file) || module.LoadState(file, &problem))
    return true;
  std::fprintf(stderr, "Cannot read the virtual module's state from %s\n%s", file.c_str(),
               problem.empty() ? "" : (problem + "\n").c_str());
  return false;
}

bool SaveModuleState(const ModuleEmulator& module, const QString& path) {
  const std::string file = path.toStdString();
  std::string problem;
  if (file.empty() || module.SaveState(file, &problem)) return true;
  std::fprintf(stderr, "Cannot save the virtual module's state to %s\n%s", file.c_str(),
               problem.empty() ? "" : (problem + "\n").c_str());
  return false;
}

}  // namespace

CVorlix4x20App::Options::Options() : traceLevel(kTraceFaults) {}

std::string CVorlix4x20App::Usage() {
  return "Usage: vorlix4x20 [OPTIONS]\n"
         "\n"
         "Sets up, tests and updates the 4x20 USB display module in a window.\n"
         "\n"
         "Options:\n" +
         OptionSpec::HelpLines(GuiOptions::All()) +
         "\n" + GuiOptions::ExitStatus();
}

// The build sets the version from the project's, as it does for vorlix4x20-cli.
const char* CVorlix4x20App::Version() { return "vorlix4x20 " VORLIX_VERSION "\n"; }

CVorlix4x20App::Request CVorlix4x20App::EarlyRequest(int argc, char** argv, QString* error) {
  QStringList own{QStringLiteral("vorlix4x20")};
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // The value of an option is not an option of its own.
    if (TakesValue(argument)) {
      own << QString::fromLocal8Bit(argv[i]);
      if (i + 1 < argc) own << QString::fromLocal8Bit(argv[++i]);
      continue;
    }
    if (argument == "-h" || argument == "--help") return Request::Help;
    if (argument == "--version") return Request::Version;
    if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-') {
      // Qt's, with its value unless another option follows.
      if (i + 1 < argc && argv[i + 1][0] != '-') ++i;
      continue;
    }
    own << QString::fromLocal8Bit(argv[i]);
  }
  *error = ParseArguments(own).error;
  return error->isEmpty() ? Request::Run : Request::Error;
}

CVorlix4x20App::Options CVorlix4x20App::ParseArguments(const QStringList& arguments) {
  Options options;
  bool profileGiven = false;
  const auto fail = [&options](const QString& text) {
    options.error = text;
    return options;
  };
  std::vector<std::string> given;
  for (qsizetype i = 1; i < arguments.size(); ++i) given.push_back(arguments[i].toStdString());
  std::vector<OptionReader::Item> items;
  std::string error;
  if (!OptionReader::Read(
          given, [](const std::string& name) { return OptionSpec::Find(GuiOptions::All(), name); }, &items, &error)) {
    return fail(QString::fromStdString(error));
  }
  for (const OptionReader::Item& item : items) {
    const QString argument = QString::fromStdString(item.name);
    const QString value = QString::fromStdString(item.value);
    const bool hasValue = item.inlineValue;
    const bool takesValue = item.option && *item.option->value;
    if (!item.isOption) {
      return fail(QStringLiteral("unknown argument '") + value + QStringLiteral("'"));
    } else if (argument == QLatin1String("--simulate")) {
      if (hasValue && value != QLatin1String("normal") && value != QLatin1String("flasher")) {
        return fail(QStringLiteral("--simulate takes normal or flasher, not '") + value + QStringLiteral("'"));
      }
      options.simulate = true;
      options.flasher = value == QLatin1String("flasher");
    } else if (argument == QLatin1String("--sim-mode")) {
      if (value != QLatin1String("normal") && value != QLatin1String("flasher")) {
        return fail(QStringLiteral("--sim-mode takes normal or flasher, not '") + value + QStringLiteral("'"));
      }
      options.flasher = value == QLatin1String("flasher");
      profileGiven = true;
    } else if (argument == QLatin1String("--sim-state")) {
      if (value.isEmpty()) return fail(QStringLiteral("--sim-state needs a file name"));
      // The state is read back on the next run; standard output cannot give it back.
      if (value == QLatin1String(FileAccess::kStandardOutput)) {
        return fail(QStringLiteral(
            "--sim-state needs a file, not standard output: the state is read back from it"));
      }
      options.simState = value;
    } else if (argument == QLatin1String("--sim-profile")) {
      if (!ModuleProfile::Named(value.toStdString())) {
        return fail(QStringLiteral("--sim-profile takes friendly, strict or slow, not '") + value + QStringLiteral("'"));
      }
      options.simProfile = value;
      profileGiven = true;
    } else if (argument == QLatin1String("--trace")) {
      bool ok = false;
      const int level = value.toInt(&ok);
      if (!ok || level < 0 || level > 3) {
        return fail(QStringLiteral("--trace must be 0..3, not '") + value + QStringLiteral("'"));
      }
      options.traceLevel = level;
    } else if (!hasValue && (argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
                             argument == QLatin1String("--version"))) {
      // Answered before the window starts (EarlyRequest); nothing more to do here.
    } else if (argument == QLatin1String("--screenshot") && hasValue) {
      options.screenshot = value;
    } else if (hasValue && !takesValue) {
      return fail(QStringLiteral("option ") + argument + QStringLiteral(" takes no value"));
    } else {
      return fail(QStringLiteral("unknown argument '") + QString::fromStdString(item.text) + QStringLiteral("'"));
    }
  }
  // Options of the virtual module ask for it.
  if (!options.simState.isEmpty() || profileGiven) options.simulate = true;
  return options;
}

int CVorlix4x20App::Run(int& argc, char** argv) {
  // Help, version and usage errors are for a terminal, which may have no display.
  QString error;
  switch (EarlyRequest(argc, argv, &error)) {
    case Request::Help: std::fputs(Usage().c_str(), stdout); return 0;
    case Request::Version: std::fputs(Version(), stdout); return 0;
    case Request::Error: return UsageError(error);
    case Request::Run: break;
  }
  QApplication application(argc, argv);
  // The style the platform or -style chose, with keyboard focus marks that are plain to see.
  QApplication::setStyle(new FocusMarkStyle(QApplication::style()->name()));
  // Message boxes carry the program's name; window titles stay exactly as set.
  QApplication::setApplicationName(QStringLiteral("Vorlix4x20"));
  // Remembered settings (the file dialogs' last folder) go to ~/.config/vorlix4x20/, beside
  // the data folder's name; without an organisation Qt files them under a made-up one.
  QApplication::setOrganizationName(QStringLiteral("vorlix4x20"));
  Options options = ParseArguments(QApplication::arguments());
  if (!options.error.isEmpty()) return UsageError(options.error);
  SetTraceLevel(options.traceLevel);

  Clock& clock = Clock::Real();
  std::unique_ptr<ModuleEmulator> module;
  std::unique_ptr<HidBackend> backend;
  // Held until the module is saved: another program on the same state waits its turn.
  StateLock stateLock;
  if (!options.simState.isEmpty() && !stateLock.Acquire(options.simState.toStdString(), clock)) {
    std::fprintf(stderr, "Cannot use the virtual module's state %s: %s\n", options.simState.toUtf8().constData(),
                 stateLock.Problem().c_str());
    return 1;
  }
  if (options.simulate) {
    module = std::make_unique<ModuleEmulator>(
        clock, options.flasher ? ModuleEmulator::Mode::Flasher : ModuleEmulator::Mode::Normal,
        ModuleProfile::Named(options.simProfile.toStdString()).value_or(ModuleProfile::Friendly()));
    if (!LoadModuleState(*module, options.simState)) return 1;
    backend = std::make_unique<EmulatorBackend>(*module);
  } else {
    backend = MakePlatformBackend();
  }
  const int status = RunWindows(options, *backend, clock, module.get());
  // The window and its channels are gone before the module they talked to is saved.
  if (module && !SaveModuleState(*module, options.simState)) return status == 0 ? 1 : status;
  return status;
}

int CVorlix4x20App::RunWindows(const Options& options, HidBackend& backend, Clock& clock, ModuleEmulator* module) {
  std::unique_ptr<CVirtualModuleWindow> moduleWindow;
  if (module) {
    moduleWindow = std::make_unique<CVirtualModuleWindow>(*module);
    // Closing the virtual module does not end the program; closing the main window does.
    moduleWindow->setAttribute(Qt::WA_QuitOnClose, false);
  }
  QtPrompter prompter;
  ModalDialogRunner dialogs;
  CVorlix4x20Dlg mainWindow(backend, clock, prompter, dialogs);
  prompter.SetParent(&mainWindow);
  ShowWindows(mainWindow, moduleWindow.get());
  if (!options.screenshot.isEmpty()) {
    QTimer::singleShot(kScreenshotDelayMs, &mainWindow, [&] {
      SaveScreenshots(mainWindow, moduleWindow.get(), options.screenshot);
      QApplication::closeAllWindows();
      QApplication::exit(0);
    });
  }
  return QApplication::exec();
}

void CVorlix4x20App::ShowWindows(CVorlix4x20Dlg& mainWindow, QWidget* moduleWindow) {
  // Alone and with nothing remembered, the window manager places it.
  if (!mainWindow.RememberPlacement() && moduleWindow) PlaceForPair(mainWindow, *moduleWindow);
  mainWindow.show();
  if (moduleWindow) {
    PlaceBeside(mainWindow, *moduleWindow);
    // The keys belong to the tool: the module's window opens beside it without the focus.
    moduleWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    moduleWindow->show();
    mainWindow.activateWindow();
  }
  new ConnectWhenShown(mainWindow);
}
