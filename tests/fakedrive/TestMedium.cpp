#include "TestMedium.h"

#include "DriveControl.h"

#include <QtGlobal>

namespace testmedium {
namespace {

struct InUse {
    DriveControl control;
    QString disc;
};

InUse* Current() {
    static InUse* drive = [] {
        if (!OnDrive())
            return static_cast<InUse*>(nullptr);
        auto* made = new InUse; // lives as the process does
        if (!made->control.isActive())
            qFatal("QMARU_TEST_MEDIUM=drive, but the simulated drive is not preloaded");
        return made;
    }();
    return drive;
}

} // namespace

bool OnDrive() {
    return qEnvironmentVariable("QMARU_TEST_MEDIUM") == QLatin1String("drive");
}

DriveControl* Drive() {
    InUse* drive = Current();
    return drive ? &drive->control : nullptr;
}

QString Insert(const QString& cuePath) {
    InUse* drive = Current();
    if (!drive)
        return cuePath;
    if (drive->disc != cuePath) {
        drive->control.insert(cuePath);
        drive->disc = cuePath;
    }
    drive->control.closeTray();
    return drive->control.node();
}

void TakeOut() {
    InUse* drive = Current();
    if (!drive)
        return;
    if (!drive->disc.isEmpty()) {
        drive->control.remove();
        drive->disc.clear();
    }
    drive->control.closeTray();
}

} // namespace testmedium
