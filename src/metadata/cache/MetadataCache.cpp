#include "MetadataCache.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

namespace metadata {

namespace {

constexpr int kFormat = 1;
constexpr qint64 kMaxEntryBytes = 4 << 20;
constexpr qint64 kFoundSeconds = qint64{28} * 24 * 3600;
constexpr qint64 kNotFoundSeconds = qint64{24} * 3600;

bool WriteAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

} // namespace

MetadataCache::MetadataCache(const QString& folder)
    : folder_(folder) {}

QString MetadataCache::DefaultFolder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/qmaru");
}

QString MetadataCache::PathOf(const QString& fileName) const {
    return folder_ + u'/' + fileName;
}

bool MetadataCache::IsDiscId(const QString& text) {
    // Plain code rather than a regular expression: the player reads the cache at start.
    if (text.isEmpty() || text.size() > 64 || text == QLatin1String(".") ||
        text == QLatin1String(".."))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
               u == u'.' || u == u'_' || u == u'-';
    });
}

std::optional<MetadataCache::Entry> MetadataCache::Load(const QString& discId) const {
    if (!IsDiscId(discId))
        return std::nullopt;
    QFile file(PathOf(discId + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntryBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = document.object();
    Entry entry;
    entry.fetched =
        QDateTime::fromString(root.value(QLatin1String("fetched")).toString(), Qt::ISODateWithMs);
    entry.found = root.value(QLatin1String("found")).toBool();
    entry.answer = root.value(QLatin1String("answer")).toString().toUtf8();
    entry.cover = root.value(QLatin1String("cover")).toString();
    if (root.value(QLatin1String("format")).toInt() != kFormat ||
        root.value(QLatin1String("disc")).toString() != discId || !entry.fetched.isValid() ||
        !root.value(QLatin1String("found")).isBool() || (entry.found && entry.answer.isEmpty()))
        return std::nullopt;
    // A cover named but gone, or not ours to read, is asked for again.
    if (!entry.cover.isEmpty() && entry.cover != QLatin1String(kNoCover) &&
        (!entry.cover.startsWith(discId + u'-') || entry.cover.contains(u'/') ||
         !QFile::exists(PathOf(entry.cover))))
        entry.cover.clear();
    return entry;
}

bool MetadataCache::Store(const QString& discId, const Entry& entry) const {
    if (!IsDiscId(discId) || !QDir().mkpath(folder_))
        return false;
    QJsonObject root;
    root.insert(QLatin1String("format"), kFormat);
    root.insert(QLatin1String("disc"), discId);
    root.insert(QLatin1String("fetched"), entry.fetched.toUTC().toString(Qt::ISODateWithMs));
    root.insert(QLatin1String("found"), entry.found);
    if (entry.found)
        root.insert(QLatin1String("answer"), QString::fromUtf8(entry.answer));
    if (!entry.cover.isEmpty())
        root.insert(QLatin1String("cover"), entry.cover);
    return WriteAtomically(PathOf(discId + QStringLiteral(".json")),
                           QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QString MetadataCache::StoreCover(const QString& discId, const QByteArray& image,
                                  const QByteArray& format) const {
    const QString suffix = format == "png" ? QStringLiteral("png") : QStringLiteral("jpg");
    QString name = discId + QStringLiteral("-front.") + suffix;
    if (!IsDiscId(discId) || !QDir().mkpath(folder_) || !WriteAtomically(PathOf(name), image))
        return {};
    return name;
}

bool MetadataCache::IsFresh(const Entry& entry, const QDateTime& now) {
    const qint64 age = entry.fetched.secsTo(now);
    // An answer from the future means the clock was wrong: ask again.
    return age >= -60 && age < (entry.found ? kFoundSeconds : kNotFoundSeconds);
}

} // namespace metadata
