# The players' package of the platform the program is built for (scripts/package builds both):
# on Windows quilmarch-<version>-win32.zip, the program beside a README.txt with the CR LF line
# ends that Notepad has always shown; elsewhere the Debian package quilmarch_<version>_amd64.deb,
# the program in /usr/bin and its readme and copyright in /usr/share/doc/quilmarch. Neither has
# a menu entry: the program works on the folder it is started in, and started from a menu it
# would not be in a game folder.
if(NOT TARGET quilmarch)
  return()
endif()

set(QUILMARCH_PACKAGE_CONTACT
    "Quilmarch maintainers <maintainers@users.noreply.c-seed-5077d9b5.example>"
    CACHE STRING "Who answers for the players' packages, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME quilmarch)
set(CPACK_PACKAGE_VENDOR "Quilmarch")
set(CPACK_PACKAGE_CONTACT "${QUILMARCH_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")

if(WIN32)
  set(QUILMARCH_PLAYER_README ${PROJECT_BINARY_DIR}/README.txt)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in ${QUILMARCH_PLAYER_README}
                 @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS quilmarch RUNTIME DESTINATION .)
  install(FILES ${QUILMARCH_PLAYER_README} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quilmarch-${PROJECT_VERSION}-win32)
else()
  set(QUILMARCH_PLAYER_README ${PROJECT_BINARY_DIR}/README)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-debian.in ${QUILMARCH_PLAYER_README}
                 @ONLY NEWLINE_STYLE LF)
  install(TARGETS quilmarch RUNTIME DESTINATION bin)
  install(FILES ${QUILMARCH_PLAYER_README} ${PROJECT_SOURCE_DIR}/packaging/copyright
          DESTINATION share/doc/quilmarch)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # As Debian ships programs; the Windows program is linked without symbols already.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_PACKAGE_DESCRIPTION
      "Quilmarch gives the computer leaders of Call To Power II new, randomly generated AI\n"
      "personalities. Started in the game's folder, it rewrites the game's text data files\n"
      "that name personalities. The game itself is not part of this package.")
  string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  # The libraries the program links, from dpkg-shlibdeps; and qt6-qpa-plugins, Qt's platform
  # plugins, which the Qt libraries only recommend. On Debian 12 the X11 plugin that the window
  # needs is in libqt6gui6 itself; declaring the others keeps a packaging of Qt that moves it
  # from leaving the window without one.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
  # The faces the window is drawn with in the README's picture; DejaVu serves without them.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
endif()

include(CPack)
