#pragma once

#include "DiscInfo.h"
#include "DiscToc.h"
#include "MetadataCache.h"
#include "TocReader.h"
#include "WebClient.h"
#include "mci/Constants.h"

#include <QObject>
#include <QString>
#include <optional>

namespace metadata {

// Titles and the front cover of the disc in a device, from the cache or looked up on
// MusicBrainz and the Cover Art Archive by the disc id (the only thing sent). Never waits: the
// answer arrives later through Changed(). A new disc drops the lookup of the old one.
// QMARU_MUSICBRAINZ_URL and QMARU_COVERART_URL replace the services' base URLs.
class DiscMetadata : public QObject {
    Q_OBJECT
public:
    // False when QMARU_METADATA is "off": then nothing is ever sent anywhere.
    static bool Enabled();

    explicit DiscMetadata(QObject* parent = nullptr);
    ~DiscMetadata() override;

    // Looks at the device's disc; a new one is looked up. A few status queries while the disc
    // stays the same.
    void Observe(mci::DeviceId device);

    struct Texts {
        QString title;
        QString artist;
        QString album;
        QString albumArtist;
        QString artUrl;     // file:// URL of the cached front cover
        bool found = false; // the lookup found the disc
    };
    // What is known of `track` of the disc last observed; empty fields where nothing is.
    Texts For(unsigned track) const;
    // The disc carries CD-Text titles of its own.
    bool DiscHasTitles() const { return discHasTitles_; }
    // The disc id of the disc last observed; empty without one.
    const QString& DiscId() const { return discId_; }

signals:
    void Changed();

private:
    void Begin(mci::DeviceId device);
    void Forget();
    void LookUp();
    void OnAnswer(const WebClient::Answer& answer);
    void FetchCover();
    void OnCover(const WebClient::Answer& answer);
    // Shows `entry`; false if its answer does not read.
    bool Show(const MetadataCache::Entry& entry);
    WebClient& Web();

    MetadataCache cache_;
    WebClient* web_ = nullptr; // made when first needed
    std::optional<TocReader::Fingerprint> fingerprint_;
    std::optional<DiscToc> toc_;
    QString discId_;
    bool discHasTitles_ = false;
    std::optional<MetadataCache::Entry> entry_;
    std::optional<DiscInfo> info_;
    QString artUrl_;
};

} // namespace metadata
