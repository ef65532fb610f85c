cmake_minimum_required(VERSION 3.22)
# cmake -DCXX=compiler -DHEADER=file -DOUTPUT=file -P runtime-notices.cmake
# The notices of the run-time libraries that a static MinGW-w64 link puts
# into the program (GCC's libstdc++ and libgcc, the MinGW-w64 C run-time
# and winpthreads): the compiler says where each library is, the package
# system which package installed it, and each package's copyright file is
# copied after HEADER, once per distinct text, with Windows line ends.
include(${CMAKE_CURRENT_LIST_DIR}/crlf.cmake)
set(libraries stdc++ gcc gcc_eh winpthread mingw32 mingwex moldname msvcrt)
set(packages "")
foreach(library IN LISTS libraries)
  execute_process(COMMAND "${CXX}" -print-file-name=lib${library}.a
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${path}" path)
  execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "no installed package holds lib${library}.a (${path}): its notice is unknown")
  endif()
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  list(APPEND packages ${owner})
endforeach()
list(REMOVE_DUPLICATES packages)

file(READ "${HEADER}" notices)
set(seen "")
foreach(package IN LISTS packages)
  set(copyright /usr/share/doc/${package}/copyright)
  if(NOT EXISTS "${copyright}")
    message(FATAL_ERROR "${package} has no ${copyright}")
  endif()
  file(READ "${copyright}" text)
  string(SHA256 digest "${text}")
  if(digest IN_LIST seen)
    continue()
  endif()
  list(APPEND seen ${digest})
  string(APPEND notices "\n\n==== ${package} (${copyright}) ====\n\n${text}")
endforeach()
velmora_write_crlf("${OUTPUT}" "${notices}")
