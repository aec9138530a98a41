#include "archive/PassIdentity.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "decoder/DataFileReader.h"

namespace kestrova::archive {

std::string ContentHash(const std::string& content) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : content) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string_view PassContent::group(std::size_t i) const {
    return std::string_view(bytes).substr(i * kGroupBytes, kGroupBytes);
}

PassContent ReadPassContent(const std::string& rawText) {
    PassContent content;
    for (const DecodedGroup& group : ReadDecodedGroups(rawText).groups) {
        content.bytes += group.bytes;
        content.completeGroups.push_back(group.number);
    }
    if (content.completeGroups.empty()) content.bytes = rawText;
    return content;
}

std::string PassFilePath(const std::string& path) {
    if (path.empty()) return {};
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    return absolute.lexically_normal().string();
}

namespace {

bool holdsEveryGroupOf(const PassContent& kept, const PassContent& incoming) {
    if (incoming.groupCount() == 0 || incoming.groupCount() > kept.groupCount()) return false;
    for (std::size_t i = 0; i < incoming.groupCount(); ++i) {
        bool found = false;
        for (std::size_t k = 0; k < kept.groupCount() && !found; ++k) {
            found = incoming.group(i) == kept.group(k);
        }
        if (!found) return false;
    }
    return true;
}

// Weighs incoming as a later state of kept, group by group number.
Kinship laterStateOf(const PassContent& incoming, const PassContent& kept) {
    if (kept.groupCount() == 0 || incoming.groupCount() < kept.groupCount()) {
        return Kinship::Unrelated;
    }
    const int lastKept = kept.completeGroups.back();
    std::size_t differingGroups = 0;
    std::size_t comparedGroups = kept.groupCount();
    int differingBytes = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < incoming.groupCount(); ++i) {
        const int number = incoming.completeGroups[i];
        if (k < kept.groupCount() && kept.completeGroups[k] == number) {
            const std::string_view was = kept.group(k++);
            const std::string_view now = incoming.group(i);
            int differing = 0;
            for (std::size_t b = 0; b < kGroupBytes; ++b) differing += was[b] != now[b] ? 1 : 0;
            if (differing > 0) ++differingGroups;
            differingBytes += differing;
        } else if (number < lastKept) {
            // A group the kept pass lacks in its midst: a slip had left it incomplete.
            ++differingGroups;
            ++comparedGroups;
            differingBytes += kFilledInGroupBytes;
        }
        if (differingBytes > kMostCorrectedBytes) return Kinship::Unrelated;
    }
    // Every kept group must be there again, at its number.
    if (k < kept.groupCount()) return Kinship::Unrelated;
    if (differingGroups == 0) {
        return incoming.groupCount() > kept.groupCount() ? Kinship::Grown : Kinship::SameContent;
    }
    // A new pass of a stable satellite differs a little in every group; a slip touches one
    // group, so a corrected copy leaves the other groups as they were.
    if (differingGroups > kMostCorrectedGroups) return Kinship::Unrelated;
    return differingGroups < comparedGroups ? Kinship::Corrected : Kinship::TooShortToTell;
}

// Whether incoming, already there in the pass holder, is yet a later reading of its file
// than any kept: holder is of no file here, and incoming grew from or corrects a kept decode
// of its file (a revision since the pass holder, brought from a club, took its place), of
// which none holds its very content.
bool isLatestReadingWithin(const PassContent& incoming, const std::string& filePath,
                           const std::vector<KeptPass>& kept, std::int64_t holder) {
    if (holder == 0 || filePath.empty()) return false;
    bool laterState = false;
    for (const KeptPass& pass : kept) {
        if (pass.id == holder && !pass.filePath.empty()) return false;
        if (pass.filePath != filePath) continue;
        if (pass.content.bytes == incoming.bytes) return false;
        const Kinship kinship = laterStateOf(incoming, pass.content);
        laterState = laterState || kinship == Kinship::Grown || kinship == Kinship::Corrected;
    }
    return laterState;
}

}  // namespace

Kinship KinshipOf(const PassContent& incoming, const PassContent& kept, bool sameFile) {
    if (incoming.bytes == kept.bytes) return Kinship::SameContent;
    if (holdsEveryGroupOf(kept, incoming)) return Kinship::WithinKept;
    if (!sameFile) return Kinship::Unrelated;
    return laterStateOf(incoming, kept);
}

PassVerdict JudgePass(const PassContent& incoming, const std::string& filePath,
                      const std::vector<KeptPass>& kept) {
    PassVerdict verdict;
    // The same content: a current pass first, else a revision.
    const KeptPass* same = nullptr;
    for (const KeptPass& pass : kept) {
        if (pass.content.bytes == incoming.bytes && (same == nullptr || pass.current)) {
            same = &pass;
        }
    }
    if (same != nullptr) {
        verdict.alreadyThere = same->id;
        // A file decoded again in the state of a revision of another file leaves every
        // current pass as it is; of its own file, the revision comes back in place of the
        // current pass it grew from or corrects (a slip put right again).
        if (!same->current && (filePath.empty() || same->filePath != filePath)) return verdict;
    }
    for (const KeptPass& pass : kept) {
        if (verdict.alreadyThere == 0 && pass.current &&
            holdsEveryGroupOf(pass.content, incoming)) {
            verdict.alreadyThere = pass.id;
        }
    }
    for (const KeptPass& pass : kept) {
        if (!pass.current || filePath.empty() || pass.filePath != filePath ||
            pass.id == verdict.alreadyThere) {
            continue;
        }
        switch (KinshipOf(incoming, pass.content, true)) {
            case Kinship::Grown:
            case Kinship::Corrected:
                verdict.supersedes.push_back(pass.id);
                break;
            case Kinship::TooShortToTell:
                verdict.tooShortToTell.push_back(pass.id);
                break;
            case Kinship::Unrelated:
            case Kinship::SameContent:
            case Kinship::WithinKept:
                break;
        }
    }
    verdict.revives = same != nullptr && !same->current && !verdict.supersedes.empty();
    verdict.keptAsReading = isLatestReadingWithin(incoming, filePath, kept, verdict.alreadyThere);
    return verdict;
}

}  // namespace kestrova::archive
