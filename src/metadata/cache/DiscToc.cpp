#include "DiscToc.h"

#include "DiscIdHandle.h"

#include <QStringList>

namespace metadata {

namespace {

// Between the audio session's lead-out and the data session's first track.
constexpr int kSessionGapFrames = 11400;

} // namespace

std::optional<DiscToc> DiscToc::Of(const std::vector<TocEntry>& tracks, int leadout) {
    std::vector<TocEntry> kept = tracks;
    if (kept.size() > 1 && !kept.back().audio && kept[kept.size() - 2].audio) {
        leadout = kept.back().offset - kSessionGapFrames;
        kept.pop_back();
    }
    if (kept.empty() || kept.size() > 99)
        return std::nullopt;
    DiscToc toc;
    toc.first_ = kept.front().number;
    toc.last_ = kept.back().number;
    toc.leadout_ = leadout;
    int previous = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].number != toc.first_ + int(i) || kept[i].offset <= previous)
            return std::nullopt;
        previous = kept[i].offset;
        toc.offsets_.push_back(kept[i].offset);
    }
    if (toc.first_ < 1 || toc.last_ > 99 || leadout <= previous)
        return std::nullopt;
    return toc;
}

int DiscToc::LengthMs(int track) const {
    const int end = track == last_ ? leadout_ : Offset(track + 1);
    return int(static_cast<long long>(end - Offset(track)) * 1000 / 75);
}

QString DiscToc::DiscId() const {
    DiscIdHandle handle;
    int offsets[100] = {};
    offsets[0] = leadout_;
    for (int track = first_; track <= last_; ++track)
        offsets[track] = Offset(track);
    return handle.Put(first_, last_, offsets);
}

QString DiscToc::Text() const {
    QStringList numbers{QString::number(first_), QString::number(last_), QString::number(leadout_)};
    for (const int offset : offsets_)
        numbers.append(QString::number(offset));
    return numbers.join(u' ');
}

std::optional<DiscToc> DiscToc::FromText(const QString& text) {
    const QStringList words = text.split(u' ');
    std::vector<int> numbers;
    for (const QString& word : words) {
        bool ok = false;
        const int number = word.toInt(&ok);
        if (!ok || number < 0 || word != QString::number(number))
            return std::nullopt;
        numbers.push_back(number);
    }
    if (numbers.size() < 4 || static_cast<int>(numbers.size()) - 3 != numbers[1] - numbers[0] + 1)
        return std::nullopt;
    std::vector<TocEntry> tracks;
    for (std::size_t i = 3; i < numbers.size(); ++i)
        tracks.push_back({numbers[0] + int(i - 3), numbers[i], true});
    return Of(tracks, numbers[2]);
}

} // namespace metadata
