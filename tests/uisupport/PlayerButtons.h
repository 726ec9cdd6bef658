#pragma once

#include <QRect>

// Where the player window's buttons stand, in its client coordinates. A test that clicks the
// real program's window from outside aims at a button's centre().
struct PlayerButtons {
    static constexpr QRect kPrevious{8, 40, 33, 25};
    static constexpr QRect kPlay{48, 40, 33, 25};
    static constexpr QRect kNext{88, 40, 33, 25};
    static constexpr QRect kStop{48, 72, 33, 25};
    static constexpr QRect kOpen{88, 72, 33, 25};
    static constexpr QRect kTrack{128, 40, 49, 17};
    static constexpr QRect kRepeat{128, 60, 49, 17};
    static constexpr QRect kHide{128, 80, 49, 17};
    static constexpr QRect kAbout{192, 40, 33, 25};
    static constexpr QRect kExit{192, 72, 33, 25};
};
