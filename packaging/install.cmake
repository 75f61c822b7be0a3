# Installed like a desktop program: the program and the companions it finds
# next to itself (cmd, avrdude) live together in a private folder, so an
# `avrdude` of ours never shadows the system's on anybody's PATH. bin/quorvel
# is a relative link into that folder; the program finds its folder through
# /proc/self/exe (platform/process), which names the link's target. The
# companions are built in companions/.
include(GNUInstallDirs)
set(QUORVEL_INSTALL_PRIVATEDIR lib/quorvel CACHE STRING
    "folder, relative to the prefix, holding the program and its companions")

install(TARGETS quorvel cmd RUNTIME DESTINATION ${QUORVEL_INSTALL_PRIVATEDIR})
if(TARGET avrdude_front)
  install(TARGETS avrdude_front RUNTIME DESTINATION ${QUORVEL_INSTALL_PRIVATEDIR})
endif()

# The folder that "tools..." opens, for the user's own tools.
install(DIRECTORY DESTINATION ${QUORVEL_INSTALL_PRIVATEDIR}/tools)

file(RELATIVE_PATH QUORVEL_LINK_TARGET /${CMAKE_INSTALL_BINDIR} /${QUORVEL_INSTALL_PRIVATEDIR}/quorvel)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(CREATE_LINK ${QUORVEL_LINK_TARGET} ${CMAKE_CURRENT_BINARY_DIR}/packaging/quorvel SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/quorvel DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES packaging/quorvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Debian's place for a package's copyright, in the machine-readable format.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
install(FILES packaging/quorvel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/quorvel-64.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
        RENAME quorvel.png)

# cpack -G DEB in the build tree. dpkg-shlibdeps finds the libraries the
# binaries link (Qt 6 Widgets, libjpeg, ...); the rest is what the program
# starts or loads at run time.
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "Quorvel maintainers <quorvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvel is a serial terminal for COM1 to COM6 of a Wine-style Windows prefix
and a launcher that writes the most recent AVR Studio 4 project's hex file into
an ATmega2560 board (Arduino Mega 2560) with avrdude, in a terminal window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# avrdude, cmd's terminal window and xdg-open (the folder "tools..." opens)
# are started, Qt's platform plugins (X's and Wayland's) and German
# translations loaded, the metric-compatible fonts looked up by name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "avrdude, xterm | x-terminal-emulator, xdg-utils, qt6-qpa-plugins, qt6-wayland, qt6-translations-l10n, fonts-liberation2, fonts-dejavu-core")
include(CPack)
