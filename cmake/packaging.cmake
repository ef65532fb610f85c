# What a Linux installation carries beside the program, and the Debian
# package: `cpack -G DEB` in the build folder (after building) makes
# velmora_<version>_<arch>.deb from the install rules, with its
# dependencies from dpkg-shlibdeps. scripts/package-deb.sh builds it and
# checks it with lintian and appstreamcli.
include(GNUInstallDirs)

set(VELMORA_PACKAGE_MAINTAINER "The Velmora developers <velmora-devel@velmora.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(velmora_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(velmora_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/velmora)

# Debian keeps changelogs and manual pages compressed, without a time stamp
# in the gzip header so that the package builds the same each time.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(velmora_compressed)
foreach(file changelog velmora.1)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${file}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${GZIP_PROGRAM} -9nc ${velmora_packaging_dir}/${file} > ${output}
    DEPENDS ${velmora_packaging_dir}/${file}
    COMMENT "Compressing ${file}"
    VERBATIM)
  list(APPEND velmora_compressed ${output})
endforeach()
add_custom_target(velmora_package_files ALL DEPENDS ${velmora_compressed})

install(FILES ${velmora_packaging_dir}/org.velmora.velmora.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/velmora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A package whose version has no Debian revision is a native one: its
# changelog is changelog.gz.
install(FILES ${velmora_packaging_dir}/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${velmora_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELMORA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list and save the data streams of files on NTFS volumes")
set(CPACK_PACKAGE_DESCRIPTION [=[
Velmora shows the data streams of a file or folder on an NTFS volume:
the unnamed main stream and every named alternate stream, each with its
size in bytes. Drop a file or folder on its window to list its streams;
double-click an alternate stream to save it to an ordinary file.

On Linux, named streams are those of NTFS volumes mounted by ntfs-3g
with the option streams_interface=windows.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELMORA_PACKAGE_MAINTAINER})
# The libraries the program links (Qt 6 Widgets and what it needs) come
# from dpkg-shlibdeps; Qt loads its window-system plugins at run time, so
# no library dependency names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Named streams on Linux need ntfs-3g; the program starts without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ntfs-3g")
# Stream names in Chinese, Japanese or Korean script need a font that has
# their characters; any of these will do.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-wqy-microhei | fonts-noto-cjk | fonts-droid-fallback")

include(CPack)
