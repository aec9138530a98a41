#pragma once

// The copyright and licence lines that each program's --version prints after its name
// and version.

namespace kestrova {

inline constexpr char kLicenceNotice[] =
    "Copyright (C) 2026 The kestrova developers\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace kestrova
