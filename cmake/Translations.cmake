# The translation catalogue: resources/fr_FR.po is the one source. The build
# extracts the texts of the sources into a template (checked against the
# catalogue by a test) and compiles the catalogue beside the executable, where
# the program looks first.
find_program(XGETTEXT xgettext REQUIRED)
find_program(MSGFMT msgfmt REQUIRED)
find_program(MSGMERGE msgmerge REQUIRED)

set(CLAVORIUM_CATALOGUE ${CMAKE_SOURCE_DIR}/resources/fr_FR.po)
set(CLAVORIUM_TEMPLATE ${CMAKE_BINARY_DIR}/clavorium.pot)
set(CLAVORIUM_MO ${CMAKE_BINARY_DIR}/fr/fr_FR.mo)

file(GLOB_RECURSE translatable_sources CONFIGURE_DEPENDS
     RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
list(SORT translatable_sources)

# The toolkit's translation macros, as its own catalogues are extracted.
set(xgettext_keywords
    -k_ -kwxTRANSLATE -kwxTRANSLATE_IN_CONTEXT:1c,2 -kwxGetTranslation
    -kwxPLURAL:1,2 -kwxGETTEXT_IN_CONTEXT:1c,2 -kwxGETTEXT_IN_CONTEXT_PLURAL:1c,2,3)

add_custom_command(
  OUTPUT ${CLAVORIUM_TEMPLATE}
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --no-wrap --sort-by-file
          --package-name=Clavorium --package-version=${PROJECT_VERSION}
          ${xgettext_keywords} -o ${CLAVORIUM_TEMPLATE} ${translatable_sources}
  DEPENDS ${translatable_sources}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Extracting the translatable texts"
  VERBATIM)

add_custom_command(
  OUTPUT ${CLAVORIUM_MO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fr
  COMMAND ${MSGFMT} --check -o ${CLAVORIUM_MO} ${CLAVORIUM_CATALOGUE}
  DEPENDS ${CLAVORIUM_CATALOGUE}
  COMMENT "Compiling the French catalogue"
  VERBATIM)

# `pot` extracts; `translations` (part of every build) compiles the catalogue.
add_custom_target(pot ALL DEPENDS ${CLAVORIUM_TEMPLATE})
add_custom_target(translations ALL DEPENDS ${CLAVORIUM_MO})

# Brings new texts of the sources into the catalogue, untranslated, for a
# translator to fill in (`cmake --build build --target update-catalogue`).
add_custom_target(update-catalogue
  COMMAND ${MSGMERGE} --update --backup=none --no-wrap --sort-by-file
          ${CLAVORIUM_CATALOGUE} ${CLAVORIUM_TEMPLATE}
  DEPENDS ${CLAVORIUM_TEMPLATE}
  VERBATIM)

install(FILES ${CLAVORIUM_MO} DESTINATION ${CMAKE_INSTALL_DATADIR}/clavorium/fr)
