# The web build's output, in build/web/app/: knockabout.wasm (the game), knockabout.js (its
# loader), knockabout.data (the content folder and the UI font, unpacked into the page's file
# system before main) and index.html (the page, with its loading bar).
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
file(GLOB_RECURSE _contentFiles CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)

add_executable(knockabout web/WebMain.cpp)
set_target_properties(knockabout PROPERTIES SUFFIX ".js" LINK_DEPENDS "${_contentFiles};${_font}")
target_link_libraries(knockabout PRIVATE knockabout_app knockabout_warnings)
target_link_options(knockabout PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${_font}@/content/fonts/DejaVuSans.ttf")

# Keeps the functions' names in the wasm file, for CPU profiles in the browser's developer tools
# (tests/web/frame_profile.py); the code is the same.
option(KNOCKABOUT_WEB_PROFILING "Keep function names in the web build for profiling" OFF)
if(KNOCKABOUT_WEB_PROFILING)
  target_link_options(knockabout PRIVATE --profiling-funcs)
endif()

configure_file(web/index.html ${CMAKE_CURRENT_BINARY_DIR}/index.html COPYONLY)

# The page names its content folder itself (/content); the installed layout's path is unused here.
target_compile_definitions(knockabout_app PRIVATE KNOCKABOUT_CONTENT_FROM_BIN="../content")
