# `cpack -G DEB` in the build folder makes kestrova_VERSION_ARCH.deb: both programs, the
# desktop entry, the icons, the manual pages and the software centre entry under /usr,
# with the library dependencies worked out by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "the kestrova developers")
set(CPACK_PACKAGE_CONTACT "${KESTROVA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analyse the PSK housekeeping telemetry of the satellite KS-41")
set(CPACK_PACKAGE_DESCRIPTION
  "kestrova is for radio amateurs who receive the PSK housekeeping telemetry\n"
  "of the amateur satellite KS-41. It decodes a data file of received frames\n"
  "into an analysed report (switches and modes, spin period, sun angle and\n"
  "21 analogue channels in engineering units), draws bar graphs and line\n"
  "graphs of the channels, and saves and prints them. kestrova-cli does the\n"
  "same on the command line.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTROVA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a window system plugin the desktop program cannot start; Qt's xcb plugin comes
# with libqt6gui6, and a font is needed to draw any text.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-freefont-ttf")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-gtk-platformtheme")

include(CPack)
