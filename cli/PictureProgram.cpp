/*
 * Finds the picture program and replaces this process with it. PictureProgramCandidates builds two
 * paths from the executable's folder: that folder itself, and the folder KESTROVA_PICTURE_FROM_BIN
 * names relative to it, normalised (by default ../libexec/kestrova). RunPictureProgram takes the
 * first candidate that access reports executable, builds argv as path, command and the remaining
 * arguments, and calls execv. It returns only after printing why no candidate could be run.
 */
#include "cli/PictureProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "cli/ExecutableFolder.h"

#ifndef KESTROVA_PICTURE_FROM_BIN
#define KESTROVA_PICTURE_FROM_BIN "../libexec/kestrova"
#endif

namespace kestrova::cli {

std::vector<std::string> PictureProgramCandidates() {
    const std::filesystem::path folder = ExecutableFolder();
    // Without a known folder there is no candidate. RunPictureProgram then reports a missing
    // program with an empty list of paths tried.
    if (folder.empty()) return {};
    // The installed folder is found from the executable's own, so that an installation
    // works under whatever prefix it was put.
    return {(folder / kPictureProgramName).string(),
            (folder / KESTROVA_PICTURE_FROM_BIN / kPictureProgramName).lexically_normal().string()};
}

int RunPictureProgram(std::string_view command, const Arguments& args, std::ostream& out,
                      std::ostream& err) {
    const std::vector<std::string> candidates = PictureProgramCandidates();
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), X_OK) != 0) continue;
        std::vector<std::string> words{path, std::string(command)};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The char pointers point into words, which must not change size or be destroyed before
        // execv.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // Buffered text would be lost when execv replaces the process image, so both streams are
        // flushed first.
        out.flush();
        err.flush();
        ::execv(path.c_str(), argv.data());
        // Reached only when execv failed, with errno holding why. The first executable candidate
        // that fails ends the search; later candidates are not tried.
        PrintError(err, "cannot run the picture program \"" + path + "\": " + std::strerror(errno));
        return kExitUnavailable;
    }
    std::string looked;
    for (const std::string& path : candidates) {
        looked += looked.empty() ? "" : " or ";
        looked += "\"" + path + "\"";
    }
    PrintError(err, std::string(command) + " needs the picture program " +
                        std::string(kPictureProgramName) + ", which is not installed (no " +
                        looked + ")");
    return kExitUnavailable;
}

}  // namespace kestrova::cli
