#include "graphs/PlotParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrova::plot {

namespace {

// The surfaces use a fixed-pitch font at 96 dots per inch; a character is about 0.6 em,
// taken a little wider so that no text runs past the room measured for it.
constexpr double kCharWidthPerPt = 0.62 * 96.0 / 72.0;
constexpr double kLineHeightPerPt = 96.0 / 72.0 * 1.3;

std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string valueLabel(double value, int decimals) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, value == 0 ? 0.0 : value);
    return text;
}

}  // namespace

Metrics::Metrics(double scale)
    : s(scale),
      charWidth(kCharWidthPerPt * kLabelFontPt * scale),
      lineHeight(kLineHeightPerPt * kLabelFontPt * scale),
      captionCharWidth(kCharWidthPerPt * kCaptionFontPt * scale),
      captionLineHeight(kLineHeightPerPt * kCaptionFontPt * scale) {}

double Metrics::textWidth(std::string_view text) const {
    return charWidth * static_cast<double>(characterCount(text));
}

int Metrics::pen(double logicalPx) const {
    return std::max(1, static_cast<int>(std::lround(logicalPx * s)));
}

std::vector<std::string> CaptionLines(std::string_view caption, double widthPx, const Metrics& m) {
    const auto fits = [&](std::string_view text) {
        return m.captionCharWidth * static_cast<double>(characterCount(text)) <= widthPx;
    };
    std::vector<std::string> words;
    for (std::size_t start = 0; start < caption.size();) {
        std::size_t end = caption.find(' ', start);
        if (end == std::string_view::npos) end = caption.size();
        words.emplace_back(caption.substr(start, end - start));
        start = end + 1;
    }
    // A line may break after a comma and before a dash, so that a name keeps its unit and
    // the dates their dash; a piece wider than a line breaks between its words.
    std::vector<std::string> pieces;
    std::string piece;
    const auto endPiece = [&] {
        if (piece.empty()) return;
        if (fits(piece)) {
            pieces.push_back(std::move(piece));
        } else {
            for (std::size_t start = 0; start < piece.size();) {
                const std::size_t end = std::min(piece.find(' ', start), piece.size());
                pieces.push_back(piece.substr(start, end - start));
                start = end + 1;
            }
        }
        piece.clear();
    };
    for (const std::string& word : words) {
        if (word == "—") endPiece();
        piece += piece.empty() ? word : " " + word;
        if (word.back() == ',') endPiece();
    }
    endPiece();

    std::vector<std::string> lines;
    for (std::string& next : pieces) {
        if (!lines.empty() && fits(lines.back() + " " + next)) {
            lines.back() += " " + next;
        } else {
            lines.push_back(std::move(next));
        }
    }
    return lines;
}

double StartPicture(DrawingSurface& surface, int widthPx, int heightPx, const Metrics& m,
                    const std::string& caption) {
    surface.setScale(0, 0, widthPx, heightPx);
    surface.clear();
    surface.setPenWidth(1);
    surface.setForeground(kBlack);
    surface.setFontBold(true);
    surface.setFontSize(kCaptionFontPt * m.s);
    const double margin = std::round(10 * m.s);
    double y = std::round(m.captionLineHeight * 0.4);
    for (const std::string& line : CaptionLines(caption, widthPx - 2 * margin, m)) {
        surface.setTextPosition(margin, y);
        surface.printText(line);
        y += m.captionLineHeight;
    }
    surface.setFontBold(false);
    surface.setFontSize(kLabelFontPt * m.s);
    return y;
}

void DrawValueAxis(DrawingSurface& surface, const ValueAxis& axis, double left, double right,
                   const Metrics& m) {
    // Labels a line and a half apart read well; three, the fewest that show a scale, may
    // stand closer in a low panel.
    const double height = axis.bottom - axis.top;
    const int maxTicks = std::max(height >= m.lineHeight * 3.2 ? 3 : 2,
                                  static_cast<int>(height / (m.lineHeight * 1.8)));
    const ValueTicks ticks = NiceTicks(axis.low, axis.high, maxTicks);
    surface.setPenWidth(1);
    for (const double value : ticks.values) {
        const double y = axis.yOf(value);
        surface.setForeground(kGrid);
        surface.drawLine(left, y, right, y);
        surface.setForeground(kBlack);
        surface.drawLine(left - 4 * m.s, y, left, y);
        const std::string label = valueLabel(value, ticks.decimals);
        surface.setTextPosition(left - 7 * m.s - m.textWidth(label), y - m.lineHeight * 0.4);
        surface.printText(label);
    }
}

ValueAxis PaddedAxis(double low, double high, double top, double bottom) {
    const double pad = high > low ? (high - low) * 0.06 : std::max(1.0, std::fabs(high) * 0.05);
    return {top, bottom, low - pad, high + pad};
}

void PrintCentred(DrawingSurface& surface, std::string_view text, double x, double y,
                  const Metrics& m) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // The block of lines stands with its middle on y.
    double top = y - m.lineHeight * (static_cast<double>(lines.size()) / 2 - 0.1);
    for (const std::string_view line : lines) {
        surface.setTextPosition(x - m.textWidth(line) / 2, top);
        surface.printText(line);
        top += m.lineHeight;
    }
}

void DrawDot(DrawingSurface& surface, double x, double y, int diameterPx, Rgb colour) {
    // A line a hundredth of a pixel long with round caps is a dot of the pen's width, in
    // any colour; the surface's circles are filled with its one fill colour.
    surface.setForeground(colour);
    surface.setPenWidth(diameterPx);
    surface.drawLine(x - 0.005, y, x + 0.005, y);
}

Rgb Lighter(Rgb colour, double share) {
    const auto mix = [share](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::lround(c + (255 - c) * share));
    };
    return {mix(colour.red), mix(colour.green), mix(colour.blue)};
}

std::string DayText(PlotTime time) {
    return FormatIsoTime(time).substr(0, 10);
}

}  // namespace kestrova::plot
