# A Debian package of what `cmake --install` places:
#   cmake --build build && (cd build && cpack -G DEB)
# Who answers for the package, as "Name <address>": the DEBFULLNAME and
# DEBEMAIL of the packager's environment when set.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(default_maintainer "Clavorium developers <packages@clavorium.org>")
endif()
set(CLAVORIUM_MAINTAINER "${default_maintainer}" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
if(NOT CLAVORIUM_MAINTAINER MATCHES "^[^<>@]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$"
   OR CLAVORIUM_MAINTAINER MATCHES "@localhost")
  message(FATAL_ERROR "CLAVORIUM_MAINTAINER must read \"Name <address>\" with a real mail domain")
endif()

# The package's documentation folder: its copyright and, compressed, its
# changelog (a native package, so changelog.gz).
string(TIMESTAMP CLAVORIUM_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(package_doc ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_SOURCE_DIR}/resources/package/changelog.in ${package_doc}/changelog @ONLY)
add_custom_command(
  OUTPUT ${package_doc}/changelog.gz
  COMMAND ${GZIP} -9nc ${package_doc}/changelog > ${package_doc}/changelog.gz
  DEPENDS ${package_doc}/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${package_doc}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/resources/package/copyright ${package_doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/clavorium)

set(CPACK_PACKAGE_NAME clavorium)
set(CPACK_PACKAGE_VENDOR "Clavorium")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps website passwords and pastes them through the clipboard")
set(CPACK_PACKAGE_DESCRIPTION
    "Clavorium keeps the login ids and passwords of the websites you use in one
enciphered file and hands them over through the clipboard, from a small window
that stays on top in the corner of the screen. Includes clavorium-cli, which
reads a data file without a window.")
set(CPACK_PACKAGE_CONTACT "${CLAVORIUM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CLAVORIUM_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own texts (standard buttons, the help viewer) in French.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wx3.2-i18n")
set(CPACK_GENERATOR DEB)
include(CPack)
