// bench_services found|silent
//
// MusicBrainz and the Cover Art Archive for tools/bench, on 127.0.0.1 at a port of the
// system's choosing, printed as the first line on standard output. "found" answers every disc
// id with one two-track release that has a front cover, and the cover with a small PNG;
// "silent" takes every connection and never answers. Runs until it is ended.

#include "FakeServices.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

const QString kReleaseId = QStringLiteral("5b0b8b1e-2a5c-4b8e-9d11-000000000001");

QByteArray Release() {
    QJsonArray tracks;
    for (int position = 1; position <= 2; ++position)
        tracks.append(QJsonObject{{"position", position},
                                  {"title", QStringLiteral("曲 %1").arg(position)},
                                  {"length", 180000}});
    const QJsonObject release{
        {"id", kReleaseId},
        {"title", QStringLiteral("丸の盤")},
        {"date", QStringLiteral("2001")},
        {"artist-credit", QJsonArray{QJsonObject{{"name", QStringLiteral("丸バンド")}}}},
        {"cover-art-archive", QJsonObject{{"front", true}}},
        {"media", QJsonArray{QJsonObject{{"tracks", tracks}}}}};
    return QJsonDocument(QJsonObject{{"releases", QJsonArray{release}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "found" && mode != "silent") {
        std::fprintf(stderr, "usage: bench_services found|silent\n");
        return 2;
    }

    FakeServices services;
    if (services.Port() == 0) {
        std::fprintf(stderr, "bench_services: cannot listen on 127.0.0.1\n");
        return 1;
    }
    if (mode == "found") {
        services.Script("/ws/2/discid/", {{200, Release()}});
        services.Script("/release/" + kReleaseId.toLatin1() + "/front-250",
                        {{200, FakeServices::Png(250), "image/png"}});
    } else {
        services.Script("/", {{200, {}, {}, FakeServices::Answer::Mode::Never}});
    }
    std::printf("%u\n", services.Port());
    std::fflush(stdout);
    return application.exec();
}
