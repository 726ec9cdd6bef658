#include "TransportLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>

namespace metadata {

TransportLoader::TransportLoader(QObject* parent)
    : QObject(parent) {}

TransportLoader::~TransportLoader() {
    if (thread_.joinable())
        thread_.join();
}

void TransportLoader::Start(Loaded loaded) {
    const QString folder = QCoreApplication::applicationDirPath();
    QString path = folder + QStringLiteral("/qmaru-network.so");
    if (!QFile::exists(path))
        path = folder + QStringLiteral("/../lib/qmaru/qmaru-network.so");
    thread_ = std::thread([this, path, loaded = std::move(loaded)]() mutable {
        // Never unloaded: the transport's code must outlive it.
        QLibrary library(path);
        const auto make = reinterpret_cast<MakeHttpTransport>(library.resolve(kMakeHttpTransport));
        const QString why = make ? QString() : library.errorString();
        QMetaObject::invokeMethod(
            this,
            [make, why, loaded = std::move(loaded)] {
                loaded(std::unique_ptr<HttpTransport>(make ? make() : nullptr), why);
            },
            Qt::QueuedConnection);
    });
}

} // namespace metadata
