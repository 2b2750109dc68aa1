# A Debian package of what `cmake --install` places:
#   cmake --build build && (cd build && cpack -G DEB)
set(CPACK_PACKAGE_NAME clavorium)
set(CPACK_PACKAGE_VENDOR "Clavorium")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps website passwords and pastes them through the clipboard")
set(CPACK_PACKAGE_DESCRIPTION
    "Clavorium keeps the login ids and passwords of the websites you use in one
enciphered file and hands them over through the clipboard, from a small window
that stays on top in the corner of the screen. Includes clavorium-cli, which
reads a data file without a window.")
set(CPACK_PACKAGE_CONTACT "Clavorium developers <clavorium@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own texts (standard buttons, the help viewer) in French.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wx3.2-i18n")
set(CPACK_GENERATOR DEB)
include(CPack)
