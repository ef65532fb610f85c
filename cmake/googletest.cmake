# GoogleTest and GoogleMock: the installed package, or built here from
# sources given in VELMORA_GTEST_SOURCE_DIR (a cross-compiled build needs
# the library for its target, e.g. Debian's /usr/src/googletest).
set(VELMORA_GTEST_SOURCE_DIR "" CACHE PATH "Build GoogleTest from these sources")

# A test program for another system is listed when the tests run (through
# the emulator), not when it is built.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

if(NOT VELMORA_GTEST_SOURCE_DIR)
  find_package(GTest REQUIRED)
  return()
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELMORA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The library is built with its own flags, not the project's warnings, and
# its headers count as system headers for the code that includes them.
foreach(target gtest gtest_main gmock gmock_main)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "")
  set_property(TARGET ${target} PROPERTY COMPILE_WARNING_AS_ERROR OFF)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${dirs})
endforeach()
