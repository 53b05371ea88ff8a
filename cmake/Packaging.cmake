# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `make package`, or `cpack -G DEB` in the build tree.
# Dependencies are computed from the installed programs by dpkg-shlibdeps
# (the sound file libraries, which no program links, are named below);
# the desktop entry and the icons are registered by the triggers of the
# desktop and icon-cache packages, so no maintainer scripts are needed.
set(QUORVANE_PACKAGE_CONTACT "Quorvane developers <maintainers@quorvane.org>"
  CACHE STRING "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUORVANE_PACKAGE_CONTACT})
set(CPACK_PACKAGE_VENDOR "Quorvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "preview, edit and check CD-i titles")
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvane is a desktop companion for authors and preservers of CD-i titles.
It previews a title by running its timed scripts against a frame clock over
two simulated picture planes, edits scripts in a grid with one dialog per
command, draws hotspot menus and checks a title for missing files and picture
changes that follow each other too closely.

quorvane-cli runs the same engine without a window.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quorvane)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound file libraries are opened by name when a sound is first read
# (sound/soundlibs.cpp), out of dpkg-shlibdeps' sight.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsndfile1, libsamplerate0")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Everything installed, and the parts only the package has.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/" "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
include(CPack)
