cmake_minimum_required(VERSION 3.25)
# The include check on a small tree: clean it passes, and each planted fault alone fails it with
# its own message. Run as: cmake -DCHECK=.../CheckIncludes.cmake -DWORK=<scratch folder> -P CheckIncludesTest.cmake

# low <- mid <- high (which alone may use side) <- top
set(graph [=[
include(@FOLDERS@)
set(SKYSHELL_FOLDERS)
skyshell_folder(low)
skyshell_folder(side)
skyshell_folder(mid DEPENDS low)
skyshell_folder(high DEPENDS mid PRIVATE side)
skyshell_folder(top DEPENDS high)
]=])
set(clean_files
    "low/Low.h|#pragma once"
    "side/Side.h|#pragma once"
    "mid/Mid.h|#include <vector>\n#include \"low/Low.h\""
    "high/High.h|#include \"mid/Mid.h\""
    "high/High.cpp|#include \"high/High.h\"\n#include \"side/Side.h\""
    "top/Top.cpp|#include \"high/High.h\"\n#include \"low/Low.h\"")

# Each case: a file added to (or replacing one of) the clean tree | its text | the message expected.
set(cases
    "low/Up.h|#include <mid/Mid.h>|low/Up.h: #include <mid/Mid.h>: low may not include mid"
    "mid/Up.cpp|#include \"../high/High.h\"|mid/Up.cpp: #include \"../high/High.h\": names a header by a relative path"
    "mid/Beside.cpp|#include \"Mid.h\"|#include \"Mid.h\" does not name its folder"
    "mid/Missing.cpp|#include \"low/Gone.h\"|#include \"low/Gone.h\" is no file of the game"
    "high/Leak.h|#include <side/Side.h>|a header of high may not include side, a private dependency"
    "top/Top.cpp|#include \"high/High.h\"\n#include \"side/Side.h\"|top may not include side"
    "top/Top.cpp|#include \"low/Low.h\"|top depends on high, but none of its files includes a header of it"
    "stray/Stray.cpp|#include \"low/Low.h\"|its folder 'stray' is not in the folder graph")

function(write_tree root)
  file(REMOVE_RECURSE ${root})
  foreach(entry ${clean_files} ${ARGN})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 path)
    list(GET parts 1 text)
    string(REPLACE "\\n" "\n" text "${text}")
    file(WRITE ${root}/${path} "${text}\n")
  endforeach()
  string(REPLACE "@FOLDERS@" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Folders.cmake" text "${graph}")
  file(WRITE ${root}/Graph.cmake "${text}")
endfunction()

function(run_check root out_result out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -DFOLDERS=${root}/Graph.cmake -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\n]+" " " output "${output}")  # CMake wraps its error messages
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${output}" PARENT_SCOPE)
endfunction()

set(failures)
write_tree(${WORK}/clean)
run_check(${WORK}/clean result output)
if(NOT result EQUAL 0)
  list(APPEND failures "the clean tree fails: ${output}")
endif()

set(n 0)
foreach(case ${cases})
  math(EXPR n "${n} + 1")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 path)
  list(GET parts 1 text)
  list(GET parts 2 expected)
  write_tree(${WORK}/case${n} "${path}|${text}")
  run_check(${WORK}/case${n} result output)
  string(FIND "${output}" "${expected}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    list(APPEND failures "planted ${path} (${text}): wanted \"${expected}\", got: ${output}")
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n  " listing "${failures}")
  message(FATAL_ERROR "the include check missed:\n  ${listing}")
endif()
message(STATUS "the include check caught every planted fault")
