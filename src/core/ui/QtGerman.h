// Qt's own dialogs and buttons (the file and font dialogs, "OK", "Ja", "Nein") in German, as
// the rest of the program: Qt's German translation, from Qt 6's translations or, on systems
// that only have it there, from Qt 5's, whose catalogue Qt 6 reads as well.
#pragma once

#include <QStringList>

class QCoreApplication;
class QTranslator;

namespace qvrx {

// Qt's own translations folder, then Qt 5's on Debian.
QStringList QtTranslationFolders();
// Loads "qtbase_de.qm" from the first of `folders` that holds a readable one and installs it
// in `app`, which owns it; nullptr when none was found (Qt's dialogs then stay English).
QTranslator* LoadQtGerman(QCoreApplication& app,
                          const QStringList& folders = QtTranslationFolders());

}  // namespace qvrx
