# What makes the installed program a desktop program: its menu entry, icon,
# AppStream description and manual pages.
set(CLAVORIUM_APP_ID org.clavorium.Clavorium)
# GTK names the window class after the program file, capitalised.
set(CLAVORIUM_WM_CLASS Clavorium)
set(CLAVORIUM_SCREENSHOT_URL
    "https://example.org/clavorium/resources/help/en/images" CACHE STRING
    "Web address of the repository's resources/help/en/images, for the AppStream screenshots")

set(desktop_source ${CMAKE_SOURCE_DIR}/resources/desktop)
configure_file(${desktop_source}/${CLAVORIUM_APP_ID}.desktop
               ${CMAKE_BINARY_DIR}/desktop/${CLAVORIUM_APP_ID}.desktop @ONLY)
configure_file(${desktop_source}/${CLAVORIUM_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/${CLAVORIUM_APP_ID}.metainfo.xml @ONLY)

install(FILES ${CMAKE_BINARY_DIR}/desktop/${CLAVORIUM_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${CLAVORIUM_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(icon_source ${CMAKE_SOURCE_DIR}/resources/icons)
install(FILES ${icon_source}/clavorium.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${icon_source}/clavorium-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME clavorium.png)
endforeach()

# The manual pages are installed compressed, as man reads them. The command-line
# companion's page is kept beside its code.
find_program(GZIP gzip REQUIRED)
set(man_pages ${CMAKE_SOURCE_DIR}/resources/man/clavorium.1 ${CMAKE_SOURCE_DIR}/src/cli/clavorium-cli.1)
set(compressed_pages "")
foreach(page IN LISTS man_pages)
  get_filename_component(page_name ${page} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page_name}.gz)
  # -n leaves the name and time out, so the same page gives the same bytes.
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP} -9nc ${page} > ${compressed}
    DEPENDS ${page}
    VERBATIM)
  list(APPEND compressed_pages ${compressed})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
