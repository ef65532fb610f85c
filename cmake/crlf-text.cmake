cmake_minimum_required(VERSION 3.22)
# cmake -DINPUT=file -DOUTPUT=file -P crlf-text.cmake
# Copies a text file with Windows line ends.
include(${CMAKE_CURRENT_LIST_DIR}/crlf.cmake)
file(READ "${INPUT}" text)
velmora_write_crlf("${OUTPUT}" "${text}")
