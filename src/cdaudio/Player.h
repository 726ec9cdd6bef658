#pragma once

#include "AudioBuffer.h"
#include "Deemphasis.h"
#include "Medium.h"
#include "PlayRange.h"
#include "SoundOutput.h"
#include "Types.h"
#include "WakeFd.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace cdaudio {

// Plays a Medium digitally into the PulseAudio server. Tracks flagged as pre-emphasised play
// through de-emphasis; all other audio reaches the server bit for bit.
//
// Inside, a disc thread reads ahead in blocks of 1/3 s into a 3 s buffer and probes the tray,
// and an audio thread feeds the stream; libpulse's own thread only records and signals. The
// status queries answer from the state under one mutex and never touch the disc or the server.
//
// Disc state is noticed by the medium's change events (inotify for an image, the kernel's
// block-device events through udev for a drive): the disc thread sleeps until one arrives and
// only then looks at the tray (or, for an image, stat()s the file). A medium without events is
// probed on demand: a status query that finds the last probe older than two seconds wakes the
// disc thread. Either way, nothing changing means no wakeups at all. An image's door is simulated:
// eject() opens it (mode Open, no TOC) and it closes when the image file changes on disk (another
// mtime, size or inode, e.g. `touch disc.cue` or a replaced file); then the TOC is read again and
// the player stands stopped at the first audio track. A changed disc or image while the door is
// closed does the same, ending a play with callback(false).
//
// The sound server is reached lazily on the first play (PULSE_SERVER etc. from the
// environment) and again after it went away. A stopped player holds no stream.
class Player {
public:
    explicit Player(std::unique_ptr<Medium> medium); // reads the TOC; never throws for disc state
    ~Player(); // stops (without the play-ended callback), joins threads, closes the stream
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Returns at once; plays from `from` (or the current position) to the end of the disc's
    // audio, across track boundaries, leaving out data tracks. Without `from` while playing it
    // keeps playing; with `from` it jumps (the old stream's audio is flushed).
    Result play(std::optional<Lsn> from);
    Result stop();        // waits until silent; the position stays where the sound stopped
    Result seek(Lsn lsn); // waits; afterwards stopped at lsn
    Result eject();       // opens the door (callers check canEject first)
    bool canEject() const;

    // Answered from the driver's state in microseconds, never touching the disc or the server:
    Mode mode() const;
    Lsn position() const;           // the sample the sound server plays now (not the read cursor)
    std::optional<Toc> toc() const; // nullopt while no disc / door open
    // The CD-Text of track `number` (0: the disc), read with the TOC; empty fields where the
    // disc has none.
    TrackText trackText(int number) const;

    // Called once on a driver thread when a play ends: finished=true at the end of the disc,
    // false when stopped/superseded/failed. Must only record and signal.
    void setPlayEndedCallback(std::function<void(bool finished)> callback);

private:
    enum class Disc { Open, Empty, Ready };
    enum class Command { None, Play, Stop };
    using Clock = std::chrono::steady_clock;
    using Lock = std::unique_lock<std::mutex>;

    // caller side
    void waitIdle(Lock& lock);
    Result runCommand(Lock& lock, Command command, PlayRange range = {});
    void wantProbe() const;
    // audio thread
    void audioLoop();
    Result startPlay(Lock& lock, const PlayRange& range);
    void service(Lock& lock);
    void endPlay(Lock& lock, bool finished, bool keepPosition);
    void onSoundEvent();
    std::int64_t heardFrames(Clock::time_point now) const;
    std::size_t fillFromBuffer(std::byte* out, std::size_t max, bool& ended);
    // disc thread
    void discLoop();
    void waitForDisc(Lock& lock);
    bool readWanted() const;
    void readBlock(Lock& lock, std::vector<std::byte>& block);
    void probe(Lock& lock);
    void applyDisc(Medium::Tray tray, bool tocRead, std::optional<Toc> toc, DiscText text);

    std::unique_ptr<Medium> medium_;
    const bool canEject_;

    mutable std::mutex mutex_;
    const WakeFd discWake_;
    std::condition_variable audioWake_;
    std::condition_variable done_;

    // the disc
    Disc disc_ = Disc::Empty;
    std::optional<Toc> toc_;
    DiscText text_; // goes with toc_
    Lsn position_ = 0;
    bool events_; // the medium tells of changes itself
    mutable bool probeWanted_ = false;
    mutable Clock::time_point lastProbe_;
    bool ejectWanted_ = false;
    bool ejectDone_ = false;
    bool ejectOk_ = false;

    // commands to the audio thread
    Command command_ = Command::None;
    PlayRange commandRange_;
    std::uint64_t commandSeq_ = 0;
    std::uint64_t doneSeq_ = 0;
    Result commandResult_ = Result::Ok;
    bool quit_ = false;

    // the play
    bool playing_ = false;
    bool abortPlay_ = false;  // the disc went away or changed
    bool soundEvent_ = false; // libpulse has news
    std::uint64_t session_ = 0;
    PlayRange range_;
    AudioBuffer buffer_;
    std::int64_t readOffset_ = 0; // frames of range_ read so far
    bool reading_ = false;
    bool filling_ = false; // the reader tops the buffer up
    bool starved_ = false; // the audio thread waits for data
    std::int64_t heardUsec_ = 0;
    Clock::time_point heardAt_;
    bool heardRunning_ = false;
    // disc thread only: pre-emphasised tracks are filtered as they are read
    Deemphasis deemphasis_;
    std::uint64_t filterSession_ = 0;

    std::function<void(bool)> callback_;

    SoundOutput sound_; // after the state its callbacks touch
    std::thread discThread_;
    std::thread audioThread_;
};

} // namespace cdaudio
