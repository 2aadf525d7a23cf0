#include "app/CVorlix4x20App.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/CAboutDlg.h"
#include "app/CVirtualModuleWindow.h"
#include "app/CVorlix4x20Dlg.h"
#include "app/GuiOptions.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HidapiBackend.h"
#include "splash_editor/ModalDialogRunner.h"
#include "splash_editor/QtPrompter.h"
#include "support/Clock.h"
#include "support/Trace.h"

namespace {

constexpr int kScreenshotDelayMs = 1500;

// Everything the trace knows goes to standard error; the windows never show it.
constexpr int kTraceLevel = 5;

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

// Right of the main window where the screen has room, else below it.
void PlaceBeside(QWidget& mainWindow, QWidget& other) {
  constexpr int kGap = 16;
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

}  // namespace

std::string CVorlix4x20App::Usage() {
  return "usage: vorlix4x20 [--simulate[=flasher]]\n" + OptionSpec::HelpLines(GuiOptions::All());
}

CVorlix4x20App::Options CVorlix4x20App::ParseArguments(const QStringList& arguments) {
  Options options;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--simulate") || argument == QLatin1String("--simulate=normal")) {
      options.simulate = true;
      options.flasher = false;
    } else if (argument == QLatin1String("--simulate=flasher")) {
      options.simulate = true;
      options.flasher = true;
    } else if (argument == QLatin1String("--sim-profile") || argument.startsWith(QLatin1String("--sim-profile="))) {
      QString name = argument.section(QLatin1Char('='), 1);
      if (!argument.contains(QLatin1Char('=')) && i + 1 < arguments.size()) name = arguments[++i];
      if (!ModuleProfile::Named(name.toStdString())) {
        options.error = QStringLiteral("--sim-profile takes strict or friendly, not '") + name + QLatin1Char('\'');
        return options;
      }
      options.simProfile = name;
    } else if (argument.startsWith(QLatin1String("--screenshot="))) {
      options.screenshot = argument.mid(static_cast<int>(qstrlen("--screenshot=")));
    } else {
      options.error = QStringLiteral("unknown argument: ") + argument;
      return options;
    }
  }
  return options;
}

int CVorlix4x20App::Run(int& argc, char** argv) {
  QApplication application(argc, argv);
  // Message boxes carry the program's name; window titles stay exactly as set.
  QApplication::setApplicationName(QStringLiteral("Vorlix4x20"));
  Options options = ParseArguments(QApplication::arguments());
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "%s\n%s", options.error.toUtf8().constData(), Usage().c_str());
    return 2;
  }
  SetTraceLevel(kTraceLevel);

  Clock& clock = Clock::Real();
  std::unique_ptr<ModuleEmulator> module;
  std::unique_ptr<HidBackend> backend;
  if (options.simulate) {
    module = std::make_unique<ModuleEmulator>(
        clock, options.flasher ? ModuleEmulator::Mode::Flasher : ModuleEmulator::Mode::Normal,
        ModuleProfile::Named(options.simProfile.toStdString()).value_or(ModuleProfile::Friendly()));
    backend = std::make_unique<EmulatorBackend>(*module);
  } else {
    backend = std::make_unique<HidapiBackend>();
  }
  std::unique_ptr<CVirtualModuleWindow> moduleWindow;
  if (module) {
    moduleWindow = std::make_unique<CVirtualModuleWindow>(*module);
    // Closing the virtual module does not end the program; closing the main window does.
    moduleWindow->setAttribute(Qt::WA_QuitOnClose, false);
  }
  QtPrompter prompter;
  ModalDialogRunner dialogs;
  CVorlix4x20Dlg mainWindow(*backend, clock, prompter, dialogs);
  prompter.SetParent(&mainWindow);

  mainWindow.show();
  if (moduleWindow) {
    PlaceBeside(mainWindow, *moduleWindow);
    moduleWindow->show();
  }
  // Connect once the window is up, so that its message boxes have a window to sit on.
  QTimer::singleShot(0, &mainWindow, [&mainWindow] { mainWindow.InitialiseDialog(); });
  if (!options.screenshot.isEmpty()) {
    QTimer::singleShot(kScreenshotDelayMs, &mainWindow, [&] {
      SaveScreenshots(mainWindow, moduleWindow.get(), options.screenshot);
      QApplication::closeAllWindows();
      QApplication::exit(0);
    });
  }
  return QApplication::exec();
}
