cmake_minimum_required(VERSION 3.22)
# Installs the build into a scratch prefix and checks that the program, its
# menu entry and its icon land where the freedesktop conventions look.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/velmora share/applications/velmora.desktop
             share/icons/hicolor/256x256/apps/velmora.png)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/velmora.desktop" entry)
foreach(line "Exec=velmora" "Icon=velmora" "Type=Application")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the menu entry lacks ${line}")
  endif()
endforeach()
