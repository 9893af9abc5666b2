# The libraries of the web build. Bullet and Recast/Detour have no Emscripten packages, so they are
# compiled from source at the versions of Debian's packages that the desktop build links; the
# header-only libraries come from Debian's packages as they are. The `web` preset points the
# FetchContent source overrides at local copies, so configuring downloads nothing there; without
# them the sources come from their public repositories at these tags.
include(FetchContent)

FetchContent_Declare(bullet3
  GIT_REPOSITORY https://github.com/bulletphysics/bullet3.git
  GIT_TAG 3.24
  GIT_SHALLOW ON)
# The snapshot of Debian's librecast-dev 1.5.1+git20210215.e75adf8.
FetchContent_Declare(recastnavigation
  GIT_REPOSITORY https://github.com/recastnavigation/recastnavigation.git
  GIT_TAG e75adf8)

# Only the sources are needed: their own build scripts would bring demos, tests and extras.
foreach(dep bullet3 recastnavigation)
  FetchContent_GetProperties(${dep})
  if(NOT ${dep}_POPULATED)
    FetchContent_Populate(${dep})
  endif()
endforeach()

# Third-party code builds optimised even in a debug web build: the physics would crawl otherwise.
function(knockabout_third_party name)
  cmake_parse_arguments(L "" "" "SOURCES;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} SYSTEM PUBLIC ${L_INCLUDES})
  target_compile_options(${name} PRIVATE -O3 -w)
endfunction()

# Bullet: LinearMath, collision and dynamics; the *All.cpp unity files include the others.
file(GLOB_RECURSE _bulletSources CONFIGURE_DEPENDS
  ${bullet3_SOURCE_DIR}/src/LinearMath/*.cpp
  ${bullet3_SOURCE_DIR}/src/BulletCollision/*.cpp
  ${bullet3_SOURCE_DIR}/src/BulletDynamics/*.cpp)
list(FILTER _bulletSources EXCLUDE REGEX "All\\.cpp$")
knockabout_third_party(knockabout_bullet SOURCES ${_bulletSources} INCLUDES ${bullet3_SOURCE_DIR}/src)
add_library(third_party::bullet ALIAS knockabout_bullet)

set(_recastDirs Recast Detour DetourCrowd)
set(_recastSources)
set(_recastIncludes)
foreach(dir ${_recastDirs})
  file(GLOB _sources CONFIGURE_DEPENDS ${recastnavigation_SOURCE_DIR}/${dir}/Source/*.cpp)
  list(APPEND _recastSources ${_sources})
  list(APPEND _recastIncludes ${recastnavigation_SOURCE_DIR}/${dir}/Include)
endforeach()
knockabout_third_party(knockabout_recast SOURCES ${_recastSources} INCLUDES ${_recastIncludes})
add_library(third_party::recast ALIAS knockabout_recast)

# Header-only libraries from Debian's packages. Their folders sit beside the system's C headers,
# which must not reach Emscripten's compiler, so each is linked into a folder of its own.
set(_webIncludes ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_webIncludes})
file(CREATE_LINK /usr/include/nlohmann ${_webIncludes}/nlohmann SYMBOLIC)
include_directories(SYSTEM ${_webIncludes})
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${_webIncludes})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# stb: Debian ships it compiled for the desktop; here its implementations are compiled once.
add_library(knockabout_stb STATIC ${CMAKE_SOURCE_DIR}/engine/render/detail/web/StbImplementation.c)
target_include_directories(knockabout_stb SYSTEM PUBLIC /usr/include/stb)
target_compile_options(knockabout_stb PRIVATE -O2 -w)
add_library(third_party::stb ALIAS knockabout_stb)

# Emscripten 3.1.6's libc++ (14) still has C++20 coroutines only under <experimental/coroutine>;
# a <coroutine> that names them in std is enough (the compiler's note that they come from
# std::experimental is silenced below).
file(CONFIGURE OUTPUT ${_webIncludes}/coroutine @ONLY CONTENT [=[
#pragma once
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
]=])
# (file(CONFIGURE) rewrites it only when its text changes, so a new configure rebuilds nothing.)

# Clang warns where GCC does not: private members that only the other target's backend uses.
target_compile_options(knockabout_warnings INTERFACE -Wno-unused-private-field -Wno-potentially-evaluated-expression
  -Wno-deprecated-experimental-coroutine)
