# cmake -DFOLDER=<folder> -DFORBIDDEN=<a|b|c> -P CheckIncludes.cmake
# Fails when a source file of the folder includes a header of a forbidden area
# ("#include "model/..."), so that the layers stay in one direction.
file(GLOB_RECURSE files "${FOLDER}/*.h" "${FOLDER}/*.cpp")
set(found "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^#include \"(${FORBIDDEN})/")
    if(lines)
        list(APPEND found "${file}: ${lines}")
    endif()
endforeach()
if(found)
    string(REPLACE ";" "\n" found "${found}")
    message(FATAL_ERROR "Includes of a higher area:\n${found}")
endif()
