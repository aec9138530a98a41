#pragma once

// libpq, loaded the first time a club is used (see LibpqOnDemand.cpp).

#include <string>

namespace kestrova::club {

// Why libpq cannot be used (it is missing, or lacks a call the club makes), loading it
// first if it was not loaded yet; empty when it can be used.
[[nodiscard]] std::string LibpqTrouble();

}  // namespace kestrova::club
