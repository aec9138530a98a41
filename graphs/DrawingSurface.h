#pragma once

// The drawing surface the line graph routines draw on. Settings (scale, pen width,
// foreground, font) persist from one call to the next until they are changed. A surface
// fills the inside of circles with its own fill colour, fixed when it is made.

#include <cstdint>
#include <string_view>

namespace kestrova {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(Rgb a, Rgb b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kLightRed{255, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // The user coordinates of the surface's edges; with top above bottom, y grows upwards.
    virtual void setScale(double left, double top, double right, double bottom) = 0;
    // Paints the whole surface in its background colour; settings are kept.
    virtual void clear() = 0;
    // Where the top-left corner of the next printed text stands, in user coordinates.
    virtual void setTextPosition(double x, double y) = 0;
    virtual void printText(std::string_view text) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    // A filled circle drawn as a true circle, radius in x units; its outline, at the
    // current pen width, lies inside the radius.
    virtual void drawCircle(double x, double y, double radius) = 0;
    virtual void setPenWidth(int pixels) = 0;
    // Colour of text, lines and circle outlines.
    virtual void setForeground(Rgb colour) = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setFontBold(bool bold) = 0;
};

}  // namespace kestrova
