/*
 * Converts between UTC seconds and text. ParseIsoTime checks each field at a fixed position and
 * counts days with its own calendar arithmetic rather than the C library. Formatting and UtcParts
 * go through gmtime_r, and UtcDayStart goes through timegm, which normalises out-of-range fields.
 */
#include "utctime/UtcTime.h"

#include <cstdio>
#include <ctime>

namespace kestrova {

namespace {

// Reads exactly count digits at pos.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t count) {
    // Checked first so no character past the end is read; a leading sign or space fails.
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
std::int64_t daysFromCivil(int year, int month, int day) {
    // Counts years from March so the leap day falls at a year's end; for 1970-01-01, y = 1969, era
    // 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 × 146097 + 135080 − 719468 = 0.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<UnixSeconds> ParseIsoTime(std::string_view text, DayEdge dateAlone) {
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    // The separators are read only after the day's digits have proved the text is at least 10
    // characters long.
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
    // The month range is checked before daysInMonth, which indexes its table by month − 1;
    // 2025-02-29 fails, 2024-02-29 passes.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) {
        return std::nullopt;
    }
    const std::int64_t dayStart = daysFromCivil(*year, *month, *day) * kSecondsPerDay;
    // 86399 is the day's last second.
    if (text.size() == 10) return dateAlone == DayEdge::Start ? dayStart : dayStart + 86399;

    if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    // text[13] is read only after the minute digits have proved the text reaches 16 characters.
    if (!hour || !minute || text[13] != ':' || *hour > 23 || *minute > 59) return std::nullopt;
    std::size_t pos = 16;
    int second = 0;
    if (pos < text.size() && text[pos] == ':') {
        const auto s = digits(text, pos + 1, 2);
        if (!s || *s > 59) return std::nullopt;
        second = *s;
        pos += 3;
    }
    std::int64_t offset = 0;
    if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const auto offsetHour = digits(text, pos + 1, 2);
        const auto offsetMinute = digits(text, pos + 4, 2);
        // The colon at pos + 3 is safe to read once the minute digits at pos + 4 have been found.
        if (!offsetHour || !offsetMinute || text[pos + 3] != ':' || *offsetHour > 23 ||
            *offsetMinute > 59) {
            return std::nullopt;
        }
        // The offset is subtracted: 10:20+02:00 gives 08:20 UTC, and 10:20-02:00 gives 12:20.
        offset = (*offsetHour * 3600 + *offsetMinute * 60) * (text[pos] == '-' ? -1 : 1);
        pos += 6;
    }
    // Anything after the time or offset, such as fractions of a second, rejects the text.
    if (pos != text.size()) return std::nullopt;
    return dayStart + *hour * 3600 + *minute * 60 + second - offset;
}

std::string FormatIsoTime(UnixSeconds time) {
    const std::tm parts = UtcParts(time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string FormatMinuteTime(UnixSeconds time) {
    const std::tm parts = UtcParts(time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UTC", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min);
    return text;
}

std::tm UtcParts(UnixSeconds time) {
    const auto seconds = static_cast<std::time_t>(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return parts;
}

UnixSeconds UtcDayStart(int year, int month0, int day) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month0;
    parts.tm_mday = day;
    return static_cast<UnixSeconds>(timegm(&parts));
}

}  // namespace kestrova
