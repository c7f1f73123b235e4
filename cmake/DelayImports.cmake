# Import libraries that bind a system library at the first call into it
# instead of at start (app/DelayLoad_win.cpp does the binding). Each is made
# from the tool chain's own import library, so every function it has can be
# called as before; calls must go to the functions' stubs, not through
# __imp_ pointers, or the linker drops the stubs (hence DECLSPEC_IMPORT is
# defined empty for the program's sources).
#
# oda_delay_import_libraries(<variable> <library>:<DLL name> ...) sets the
# variable to the libraries to link.
function(oda_delay_import_libraries variable)
  set(libraries)
  foreach(pair ${ARGN})
    string(REPLACE ":" ";" parts ${pair})
    list(GET parts 0 name)
    list(GET parts 1 dll)
    execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=lib${name}.a
      OUTPUT_VARIABLE import OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${import}")
      message(FATAL_ERROR "no import library lib${name}.a for ${dll}")
    endif()
    set(def ${CMAKE_BINARY_DIR}/delay/${name}.def)
    set(library ${CMAKE_BINARY_DIR}/delay/lib${name}_delay.a)
    add_custom_command(OUTPUT ${library}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DIMPORT=${import} -DDLL=${dll} -DDEF=${def}
              -P ${CMAKE_SOURCE_DIR}/cmake/DelayDef.cmake
      COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${def} --dllname ${dll}
              --output-delaylib ${library}
      DEPENDS ${import} ${CMAKE_SOURCE_DIR}/cmake/DelayDef.cmake
      COMMENT "Delay-import library for ${dll}" VERBATIM)
    list(APPEND libraries ${library})
  endforeach()
  add_custom_target(oda_delay_imports DEPENDS ${libraries})
  set(${variable} ${libraries} PARENT_SCOPE)
endfunction()
