#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Widget tests need one QApplication for the whole process; they run offscreen.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  // The window keeps its working files in the user's data folder: the tests get a folder
  // of their own. Windows has no variable that moves it: there Qt's test mode keeps them in
  // a "qttest" folder inside the user's AppData, away from the user's files.
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
#ifdef Q_OS_WIN
  QStandardPaths::setTestModeEnabled(true);
#endif
  // Remembered settings (the file dialogs' last folder, the window's place) in a file of the
  // run's own, never the user's: on Windows the program keeps them in the registry, which no
  // variable moves either.
  qputenv("XDG_CONFIG_HOME", (data.path() + "/config").toUtf8());
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, data.path() + "/config");
  QApplication app(argc, argv);
  // As the program names itself: without an organisation Qt on Windows keeps no settings.
  QApplication::setOrganizationName(QStringLiteral("vorlix4x20"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
