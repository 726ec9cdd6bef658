#pragma once

#include <QString>

class DriveControl;

// The medium a test plays its generated discs from: the images themselves, or with
// $QMARU_TEST_MEDIUM=drive the simulated drive (the library preloaded into the test) holding
// them, so one table of cases runs on both.
namespace testmedium {

bool OnDrive();
// The process's simulated drive, made on first use; null on images.
DriveControl* Drive();
// What to open for the disc at `cuePath`: the image itself, or the drive's placeholder once the
// drive holds that image with its tray closed (a disc already in stays in, unchanged).
QString Insert(const QString& cuePath);
// Takes the disc out of the drive and closes its tray; nothing on images.
void TakeOut();

} // namespace testmedium
