# The web build. Linked in build/web/app/: knockabout.wasm (the game), knockabout.js (its loader)
# and knockabout.data (the player's content and the UI font, unpacked into the page's file system
# before main). Packaged in build/web/site/, the only folder the page is served from: those files
# under content-hashed names, the page, its manifest, service worker and icons, each with its
# brotli and gzip forms (web/package.py).
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(_package ${CMAKE_CURRENT_SOURCE_DIR}/web/package.py)
set(_stagedContent ${CMAKE_BINARY_DIR}/staged-content)
set(_site ${CMAKE_BINARY_DIR}/site)
file(GLOB_RECURSE _contentFiles CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The content as players get it (no demo scenes, tools or notes), staged before the link.
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/staged-content.stamp
  COMMAND ${Python3_EXECUTABLE} ${_package} content ${CMAKE_SOURCE_DIR}/content ${_stagedContent}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/staged-content.stamp
  DEPENDS ${_contentFiles} ${_package}
  COMMENT "Staging the player's content")
add_custom_target(knockabout_web_content DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/staged-content.stamp)

add_executable(knockabout web/WebMain.cpp)
add_dependencies(knockabout knockabout_web_content)
set_target_properties(knockabout PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/staged-content.stamp;${_font}")
target_link_libraries(knockabout PRIVATE knockabout_app knockabout_warnings)
target_link_options(knockabout PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--preload-file ${_stagedContent}@/content"
  "SHELL:--preload-file ${_font}@/content/fonts/DejaVuSans.ttf")

# Keeps the functions' names in the wasm file, for CPU profiles in the browser's developer tools
# (tests/web/frame_profile.py); the code is the same.
option(KNOCKABOUT_WEB_PROFILING "Keep function names in the web build for profiling" OFF)
if(KNOCKABOUT_WEB_PROFILING)
  target_link_options(knockabout PRIVATE --profiling-funcs)
endif()

set(_pageFiles ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js
               ${CMAKE_CURRENT_SOURCE_DIR}/web/manifest.webmanifest)
set(_icon ${CMAKE_CURRENT_SOURCE_DIR}/linux/knockabout.png)
add_custom_command(
  OUTPUT ${_site}/index.html
  COMMAND ${Python3_EXECUTABLE} ${_package} site ${CMAKE_CURRENT_BINARY_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/web ${_icon} ${_site}
  DEPENDS knockabout ${_pageFiles} ${_icon} ${_package}
  COMMENT "Packaging the page's files in ${_site}")
add_custom_target(knockabout_web_site ALL DEPENDS ${_site}/index.html)

# The page names its content folder itself (/content); the installed layout's path is unused here.
target_compile_definitions(knockabout_app PRIVATE KNOCKABOUT_CONTENT_FROM_BIN="../content")
