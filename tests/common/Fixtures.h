#pragma once

// The files of tests/fixtures, which each test program that reads them names in
// KESTROVA_FIXTURES.

#include <string>

#include "TestFiles.h"

namespace kestrova::testing {

inline const std::string kFixtures = KESTROVA_FIXTURES;
// The sample data file: twelve rows, two groups.
inline const std::string kSample = kFixtures + "/sample12.txt";

// The bytes of a file of tests/fixtures, or the empty text when it cannot be read.
inline std::string ReadFixture(const std::string& name) {
    return ReadFileBytes(kFixtures + "/" + name);
}

}  // namespace kestrova::testing
