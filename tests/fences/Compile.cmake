# cmake -DCOMPILER=... -DINCLUDES=a|b -DDEFINES=x|y -DOWN=header -DWRONG=header -P Compile.cmake
#
# Passes only when a source including OWN, then WRONG, with a library's include folders and
# definitions compiles as far as WRONG and stops there because it is not found: the library sees
# its own headers (and so the compile itself works) but not the one above it.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" defines "${DEFINES}")
list(TRANSFORM includes PREPEND -I)
list(TRANSFORM defines PREPEND -D)
string(MAKE_C_IDENTIFIER "${WRONG}" stem)
set(source ${CMAKE_CURRENT_BINARY_DIR}/fence_${stem}.cpp)
file(WRITE ${source} "#include \"${OWN}\"\n#include \"${WRONG}\"\n")
execute_process(
    COMMAND ${COMPILER} -std=c++20 -fPIC -fsyntax-only ${includes} ${defines} ${source}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX MATCHALL "error:[^\n]*" errors "${output}")
list(LENGTH errors count)
if(status EQUAL 0)
    message(FATAL_ERROR "${WRONG} is visible beside ${OWN}: the fence is open")
endif()
# GCC: "fatal error: a/b.h: No such file or directory"; clang: "fatal error: 'a/b.h' file not found".
if(NOT count EQUAL 1 OR NOT output MATCHES "error: '?${WRONG}'?(: No such file| file not found)")
    message(FATAL_ERROR "the compile failed otherwise than on ${WRONG} alone:\n${output}")
endif()
message(STATUS "${WRONG} stays out of reach beside ${OWN}")
