#include "widgets/LastFolderPrompter.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

LastFolderPrompter::LastFolderPrompter(Prompter& inner, std::function<std::string()> defaultFolder)
    : inner(inner), defaultFolder(std::move(defaultFolder)) {}

// In Qt's form, with "/" between names on every system (as Qt's file dialogs answer on
// Windows too): a folder given as "C:\Users\me" is not joined to a name by a "/" alone.
std::string LastFolderPrompter::StartFolder() const {
  const QString last = QSettings().value(kSettingsKey).toString();
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last.toStdString();
  const std::string folder = defaultFolder ? defaultFolder() : std::string();
  return folder.empty() ? folder : QDir::cleanPath(QString::fromStdString(folder)).toStdString();
}

std::string LastFolderPrompter::StartPath(const std::string& initialName) const {
  // A folder of its own: "/" anywhere, and on Windows "\" or a drive too.
  const QString name = QString::fromStdString(initialName);
  if (QFileInfo(name).fileName() != name) return initialName;
  const std::string folder = StartFolder();
  return folder.empty() ? initialName : folder + "/" + initialName;
}

std::optional<std::string> LastFolderPrompter::Remember(std::optional<std::string> chosen) {
  if (chosen) {
    const QString folder = QFileInfo(QString::fromStdString(*chosen)).absolutePath();
    QSettings().setValue(kSettingsKey, QDir::cleanPath(folder));
  }
  return chosen;
}

std::optional<std::string> LastFolderPrompter::OpenFile(const std::string& filter,
                                                        const std::string& initialName) {
  return Remember(inner.OpenFile(filter, StartPath(initialName)));
}

std::optional<std::string> LastFolderPrompter::SaveFile(const std::string& filter,
                                                        const std::string& initialName) {
  return Remember(inner.SaveFile(filter, StartPath(initialName)));
}
