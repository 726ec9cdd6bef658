#pragma once

#include "PlayerSnapshot.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>

class PlayerAdaptor;
class TForm1;
namespace metadata {
class DiscMetadata;
}

// Puts the player on the session bus as org.mpris.MediaPlayer2.qmaru, so that media keys and
// desktop media controls drive it. Every command goes through the player window (the handler
// of the matching button, or TForm1::JumpTo for a seek), entered through the application's
// guard as a click is; the volume, which the window has no control for, goes to its device as a
// media control command (SetAudio). Changes, the mixer's to the volume among them, are looked for
// after each tick of the player's own timer (TForm1::kShownTickMs, TForm1::kHiddenTickMs) and
// right after each command, never more often. Without a session bus, or with the name taken, it
// says so in one line on stderr and stays off.
class MprisService : public QObject {
    Q_OBJECT
public:
    explicit MprisService(TForm1* form);
    ~MprisService() override;
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.qmaru";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    bool IsRegistered() const { return registered_; }
    // Starts looking discs up for their titles and cover, unless QMARU_METADATA is "off".
    // Called once the player window shows, so that it costs the launch nothing.
    void StartLookups();
    // The player's state as it is this moment.
    PlayerSnapshot Now() const;

    void Play();
    void Stop();
    void PlayPause();
    void Next();
    void Previous();
    void Seek(qint64 offsetUs);
    void SetPosition(const QDBusObjectPath& trackId, qint64 positionUs);
    void SetRepeat(bool on);
    // A file:// URI of this machine or a cdda:// URI (cdaudio::mediumPathOfUri) goes in the
    // player as it is, a disc handed over (TForm1::OpenMedia); the bus is told once it is in.
    // Any other URI does nothing.
    void OpenUri(const QString& uri);
    // The player's volume (cdaudio/sound/SoundOutput.h says what it is); Ｑ丸 never amplifies:
    // more than 1 is 1.
    void SetVolume(double volume);
    void Raise();
    void Quit();

private:
    template <class F> void Run(F&& command, bool jumps = false);
    void JumpTo(const PlayerSnapshot& now, qint64 positionUs);
    // Tells the bus what changed since the last look.
    void Observe(bool jumped);
    bool LooksLikeJump(const PlayerSnapshot& now, qint64 elapsedUs) const;

    TForm1* form_;
    PlayerAdaptor* player_ = nullptr;
    QDBusConnection bus_;
    bool registered_ = false;
    PlayerSnapshot last_;
    QElapsedTimer sinceLast_;
    metadata::DiscMetadata* lookup_ = nullptr;
};
