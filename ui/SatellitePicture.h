#pragma once

#include <QImage>

namespace kestrova::ui {

// The main window's picture of the satellite, 174 x 150 pixels, drawn for this program:
// a many-faced body covered with solar cells above the earth's limb, with its antennas.
[[nodiscard]] QImage SatellitePicture();

}  // namespace kestrova::ui
