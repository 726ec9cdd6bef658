#include "DiscMetadata.h"

#include "MusicBrainzAnswer.h"
#include "WebClient.h"
#include "mci/Mci.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>
#include <cstdio>

namespace metadata {

namespace {

QString BaseUrl(const char* variable, const char* fallback) {
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty())
        base = QLatin1String(fallback);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

bool IsReleaseId(const QString& id) {
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"));
    return uuid.match(id).hasMatch();
}

// The image's format if it is a whole JPEG or PNG picture; empty otherwise.
QByteArray ImageFormat(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png")
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4096 || size.height() > 4096)
        return {};
    // A JPEG decoder fills a cut picture with grey without failing: look for its end marker.
    if (format == "jpeg" && !data.endsWith("\xFF\xD9"))
        return {};
    if (reader.read().isNull())
        return {};
    return format;
}

void Report(const char* what, const QString& discId, const QString& why = {}) {
    std::fprintf(stderr, "qmaru: %s for disc %s%s%s\n", what, discId.toLatin1().constData(),
                 why.isEmpty() ? "" : ": ", why.toLocal8Bit().constData());
}

bool HasCdTextTitle(mci::DeviceId device, int track) {
    mci::Params params;
    params.track = std::uint32_t(track);
    return mci::SendCommand(device, mci::Command::Info,
                            mci::MCI_WAIT | mci::MCI_TRACK | mci::MCI_INFO_TITLE, params) == 0 &&
           !params.returnText.isEmpty();
}

// A title for the disc (track 0) or any of its tracks.
bool HasCdTextTitles(mci::DeviceId device, const DiscToc& toc) {
    if (HasCdTextTitle(device, 0))
        return true;
    for (int track = toc.First(); track <= toc.Last(); ++track) {
        if (HasCdTextTitle(device, track))
            return true;
    }
    return false;
}

} // namespace

bool DiscMetadata::Enabled() {
    return qEnvironmentVariable("QMARU_METADATA")
               .compare(QLatin1String("off"), Qt::CaseInsensitive) != 0;
}

DiscMetadata::DiscMetadata(QObject* parent)
    : QObject(parent) {}

DiscMetadata::~DiscMetadata() = default;

WebClient& DiscMetadata::Web() {
    if (!web_)
        web_ = new WebClient(this);
    return *web_;
}

void DiscMetadata::Observe(mci::DeviceId device) {
    const auto fingerprint = TocReader::Peek(device);
    if (fingerprint == fingerprint_)
        return;
    fingerprint_ = fingerprint;
    Forget();
    if (fingerprint)
        Begin(device);
}

void DiscMetadata::Forget() {
    if (web_)
        web_->CancelAll();
    const bool shown = info_ || !artUrl_.isEmpty();
    toc_.reset();
    discId_.clear();
    discHasTitles_ = false;
    entry_.reset();
    info_.reset();
    artUrl_.clear();
    if (shown)
        emit Changed();
}

void DiscMetadata::Begin(mci::DeviceId device) {
    toc_ = TocReader::Read(device);
    if (!toc_)
        return;
    discId_ = toc_->DiscId();
    if (discId_.isEmpty()) {
        toc_.reset();
        return;
    }
    discHasTitles_ = HasCdTextTitles(device, *toc_);
    entry_ = cache_.Load(discId_);
    if (entry_ && !Show(*entry_))
        entry_.reset(); // damaged: looked up afresh and replaced
    if (info_)
        emit Changed();
    if (!entry_ || !MetadataCache::IsFresh(*entry_, QDateTime::currentDateTimeUtc()))
        LookUp();
    else if (entry_->found && entry_->cover.isEmpty() && info_ && info_->hasFront)
        FetchCover();
}

bool DiscMetadata::Show(const MetadataCache::Entry& entry) {
    info_.reset();
    artUrl_.clear();
    if (!entry.found)
        return true;
    DiscInfo info;
    if (MusicBrainzAnswer::Parse(entry.answer, *toc_, discId_, &info) !=
        MusicBrainzAnswer::Kind::Found)
        return false;
    info_ = std::move(info);
    if (!entry.cover.isEmpty() && entry.cover != QLatin1String(MetadataCache::kNoCover))
        artUrl_ = QUrl::fromLocalFile(cache_.PathOf(entry.cover)).toString();
    return true;
}

void DiscMetadata::LookUp() {
    const QUrl url(BaseUrl("QMARU_MUSICBRAINZ_URL", "https://musicbrainz.org") +
                   QStringLiteral("/ws/2/discid/") + discId_ +
                   QStringLiteral("?inc=recordings+artist-credits&fmt=json"));
    Web().Get(url, "application/json",
              [this](const WebClient::Answer& answer) { OnAnswer(answer); });
}

void DiscMetadata::OnAnswer(const WebClient::Answer& answer) {
    const QByteArray& body = answer.body;
    const int status = answer.status;
    if (answer.failed || (status != 200 && status != 404)) {
        Report("no answer from MusicBrainz", discId_,
               answer.failed ? answer.why : QStringLiteral("HTTP ") + QString::number(status));
        return;
    }
    MetadataCache::Entry entry;
    entry.fetched = QDateTime::currentDateTimeUtc();
    DiscInfo info;
    const MusicBrainzAnswer::Kind kind =
        status == 404 ? MusicBrainzAnswer::Kind::NotFound
                      : MusicBrainzAnswer::Parse(body, *toc_, discId_, &info);
    if (kind == MusicBrainzAnswer::Kind::Malformed) {
        Report("an answer from MusicBrainz that does not read", discId_);
        return;
    }
    entry.found = kind == MusicBrainzAnswer::Kind::Found;
    if (entry.found) {
        entry.answer = body;
        // The same release keeps the cover already here.
        if (entry_ && info_ && info_->releaseId == info.releaseId)
            entry.cover = entry_->cover;
    }
    cache_.Store(discId_, entry);
    entry_ = entry;
    Show(entry);
    emit Changed();
    if (entry.found && entry.cover.isEmpty() && info_ && info_->hasFront)
        FetchCover();
}

void DiscMetadata::FetchCover() {
    if (!IsReleaseId(info_->releaseId))
        return;
    const QUrl url(BaseUrl("QMARU_COVERART_URL", "https://coverartarchive.org") +
                   QStringLiteral("/release/") + info_->releaseId + QStringLiteral("/front-250"));
    Web().Get(url, "image/*", [this](const WebClient::Answer& answer) { OnCover(answer); });
}

void DiscMetadata::OnCover(const WebClient::Answer& answer) {
    const QByteArray& body = answer.body;
    const int status = answer.status;
    if (answer.failed || (status != 200 && status != 404)) {
        Report("no answer from the Cover Art Archive", discId_,
               answer.failed ? answer.why : QStringLiteral("HTTP ") + QString::number(status));
        return;
    }
    QString name = QLatin1String(MetadataCache::kNoCover);
    if (status == 200) {
        const QByteArray format = ImageFormat(body);
        if (format.isEmpty()) {
            Report("a cover that is no whole picture", discId_);
            return;
        }
        name = cache_.StoreCover(discId_, body, format);
        if (name.isEmpty())
            return;
    }
    entry_->cover = name;
    cache_.Store(discId_, *entry_);
    if (name != QLatin1String(MetadataCache::kNoCover)) {
        artUrl_ = QUrl::fromLocalFile(cache_.PathOf(name)).toString();
        emit Changed();
    }
}

DiscMetadata::Texts DiscMetadata::For(unsigned track) const {
    Texts texts;
    texts.artUrl = artUrl_;
    if (!info_ || !toc_)
        return texts;
    texts.found = true;
    texts.album = info_->album;
    texts.albumArtist = info_->albumArtist;
    const int index = int(track) - toc_->First();
    if (index >= 0 && index < int(info_->tracks.size())) {
        texts.title = info_->tracks[std::size_t(index)].title;
        texts.artist = info_->tracks[std::size_t(index)].artist;
    }
    return texts;
}

} // namespace metadata
