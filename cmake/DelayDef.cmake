# cmake -DNM=<nm> -DIMPORT=<lib*.a> -DDLL=<name> -DDEF=<out.def> -P DelayDef.cmake
# Writes a module definition of every function the import library names.
execute_process(COMMAND ${NM} -g --defined-only ${IMPORT}
  OUTPUT_VARIABLE symbols ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${IMPORT}")
endif()
# "__imp__Name@8" points at "Name@8"; the "@8" stays for the stdcall symbol,
# and --kill-at drops it from the name the library is asked for.
string(REGEX MATCHALL " I __imp__[^\n]+" pointers "${symbols}")
list(TRANSFORM pointers REPLACE "^ I __imp__" "")
list(REMOVE_DUPLICATES pointers)
list(JOIN pointers "\n" names)
get_filename_component(folder ${DEF} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${DEF} "LIBRARY ${DLL}\nEXPORTS\n${names}\n")
