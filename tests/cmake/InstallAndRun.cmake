# Installs the build into a fresh prefix and plays one race headless with the installed binary,
# run from outside the build and source trees and given no content folder.
# -DBUILD_DIR=<build tree> -DPREFIX=<scratch prefix>
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(file bin/knockabout share/applications/org.knockabout.Knockabout.desktop share/metainfo/org.knockabout.Knockabout.metainfo.xml
             share/icons/hicolor/256x256/apps/knockabout.png share/knockabout/content/scenes/boot.scene.json)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB_RECURSE scripts ${PREFIX}/share/knockabout/content/*.py)
if(scripts)
  message(FATAL_ERROR "tool scripts installed with the content: ${scripts}")
endif()
# The installed level list is turned round, so a race of level2 first proves that the binary read
# the installed content and not the source tree's.
set(levels ${PREFIX}/share/knockabout/content/levels.asset.json)
file(READ ${levels} list)
string(REPLACE "scenes/levels/level1.scene.json" "@first@" list "${list}")
string(REPLACE "scenes/levels/level2.scene.json" "scenes/levels/level1.scene.json" list "${list}")
string(REPLACE "@first@" "scenes/levels/level2.scene.json" list "${list}")
file(WRITE ${levels} "${list}")
execute_process(COMMAND ${PREFIX}/bin/knockabout --headless --autoplay --seconds 45 --no-analytics
                        --data-dir ${PREFIX}/data
  WORKING_DIRECTORY ${PREFIX}
  RESULT_VARIABLE ran OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT ran EQUAL 0 OR NOT output MATCHES "race: level 0 \\(level2\\)")
  message(FATAL_ERROR "the installed game did not race (${ran}):\n${output}\n${errors}")
endif()
message(STATUS "installed game raced: ${output}")
