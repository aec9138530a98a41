#pragma once

// A DrawingSurface that hands every call on to two others, so one drawing fills two
// pictures: what a window shows at the screen's pixel density and what it saves and
// prints at one pixel per point.

#include "graphs/DrawingSurface.h"

namespace kestrova {

// Owns neither surface; both must outlive it.
class MirroredSurface final : public DrawingSurface {
public:
    MirroredSurface(DrawingSurface& first, DrawingSurface& second);

    void setScale(double left, double top, double right, double bottom) override;
    void clear() override;
    void setTextPosition(double x, double y) override;
    void printText(std::string_view text) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawCircle(double x, double y, double radius) override;
    void setPenWidth(int pixels) override;
    void setForeground(Rgb colour) override;
    void setFontSize(double points) override;
    void setFontBold(bool bold) override;

private:
    DrawingSurface& first_;
    DrawingSurface& second_;
};

}  // namespace kestrova
