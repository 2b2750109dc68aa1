# Libraries without widgets: compiled with wxUSE_GUI=0, which leaves the
# toolkit's window headers unable to compile, and never linked with its GUI
# libraries. The tests build a probe with each one's own flags that includes
# a window header, and pass only when that fails.
set_property(GLOBAL PROPERTY CLAVORIUM_WIDGET_FREE_TARGETS "")

function(clavorium_widget_free target)
  target_compile_definitions(${target} PRIVATE wxUSE_GUI=0)
  set_property(GLOBAL APPEND PROPERTY CLAVORIUM_WIDGET_FREE_TARGETS ${target})
endfunction()

# Fails the configuration when a widget-free library reaches the GUI
# libraries through what it links, directly or further down.
function(clavorium_check_widget_free)
  get_property(targets GLOBAL PROPERTY CLAVORIUM_WIDGET_FREE_TARGETS)
  foreach(target IN LISTS targets)
    set(pending ${target})
    set(seen "")
    while(pending)
      list(POP_FRONT pending current)
      if(current IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${current})
      if(current STREQUAL "wx::gui" OR current STREQUAL "clavorium_gui"
         OR current STREQUAL "PkgConfig::GTK3")
        message(FATAL_ERROR "${target} is widget-free but links ${current}")
      endif()
      if(NOT TARGET ${current})
        continue()
      endif()
      get_target_property(imported ${current} IMPORTED)
      if(imported)
        get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(links ${current} LINK_LIBRARIES)
      endif()
      foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link AND NOT link MATCHES "^-")
          list(APPEND pending ${link})
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
