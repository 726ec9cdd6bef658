#pragma once

#include <QLocale>
#include <QStringList>

namespace l10n {

// Puts the system's texts (what the driver, the media control layer's device and the lookups
// report) in `locale`'s language, from the first of `folders` that holds their translation, in
// place of the one loaded before; false where there is none: they stay in English. The program's
// own texts (the forms', the media control layer's Japanese) have no translations.
bool loadSystemTranslations(const QLocale& locale, const QStringList& folders);

// Where a program finds the translations: `translations` beside it in the build tree, else
// `installed`, relative to the program's folder.
QStringList translationFolders(const QString& installed);

} // namespace l10n
