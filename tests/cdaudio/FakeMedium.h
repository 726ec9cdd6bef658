#pragma once

#include "cdaudio/base/WakeFd.h"
#include "cdaudio/media/Medium.h"

#include <memory>
#include <mutex>

namespace cdaudio::test {

// A disc for what no image can do: a drive that cannot eject, a door that opens and closes,
// a disc swapped in the drive, sectors that cannot be read. Track n plays the tone
// 300 + 100 n Hz, like the generated images. The test keeps the Control to act on the
// medium while the player owns it.
class FakeMedium final : public Medium {
public:
    struct Control {
        std::mutex mutex;
        Tray tray = Tray::ClosedWithDisc;
        bool canEject = true;
        bool ejectWorks = true;
        bool changed = false;
        Toc toc;
        Lsn badFirst = -1; // [badFirst, badLast] cannot be read: a read that touches them fails
        Lsn badLast = -1;
        int tocReads = 0;
        int trayProbes = 0;
        int ejects = 0;
        int failedReads = 0;
        bool events = false; // tells of changes like a drive under udev, else is probed
        WakeFd changes;

        void set(Tray newTray, bool discChanged) {
            const std::lock_guard lock(mutex);
            tray = newTray;
            changed = changed || discChanged;
            if (events)
                changes.wake();
        }
    };

    // Tracks of the given lengths in frames, all audio unless listed in `dataTracks`.
    static Toc makeToc(std::initializer_list<Lsn> lengths,
                       std::initializer_list<int> dataTracks = {});

    explicit FakeMedium(std::shared_ptr<Control> control)
        : control_(std::move(control)) {}

    std::optional<Toc> readToc() override;
    bool readAudio(Lsn lsn, int count, std::byte* out) override;
    Tray tray() override;
    bool canEject() const override;
    bool eject() override;
    bool changed() override;
    int changeFd() const override;
    bool takeChange() override;

private:
    std::shared_ptr<Control> control_;
};

} // namespace cdaudio::test
