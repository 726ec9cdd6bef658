#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

// What a Wayland compositor shows, through Weston's screenshot facility (weston-screenshooter,
// which the rig's Weston allows): a Wayland client can neither read the screen nor learn where
// its windows are, so the tests look at the picture.
namespace compositorshot {

// Whether the tests run on the rig's Weston.
bool OnWeston();
// The whole output as the compositor draws it; a null image if the screenshot failed. Blocks
// the thread for the screenshooter's run (at most a few seconds): the compositor draws on its
// own, from what the clients last committed.
QImage Take();
// The top-left corner of every place where `matches(shot, origin)` holds, scanned row by row.
QList<QPoint> Find(const QImage& shot, const QSize& size,
                   const std::function<bool(const QImage&, QPoint)>& matches);
// How many pixels have the colour `rgb`.
int Count(const QImage& shot, QRgb rgb);
// Whether two pixels have the same colour; the screenshot's alpha does not count.
inline bool SameColour(QRgb a, QRgb b) {
    return (a & 0xffffff) == (b & 0xffffff);
}
// The bounding box of the pixels `keep` holds for, outside `exclude`.
QRect BoundsWhere(const QImage& shot, const std::function<bool(QPoint)>& keep,
                  const QList<QRect>& exclude = {});
// The bounding box of the pixels of colour `rgb` outside `exclude`.
QRect Bounds(const QImage& shot, QRgb rgb, const QList<QRect>& exclude = {});
// The bounding box of the pixels that differ from `background` outside `exclude`.
QRect Drawn(const QImage& shot, QRgb background, const QList<QRect>& exclude = {});

} // namespace compositorshot
