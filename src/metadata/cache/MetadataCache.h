#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace metadata {

// The lookups' answers on disk, one small JSON file per disc id (and its front cover beside
// it) in $XDG_CACHE_HOME/qmaru/, by default ~/.cache/qmaru/. Every file is written to a
// temporary name and renamed, so a reader never sees half an entry.
class MetadataCache {
public:
    struct Entry {
        QDateTime fetched; // when the service answered
        bool found = false;
        QByteArray answer; // the service's answer when found
        // The front cover's file name in the cache, "none" when the archive has none, empty
        // when not asked yet.
        QString cover;
    };
    static constexpr const char* kNoCover = "none";

    explicit MetadataCache(const QString& folder = DefaultFolder());
    static QString DefaultFolder();

    // nullopt when there is no entry, or it is damaged.
    std::optional<Entry> Load(const QString& discId) const;
    bool Store(const QString& discId, const Entry& entry) const;
    // Writes the cover image and returns its file name; empty on failure.
    QString StoreCover(const QString& discId, const QByteArray& image,
                       const QByteArray& format) const;
    QString PathOf(const QString& fileName) const;
    const QString& Folder() const { return folder_; }

    // A found disc is kept for four weeks, "not found" for a day.
    static bool IsFresh(const Entry& entry, const QDateTime& now);
    // Disc ids are made of letters, digits and "._-"; nothing else names a file here.
    static bool IsDiscId(const QString& text);

private:
    QString folder_;
};

} // namespace metadata
