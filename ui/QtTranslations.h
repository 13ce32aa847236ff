#pragma once

class QCoreApplication;

namespace ui {

// Loads Qt's own Russian texts (the entries' context menu, the standard buttons) into the
// application, so that what Qt shows speaks the interface's language whatever the system's
// locale. Looks in Qt's translations folder, then in "translations" beside the program, where the
// Windows build carries them. Returns whether they were found; without them Qt's texts stay
// English and nothing else changes.
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace ui
