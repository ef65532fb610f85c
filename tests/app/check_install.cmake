cmake_minimum_required(VERSION 3.22)
# Installs the build into a scratch prefix and checks that the program, its
# menu entry, its icon and its AppStream metadata land where the
# freedesktop conventions look, and its manual page, copyright and
# changelog where Debian looks.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/velmora share/applications/velmora.desktop
             share/icons/hicolor/256x256/apps/velmora.png
             share/metainfo/org.velmora.velmora.metainfo.xml share/man/man1/velmora.1.gz
             share/doc/velmora/copyright share/doc/velmora/changelog.gz)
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
# The metadata names the menu entry that launches the program.
file(READ "${PREFIX}/share/metainfo/org.velmora.velmora.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">velmora.desktop</launchable>")
  message(FATAL_ERROR "the AppStream metadata does not launch velmora.desktop")
endif()
