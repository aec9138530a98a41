#pragma once

// The SQL of a time range: the condition a query of passes in a range ends with, and its
// parameters bound. Only the archive's own files include it.

#include <string>

#include "archive/Archive.h"
#include "archive/SqliteCalls.h"

namespace kestrova::archive {

// " WHERE 1", then " AND column >= :from" and " AND column <= :to" for the ends range
// has; the ends are bound by bindRange, never written into the SQL.
std::string rangeCondition(const TimeRange& range, const char* column);

// Binds the ends of range to the :from and :to of statement.
void bindRange(Statement& statement, const TimeRange& range);

}  // namespace kestrova::archive
