// qmaru-lookup: looks one disc up for the player and exits; see metadata/LookupProtocol.h.
#include "DiscLookup.h"
#include "WebClient.h"
#include "l10n/SystemTranslations.h"
#include "metadata/cache/LookupProtocol.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace protocol = metadata::protocol;

namespace {

void Say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    l10n::loadSystemTranslations(QLocale::system(), l10n::translationFolders(QStringLiteral(
                                                        QMARU_TRANSLATIONS_FROM_PROGRAM)));
    const QStringList args = QCoreApplication::arguments();
    const auto toc = args.size() == 5 && args[1] == QLatin1String(protocol::kCacheOption) &&
                             args[3] == QLatin1String(protocol::kTocOption)
                         ? metadata::DiscToc::FromText(args[4])
                         : std::nullopt;
    if (!toc || toc->DiscId().isEmpty() || args[2].isEmpty()) {
        std::fprintf(stderr, "usage: %s %s FOLDER %s \"first last leadout offset...\"\n",
                     protocol::kHelperName, protocol::kCacheOption, protocol::kTocOption);
        return 2;
    }
    lookup::WebClient web;
    lookup::DiscLookup disc(metadata::MetadataCache(args[2]), *toc, &web);
    QObject::connect(&web, &lookup::WebClient::Ended,
                     [](int ms) { Say(protocol::kWait + QByteArray::number(ms)); });
    QObject::connect(&disc, &lookup::DiscLookup::Stored, [] { Say(protocol::kStored); });
    QObject::connect(&disc, &lookup::DiscLookup::Done, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &disc, &lookup::DiscLookup::Start);
    return QCoreApplication::exec();
}
