# Hardened binaries, as Debian builds its own: checked buffer functions, stack
# protector, position-independent executables and a read-only relocation table
# bound at start. The fuzzing build keeps its sanitizers' own instrumentation.
if(NOT CLAVORIUM_FUZZ)
  # Fortified functions need the optimiser; a debug build would only warn.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
