/*
 * Walks a list of folders in order and installs the first usable German Qt catalogue, so the
 * folder order decides which one wins.
 */
#include "core/ui/QtGerman.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qvrx {

QStringList QtTranslationFolders() {
  QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  const QString qt5 = QStringLiteral("/usr/share/qt5/translations");
  if (!folders.contains(qt5)) folders << qt5;
  return folders;
}

QTranslator* LoadQtGerman(QCoreApplication& app, const QStringList& folders) {
  for (const QString& folder : folders) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_de"), folder) && !translator->isEmpty()) {
      app.installTranslator(translator);
      return translator;
    }
    // A rejected translator is already the application's child and would otherwise stay allocated
    // until the application ends.
    delete translator;
  }
  return nullptr;
}

}  // namespace qvrx
