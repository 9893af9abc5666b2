# Runs knockabout_subdirectories over a folder without a CMakeLists.txt in a child CMake and
# expects the configure error that names the folder. Needs HELPERS (the helpers file) and WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/present)
file(WRITE ${WORK_DIR}/present/CMakeLists.txt "")
file(WRITE ${WORK_DIR}/probe.cmake
  "set(CMAKE_CURRENT_SOURCE_DIR ${WORK_DIR})\n"
  "macro(add_subdirectory dir)\n  message(STATUS \"added \${dir}\")\nendmacro()\n"
  "include(${HELPERS})\n"
  "knockabout_subdirectories(present absent)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK_DIR}/probe.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "a listed folder without CMakeLists.txt was skipped silently:\n${out}${err}")
endif()
# CMake wraps a long message between words (a long build path makes it long): match it as one line.
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${err}")
if(NOT flat MATCHES "/absent is listed as a sub-folder but has no CMakeLists.txt")
  message(FATAL_ERROR "unexpected failure:\n${err}")
endif()
if(NOT out MATCHES "added present")
  message(FATAL_ERROR "the present folder was not added:\n${out}")
endif()
