#pragma once

#include <QColor>
#include <cstdint>

class QPainter;
class QRect;

// Colours are 0x00BBGGRR values; system colours carry the high byte 0xFF.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clInfoBk = 0xFF000018;

// The colour as Qt paints it; system colours come from the application's palette.
QColor ToQColor(TColor color);

// Draws the one-pixel ring along the inside of `rect`: top and left edges in `topLeft`, bottom
// and right edges in `bottomRight`. Raised when the light colour is on top, sunken otherwise.
void DrawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight);

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
