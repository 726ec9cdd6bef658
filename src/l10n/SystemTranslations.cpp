#include "l10n/SystemTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace l10n {

bool loadSystemTranslations(const QLocale& locale, const QStringList& folders) {
    static QTranslator* loaded = nullptr;
    if (loaded) {
        QCoreApplication::removeTranslator(loaded);
        delete loaded;
        loaded = nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : folders) {
        if (translator->load(locale, QStringLiteral("qmaru"), QStringLiteral("_"), folder)) {
            loaded = translator.release();
            QCoreApplication::installTranslator(loaded);
            return true;
        }
    }
    return false;
}

QStringList translationFolders(const QString& installed) {
    const QString program = QCoreApplication::applicationDirPath();
    return {program + QStringLiteral("/translations"), program + u'/' + installed};
}

} // namespace l10n
