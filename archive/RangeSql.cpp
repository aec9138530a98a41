/*
 * Builds the WHERE clause for an optional time range and binds its ends. Both calls must get the
 * same range, because :from and :to appear in the SQL only for the ends that are set.
 */
#include "archive/RangeSql.h"

namespace kestrova::archive {

std::string rangeCondition(const TimeRange& range, const char* column) {
    // "1" is always true, so each condition can start with " AND ".
    std::string condition = " WHERE 1";
    if (range.from) condition += std::string(" AND ") + column + " >= :from";
    if (range.to) condition += std::string(" AND ") + column + " <= :to";
    return condition;
}

void bindRange(Statement& statement, const TimeRange& range) {
    if (range.from)
        statement.bind(sqlite3_bind_parameter_index(statement.get(), ":from"), *range.from);
    if (range.to) statement.bind(sqlite3_bind_parameter_index(statement.get(), ":to"), *range.to);
}

}  // namespace kestrova::archive
