#pragma once

#include "ButtonClick.h"

#include <QString>
#include <cstdint>

class DriveControl;
class TMenuItem;
class TSpeedButton;

// What the command tests do to the running player: click its controls, put discs in, close
// the door of an image that was ejected.
namespace playerdriver {

// The medium the tests play: disc images, or with $QMARU_TEST_MEDIUM=drive the simulated drive
// (tests/fakedrive, preloaded) holding the same images.
bool OnDrive();
// Points QMARU_CDROM at the disc: the image itself, or the drive with the image inserted.
void PutIn(const QString& cuePath);
// The simulated drive the discs are put in, or null on images.
DriveControl* TheDrive();
// The menu item's click path, as the tray menu runs it when the item is chosen.
void Choose(TMenuItem* item);
// Re-opens Form1's device on the drive or image at `cuePath`.
void LoadDisc(const QString& cuePath);
// An image's door closes when its file changes on disk; a drive's tray closes on the disc.
bool CloseDoor(const QString& cuePath);
// What the user does at the simulated drive (OnDrive() only; false elsewhere): the drive's own
// button opens the tray; the tray is closed with `cuePath` in it, or empty when `cuePath` is.
bool OpenAtTheDrive();
bool CloseAtTheDrive(const QString& cuePath);
// The status line as Form1 shows it.
QString StatusLine();
// "Track t  Time m:s" with the numbers as the status line writes them.
QString Line(unsigned track, unsigned minutes, unsigned seconds);
// Form1's device position as track, minutes, seconds.
struct Where {
    unsigned track;
    unsigned minutes;
    unsigned seconds;
};
Where Position();
// The TMSF value of a moment in a track.
std::uint32_t At(unsigned track, unsigned minutes, unsigned seconds);

} // namespace playerdriver
