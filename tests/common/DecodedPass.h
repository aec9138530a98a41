#pragma once

// A data file's pass as the programs keep it in the archive, for the tests of every layer
// that holds passes.

#include <gtest/gtest.h>

#include <string>

#include "archive/Archive.h"
#include "archive/ArchiveChannels.h"
#include "decoder/TlmDcdB.h"

namespace kestrova::testing {

// A data file's bytes decoded as `archive add` decodes them, kept under name (and
// filePath, when given). The test fails when the bytes do not decode.
inline archive::PassInput DecodedPass(archive::UnixSeconds time, const std::string& name,
                                      const std::string& fileBytes,
                                      const std::string& filePath = {}) {
    TelemetryStore store;
    const DecodeResult result = DecodeTelemetryBytes(fileBytes, store);
    EXPECT_TRUE(result.outcome.ok()) << name << ": " << result.outcome.message;
    archive::PassInput pass{time, name, result.rawText, {}, filePath};
    for (int g = 0; g < store.groupCount(); ++g) {
        pass.groups.push_back(archive::RecordOfGroup(store, g));
    }
    return pass;
}

}  // namespace kestrova::testing
