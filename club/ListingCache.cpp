#include "club/ListingCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "fileio/FileWriter.h"

namespace kestrova::club {

namespace {

// The first bytes of a kept listing, with the number of its layout: a file of another
// layout is not read.
constexpr std::string_view kMagic = "kestrova club listing 1\n";

// Numbers go little-endian, whatever the machine, and texts with their length first.
class Encoder {
public:
    void number(std::uint64_t value) {
        for (int shift = 0; shift < 64; shift += 8) bytes_ += static_cast<char>(value >> shift);
    }
    void text(std::string_view value) {
        number(value.size());
        bytes_ += value;
    }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

class Decoder {
public:
    explicit Decoder(std::string_view bytes) : bytes_(bytes) {}

    bool number(std::uint64_t& value) {
        if (bytes_.size() < 8) return false;
        value = 0;
        for (int at = 7; at >= 0; --at) {
            value = value << 8 | static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at)]);
        }
        bytes_.remove_prefix(8);
        return true;
    }
    bool signedNumber(std::int64_t& value) {
        std::uint64_t read = 0;
        if (!number(read)) return false;
        value = static_cast<std::int64_t>(read);
        return true;
    }
    bool smallNumber(int& value) {
        std::uint64_t read = 0;
        if (!number(read) || read > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        value = static_cast<int>(read);
        return true;
    }
    bool text(std::string& value) {
        std::uint64_t size = 0;
        if (!number(size) || size > bytes_.size()) return false;
        value.assign(bytes_.substr(0, size));
        bytes_.remove_prefix(size);
        return true;
    }
    bool literal(std::string_view expected) {
        if (bytes_.substr(0, expected.size()) != expected) return false;
        bytes_.remove_prefix(expected.size());
        return true;
    }
    std::size_t left() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// The least a reception takes, its four numbers and three lengths, and a pass, its four
// numbers and a reception.
constexpr std::size_t kLeastReceptionBytes = 8 * 7;
constexpr std::size_t kLeastPassBytes = 8 * 4 + kLeastReceptionBytes;

bool isSnapshot(std::string_view text) {
    return !text.empty() && std::count(text.begin(), text.end(), ':') == 2 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ':' || c == ','; });
}

bool decodeReception(Decoder& in, ClubReception& reception) {
    return in.text(reception.station) && in.signedNumber(reception.time) &&
           in.text(reception.fileName) && in.smallNumber(reception.firstGroup) &&
           in.signedNumber(reception.id) && in.smallNumber(reception.groupCount) &&
           in.text(reception.contentHash);
}

bool decodePass(Decoder& in, ClubPass& pass) {
    std::uint64_t receptions = 0;
    if (!in.signedNumber(pass.id) || !in.signedNumber(pass.time) ||
        !in.smallNumber(pass.groupCount) || !in.number(receptions)) {
        return false;
    }
    // Every pass listed holds a reception, which names it.
    if (receptions == 0 || receptions > in.left() / kLeastReceptionBytes) return false;
    pass.receptions.resize(receptions);
    return std::all_of(pass.receptions.begin(), pass.receptions.end(),
                       [&in](ClubReception& reception) { return decodeReception(in, reception); });
}

// A regular file mapped into memory for reading: a listing of ten years is megabytes, which
// the mapping shares with the system's cache of the file instead of copying. Listings are
// replaced whole, by renaming a new file over the old, never cut or rewritten in place, so
// the file mapped stays whole while it is read.
class MappedFile {
public:
    // Maps the regular file at path; maps nothing for anything else (none, a folder, a
    // FIFO, an empty file, one that cannot be read).
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            void* mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ,
                                  MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                bytes_ = {static_cast<const char*>(mapped),
                          static_cast<std::size_t>(status.st_size)};
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (!bytes_.empty()) ::munmap(const_cast<char*>(bytes_.data()), bytes_.size());
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return bytes_; }

private:
    std::string_view bytes_;
};

bool inListingOrder(const ClubPass& a, const ClubPass& b) {
    return a.time != b.time ? a.time < b.time : a.id < b.id;
}

}  // namespace

std::string EncodeListing(const ListingMark& mark, const std::vector<ClubPass>& passes) {
    Encoder out;
    out.bytes() += kMagic;
    out.text(mark.clubId);
    out.text(mark.identity);
    out.text(mark.snapshot);
    out.number(passes.size());
    for (const ClubPass& pass : passes) {
        out.number(static_cast<std::uint64_t>(pass.id));
        out.number(static_cast<std::uint64_t>(pass.time));
        out.number(static_cast<std::uint64_t>(pass.groupCount));
        out.number(pass.receptions.size());
        for (const ClubReception& reception : pass.receptions) {
            out.text(reception.station);
            out.number(static_cast<std::uint64_t>(reception.time));
            out.text(reception.fileName);
            out.number(static_cast<std::uint64_t>(reception.firstGroup));
            out.number(static_cast<std::uint64_t>(reception.id));
            out.number(static_cast<std::uint64_t>(reception.groupCount));
            out.text(reception.contentHash);
        }
    }
    return std::move(out.bytes());
}

bool DecodeListing(std::string_view bytes, ListingMark& mark, std::vector<ClubPass>& passes) {
    Decoder in(bytes);
    std::uint64_t count = 0;
    if (!in.literal(kMagic) || !in.text(mark.clubId) || !in.text(mark.identity) ||
        !in.text(mark.snapshot) || !isSnapshot(mark.snapshot) || !in.number(count) ||
        count > in.left() / kLeastPassBytes) {
        return false;
    }
    passes.assign(count, ClubPass{});
    for (ClubPass& pass : passes) {
        if (!decodePass(in, pass)) return false;
    }
    // The readings find passes of a time by bisection: they must lie in the club's order.
    return in.left() == 0 && std::is_sorted(passes.begin(), passes.end(), inListingOrder);
}

std::string ListingCache::fileOf(std::string_view clubId) const {
    // The club's number comes from the server: only a UUID's own characters make a name.
    const bool uuid = clubId.size() == 36 && std::all_of(clubId.begin(), clubId.end(), [](char c) {
                          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
                      });
    if (folder_.empty() || !uuid) return {};
    return folder_ + "/club-" + std::string(clubId) + ".listing";
}

bool ListingCache::find(const ListingMark& now, std::string& snapshot,
                        std::vector<ClubPass>& passes) const {
    const std::string path = fileOf(now.clubId);
    if (path.empty()) return false;
    const MappedFile file(path);
    ListingMark kept;
    if (!DecodeListing(file.bytes(), kept, passes) || kept.clubId != now.clubId ||
        kept.identity != now.identity) {
        passes.clear();
        return false;
    }
    snapshot = std::move(kept.snapshot);
    return true;
}

void ListingCache::keep(const ListingMark& mark, const std::vector<ClubPass>& passes) const {
    const std::string path = fileOf(mark.clubId);
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    // A listing not kept is read from the club the next time: nothing to tell the user.
    static_cast<void>(WriteFileAtomically(path, EncodeListing(mark, passes)));
}

}  // namespace kestrova::club
