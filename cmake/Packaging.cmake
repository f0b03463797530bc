# The Windows package (cmake --build --preset windows-release --target package):
# quilmarch-<version>-win64.zip with the program and a short readme for players, with the CR LF
# line ends that Notepad has always shown.
if(NOT TARGET quilmarch)
  return()
endif()

set(QUILMARCH_PLAYER_README ${PROJECT_BINARY_DIR}/README.txt)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in ${QUILMARCH_PLAYER_README}
               @ONLY NEWLINE_STYLE CRLF)

install(TARGETS quilmarch RUNTIME DESTINATION .)
install(FILES ${QUILMARCH_PLAYER_README} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quilmarch)
set(CPACK_PACKAGE_VENDOR "Quilmarch")
set(CPACK_PACKAGE_FILE_NAME quilmarch-${PROJECT_VERSION}-win64)
include(CPack)
