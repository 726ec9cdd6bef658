#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace metadata {

// A track as the table of contents gives it: its number, where INDEX 01 lies in absolute
// frames (sector 0 is frame 150) and whether it holds audio.
struct TocEntry {
    int number = 0;
    int offset = 0;
    bool audio = true;
};

// The table of contents a MusicBrainz disc id is made from: the audio session only.
class DiscToc {
public:
    // An enhanced disc (audio, then a data session) counts up to its last audio track, and its
    // lead-out lies 11400 frames (the session gap) before the data track. nullopt when no disc
    // id can be made of it (no tracks, numbers out of 1..99, offsets out of order).
    static std::optional<DiscToc> Of(const std::vector<TocEntry>& tracks, int leadout);

    int First() const { return first_; }
    int Last() const { return last_; }
    int Leadout() const { return leadout_; }
    int Count() const { return last_ - first_ + 1; }
    int Offset(int track) const { return offsets_[std::size_t(track - first_)]; }
    // Up to the next track or the lead-out, in milliseconds.
    int LengthMs(int track) const;
    // The MusicBrainz disc id, from libdiscid; empty if it refuses the table.
    QString DiscId() const;
    // MusicBrainz's text form, "first last leadout offset...", and back; nullopt for any text
    // that is not exactly such a table.
    QString Text() const;
    static std::optional<DiscToc> FromText(const QString& text);

    bool operator==(const DiscToc&) const = default;

private:
    int first_ = 0;
    int last_ = 0;
    int leadout_ = 0;
    std::vector<int> offsets_;
};

} // namespace metadata
