# The help books: the HTML sources of resources/help/<language>/ zipped into
# <language>/<locale>.htb beside the executable, and installed the same way
# under the resource folder.
set(help_books "en:en_US" "fr:fr_FR")
set(help_outputs "")
foreach(book IN LISTS help_books)
  string(REPLACE ":" ";" parts "${book}")
  list(GET parts 0 language)
  list(GET parts 1 locale)
  set(source ${CMAKE_SOURCE_DIR}/resources/help/${language})
  set(output ${CMAKE_BINARY_DIR}/${language}/${locale}.htb)
  file(GLOB_RECURSE pages CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*)
  list(FILTER pages EXCLUDE REGEX "~$")
  list(SORT pages)
  list(TRANSFORM pages PREPEND ${source}/ OUTPUT_VARIABLE page_paths)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${language}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${output}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${output} --format=zip --mtime=2026-01-01 -- ${pages}
    DEPENDS ${page_paths}
    WORKING_DIRECTORY ${source}
    COMMENT "Zipping the help book ${locale}.htb"
    VERBATIM)
  list(APPEND help_outputs ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_DATADIR}/clavorium/${language})
endforeach()
add_custom_target(help_books ALL DEPENDS ${help_outputs})
