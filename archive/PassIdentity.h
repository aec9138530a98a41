#pragma once

// How an archive knows a pass and which decode supersedes which: pure functions over a
// pass's decoded groups (the bytes the decoder reads), with no database inside, so that
// every kind of archive applies the same rule.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::archive {

// A hash of a pass's content (64-bit FNV-1a, 16 hexadecimal digits). Equal contents have
// equal hashes; an archive compares the contents themselves before calling two passes the
// same.
[[nodiscard]] std::string ContentHash(const std::string& content);

// What identifies a pass, read from the raw text of a decoded file through the decoder's
// one reading of a file's frames.
struct PassContent {
    // Every complete group's 60 bytes, even frame first; the raw text itself when it holds
    // no complete group.
    std::string bytes;
    std::vector<int> completeGroups;  // their numbers, 1-based, in step with bytes

    [[nodiscard]] std::size_t groupCount() const { return completeGroups.size(); }
    // The 60 bytes of the i-th complete group (not its number).
    [[nodiscard]] std::string_view group(std::size_t i) const;
};
[[nodiscard]] PassContent ReadPassContent(const std::string& rawText);

// The full path that says "the same file": made absolute (against the working folder) and
// free of "." and "..", without following links, so that every program gives one path for
// one file. Empty for an empty path (a pass from standard input has none).
[[nodiscard]] std::string PassFilePath(const std::string& path);

// A corrected copy differs from the pass it corrects in at most this many bytes in all.
// Planted typing slips (bench/pass_pairs.sh prints the figures) change what the decoder
// reads of one row only: a look-alike letter one byte, a byte, digit or space left out, a
// byte typed twice, two spaces or a character that is no ASCII shift the rest of their row,
// ten bytes at the most. Three slips then touch at most 30 bytes. An empty row is the one
// slip that reaches further (the decoder stops converting there); its correction changes
// every later group and is kept as a pass of its own.
inline constexpr int kMostCorrectedBytes = 30;
// and in at most this many groups: a slip touches one group, a new pass of a stable
// satellite differs a little in every group.
inline constexpr std::size_t kMostCorrectedGroups = 3;
// A group that a slip left incomplete (a byte or space left out) and its correction filled
// in counts as one row's bytes.
inline constexpr int kFilledInGroupBytes = 10;

// How a new decode stands to one kept pass.
enum class Kinship {
    Unrelated,      // a pass of its own
    SameContent,    // the same groups: already there
    WithinKept,     // every group of it lies within the kept pass: already there
    Grown,          // same file; its groups begin with exactly all of the kept pass's
    Corrected,      // same file; as many groups or more, a few bytes corrected in a few,
                    // the other groups as they were
    TooShortToTell  // same file, a pass of no more groups than kMostCorrectedGroups, each
                    // differing by a few bytes: a correction of so short a pass cannot be
                    // told from a new pass, so both are kept
};

// incoming is the new decode, kept an archived pass; sameFile says whether both come
// from the same full path (PassFilePath; never for an empty one). A pass of another file
// is only ever SameContent, WithinKept or Unrelated.
[[nodiscard]] Kinship KinshipOf(const PassContent& incoming, const PassContent& kept,
                                bool sameFile);

// A kept pass that a new decode is weighed against.
struct KeptPass {
    std::int64_t id = 0;
    std::string filePath;  // PassFilePath of its file; empty when not known
    bool current = true;   // false for a revision another pass superseded
    PassContent content;
};

// What becomes of a new decode among the kept passes that may concern it.
struct PassVerdict {
    std::int64_t alreadyThere = 0;             // the kept pass holding it; 0 for a new pass
    std::vector<std::int64_t> supersedes;      // current passes it supersedes when new
    std::vector<std::int64_t> tooShortToTell;  // kept beside it: see Kinship::TooShortToTell
    // alreadyThere is a revision of the same file that becomes current again in place of
    // the passes it supersedes.
    bool revives = false;
    // alreadyThere is a pass of no file here (one a club brought, or one read from standard
    // input), and this decode grew from or corrects a kept decode of its own file: it is
    // that file's latest reading, kept as a revision of alreadyThere so that a club can be
    // sent it.
    bool keptAsReading = false;
};

// The rule: a pass with the same content as any kept pass, or whose groups all lie within a
// current one, is already there; otherwise it is new. Either way it supersedes each other
// current pass of its own file that it grew from or corrects. Only current passes are
// superseded or contain a new one; a revision with the same content still makes it
// "already there", and comes back when it is of the same file and supersedes one. kept
// holds the revisions of the same file too, for keptAsReading.
[[nodiscard]] PassVerdict JudgePass(const PassContent& incoming, const std::string& filePath,
                                    const std::vector<KeptPass>& kept);

}  // namespace kestrova::archive
