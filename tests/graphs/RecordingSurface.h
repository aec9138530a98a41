/*
 * Each override appends one entry to calls, in call order, under a short name the tests match on.
 * Numeric calls go through record, which formats every number the same way. clear and the bold
 * flag append fixed words, and printText appends the text in single quotes.
 */
#pragma once

// A DrawingSurface that writes down every call as one line of text, numbers to six
// significant digits, so a test can compare a drawing with literal expected calls.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "graphs/DrawingSurface.h"

namespace kestrova {

class RecordingSurface final : public DrawingSurface {
public:
    // Public so tests can read and compare it directly. clear() appends a "clear" entry rather
    // than emptying the list.
    std::vector<std::string> calls;

    void setScale(double left, double top, double right, double bottom) override {
        record("scale", {left, top, right, bottom});
    }
    void clear() override { calls.emplace_back("clear"); }
    void setTextPosition(double x, double y) override { record("at", {x, y}); }
    void printText(std::string_view text) override {
        calls.push_back("print '" + std::string(text) + "'");
    }
    void drawLine(double x1, double y1, double x2, double y2) override {
        record("line", {x1, y1, x2, y2});
    }
    void drawCircle(double x, double y, double radius) override {
        record("circle", {x, y, radius});
    }
    // The width is widened to double so it goes through the same format; 3 prints as "pen 3".
    void setPenWidth(int pixels) override { record("pen", {double(pixels)}); }
    void setForeground(Rgb colour) override {
        record("colour", {double(colour.red), double(colour.green), double(colour.blue)});
    }
    void setFontSize(double points) override { record("size", {points}); }
    void setFontBold(bool bold) override { calls.emplace_back(bold ? "bold" : "regular"); }

private:
    void record(const char* name, std::initializer_list<double> numbers) {
        std::string call = name;
        for (double number : numbers) {
            char buf[32];
            // Zero is replaced by 0.0 so a negative zero prints as "0", not "-0". %.6g drops
            // trailing zeros, so 0.5 prints as "0.5".
            std::snprintf(buf, sizeof buf, " %.6g", number == 0 ? 0.0 : number);
            call += buf;
        }
        calls.push_back(call);
    }
};

}  // namespace kestrova
