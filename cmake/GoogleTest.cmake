# GoogleTest is always compiled from Debian's googletest sources, with the compiler
# of the build, so that the PowerPC build gets a PowerPC GoogleTest.
set(NANDALG_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
set(NANDALG_HAVE_GTEST OFF)
if(EXISTS ${NANDALG_GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${NANDALG_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(NANDALG_HAVE_GTEST ON)
  include(GoogleTest)
else()
  message(STATUS "GoogleTest sources not found at ${NANDALG_GTEST_SOURCE_DIR}: tests are not built")
endif()
