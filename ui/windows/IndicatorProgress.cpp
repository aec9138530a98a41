/*
 * Computes the progress window's numbers for group g of groupTotal, counting g from zero; a zero
 * total gives no value.
 */
#include "ui/windows/IndicatorProgress.h"

#include "decoder/ValueFormat.h"

namespace kestrova::ui {

std::optional<std::int16_t> ProgressPercent(int g, std::int16_t groupTotal) {
    if (groupTotal == 0) return std::nullopt;
    const float step = static_cast<float>(100.0 / groupTotal);
    // g + 1 counts the group just done: with 8 groups, g = 3 gives a step of 12.5 times 4, which
    // is 50.
    return RoundHalfEven16(step * static_cast<float>(g + 1));
}

std::optional<float> ProgressBarWidth(float frameWidth, int g, std::int16_t groupTotal) {
    if (groupTotal == 0) return std::nullopt;
    return frameWidth * static_cast<float>(g + 1) / static_cast<float>(groupTotal);
}

std::string ProgressCaption(std::int16_t percent) {
    return std::to_string(percent) + " %";
}

}  // namespace kestrova::ui
