#pragma once

// The arithmetic of the progress window Tlmindi while a file decodes: how far its bar
// reaches and the percentage it shows after each group. No widget: a test calls it
// without a display.

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova::ui {

// The progress indicator after group g (0-based) of a file of groupTotal groups:
// 100 / groupTotal in single precision, times g + 1, rounded half to even.
// Empty when groupTotal is 0 (nothing can be shown).
[[nodiscard]] std::optional<std::int16_t> ProgressPercent(int g, std::int16_t groupTotal);

// The width of the progress bar after group g: frameWidth * (g + 1) / groupTotal, in
// single precision. Empty when groupTotal is 0 (the bar keeps its width).
[[nodiscard]] std::optional<float> ProgressBarWidth(float frameWidth, int g,
                                                    std::int16_t groupTotal);

// The caption of the percentage label: "50 %".
[[nodiscard]] std::string ProgressCaption(std::int16_t percent);

}  // namespace kestrova::ui
