# Install layout and the Debian package. Included last from the top level, so
# every target already exists.

include(GNUInstallDirs)

set(ORVIX_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# Relative, so the tree still works wherever --prefix or DESTDIR puts it.
file(RELATIVE_PATH _orvix_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(orvix-dazu PROPERTIES INSTALL_RPATH "$ORIGIN/${_orvix_bin_to_lib}")

install(TARGETS orvix-dazu tarvo-world RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Linked by name without a version, so no namelink split.
install(TARGETS numira LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Only on request (--component Development): the package itself needs no header.
install(FILES ${PROJECT_SOURCE_DIR}/numira/numira.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT Development EXCLUDE_FROM_ALL)
install(PROGRAMS ${ORVIX_PACKAGING_DIR}/orvix-dazu-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORVIX_PACKAGING_DIR}/orvix-dazu.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Exec names the launcher by its full path, known only at install time
# (cmake --install --prefix, cpack's /usr), so the entry works off PATH too.
set(_orvix_desktop ${CMAKE_CURRENT_BINARY_DIR}/packaging/orvix-dazu.desktop)
install(CODE "
    set(ORVIX_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(ORVIX_DESKTOP_IN \"${ORVIX_PACKAGING_DIR}/orvix-dazu.desktop.in\")
    set(ORVIX_DESKTOP_OUT \"${_orvix_desktop}\")
    include(\"${ORVIX_PACKAGING_DIR}/DesktopEntry.cmake\")")
install(FILES ${_orvix_desktop} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_PACKAGE_NAME orvix-dazu)
set(CPACK_PACKAGE_VENDOR "Orvix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop companion client for the browser game Tarvo")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the game's pages in embedded browsers and adds helpers around them:
account logins, a mini-map, equipment changes, chat phrases, a friends list
with an online check and battle-log analysers. Also holds tarvo-world, a
local game world server to try the program against.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvix Dev <dev@orvix.test>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window system plugins and the SQLite driver of the archive are loaded at
# run time, so dpkg-shlibdeps misses them, and libqt6gui6 only recommends the former.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
# The build keeps debug info; the package need not carry it.
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${ORVIX_PACKAGING_DIR}/CPackOptions.cmake)
include(CPack)
