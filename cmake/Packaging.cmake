# Two ways to install Veyra.
#
# The package: `cmake --install` (honouring CMAKE_INSTALL_PREFIX) puts the program in bin/, its desktop
# entry, its hicolor icons (the SVG and PNG sizes rendered from it) and its AppStream metainfo under
# share/, and under share/doc/veyra the copyright and the changelog; `cpack` (the `package` target)
# makes a Debian package of the same, its dependencies read off the shared libraries. Both install the
# program stripped and keep its debug symbols in the build folder (package/veyra-dbgsym_<version>.debug).
#
# The bundle: the `bundle` target makes Veyra.app (Info.plist, Contents/MacOS/veyra, Contents/Resources),
# a zip of it and the update manifest announcing the zip; given VEYRA_UPDATE_SIGNING_KEY (a key file made
# by `veyra-update-key generate`) the manifest carries the zip's signature. The bundle's program is
# stripped too; its debug symbols stay in the build folder (bundle/veyra-<version>.debug).
include(GNUInstallDirs)

set(VEYRA_APP_ID local.qol.vorela)
set(VEYRA_UPDATE_SIGNING_KEY "" CACHE FILEPATH
    "Secret key file (from veyra-update-key generate) that `make bundle` signs the zip with; empty: unsigned")
set(VEYRA_UPDATE_DOWNLOAD_URL "" CACHE STRING
    "Address the manifest gives for the zip; empty: <website>/downloads/<zip name>")
set(VEYRA_MAINTAINER "Veyra developers <veyra@example.org>" CACHE STRING
    "The package's maintainer, \"Name <address>\": its control file, changelog and copyright name them")

# VEYRA_RELEASE_DATE (YYYY-MM-DD) as the changelog writes dates, "Wed, 30 Dec 2026 00:00:00 +0000".
function(veyra_changelog_date iso out)
    if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "VEYRA_RELEASE_DATE is \"${iso}\", not YYYY-MM-DD")
    endif()
    # Days since 1970-01-01 of a Gregorian date, counting years from March so leap days come last.
    math(EXPR y "${CMAKE_MATCH_1}")
    math(EXPR m "${CMAKE_MATCH_2}")
    math(EXPR d "${CMAKE_MATCH_3}")
    if(m LESS_EQUAL 2)
        math(EXPR y "${y} - 1")
        math(EXPR m "${m} + 9")
    else()
        math(EXPR m "${m} - 3")
    endif()
    math(EXPR epoch "(365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d} - 719469) * 86400")
    # string(TIMESTAMP) formats the time SOURCE_DATE_EPOCH gives, the only way CMake names a weekday.
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    string(TIMESTAMP date "%a, %d %b %Y 00:00:00 +0000" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
    set(${out} "${date}" PARENT_SCOPE)
endfunction()
veyra_changelog_date(${VEYRA_RELEASE_DATE} VEYRA_RELEASE_DATE_RFC2822)
string(SUBSTRING ${VEYRA_RELEASE_DATE} 0 4 VEYRA_RELEASE_YEAR)
# The package's own revision: the changelog is then the package's (changelog.Debian), not upstream's.
set(VEYRA_DEBIAN_REVISION 1)
set(VEYRA_DEBIAN_VERSION ${PROJECT_VERSION}-${VEYRA_DEBIAN_REVISION})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS veyra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The installed program is stripped, its debug symbols kept in the build folder (what a -dbgsym
# package would hold): the build's own program keeps them.
set(VEYRA_PACKAGE_SYMBOLS ${CMAKE_BINARY_DIR}/package/veyra-dbgsym_${VEYRA_DEBIAN_VERSION}.debug)
configure_file(${PROJECT_SOURCE_DIR}/packaging/strip-installed.cmake.in
    ${CMAKE_BINARY_DIR}/packaging/strip-installed.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/packaging/strip-installed.cmake)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VEYRA_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/src/ui/resources/app-icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VEYRA_APP_ID}.svg)
set(VEYRA_ICON_SIZES 32 48 64 128 256)
set(icon_dir ${CMAKE_BINARY_DIR}/packaging/icons)
set(icon_files "")
foreach(size IN LISTS VEYRA_ICON_SIZES)
    list(APPEND icon_files ${icon_dir}/${size}/${VEYRA_APP_ID}.png)
    install(FILES ${icon_dir}/${size}/${VEYRA_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icon_files}
    COMMAND veyra-render-icon ${PROJECT_SOURCE_DIR}/src/ui/resources/app-icon.svg ${icon_dir} ${VEYRA_ICON_SIZES}
    DEPENDS veyra-render-icon ${PROJECT_SOURCE_DIR}/src/ui/resources/app-icon.svg
    COMMENT "Icons for the hicolor theme" VERBATIM)
add_custom_target(veyra-icons ALL DEPENDS ${icon_files})

configure_file(${PROJECT_SOURCE_DIR}/packaging/${VEYRA_APP_ID}.metainfo.xml
    ${CMAKE_BINARY_DIR}/packaging/${VEYRA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VEYRA_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/veyra)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${doc_dir})
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
    @ONLY)
# -n: no name or time in the gzip header, so the same text makes the same file.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog.Debian > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
    COMMENT "The package changelog" VERBATIM)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/veyra.1.gz
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/veyra.1 > ${CMAKE_BINARY_DIR}/packaging/veyra.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/veyra.1
    COMMENT "The manual page" VERBATIM)
add_custom_target(veyra-docs ALL
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz ${CMAKE_BINARY_DIR}/packaging/veyra.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${doc_dir})
install(FILES ${CMAKE_BINARY_DIR}/packaging/veyra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# What lintian reports and this package means to be, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME veyra)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veyra)
set(CPACK_PACKAGE_VENDOR "Veyra")
set(CPACK_PACKAGE_CONTACT "${VEYRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEYRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Full-screen application launcher")
# The lines after the summary; CPack indents them and marks the empty one.
set(CPACK_PACKAGE_DESCRIPTION [=[
Veyra shows the installed applications as pages of large icons on a grid that
covers one screen, opened from a key, the panel or the application menu.

Type to search: names match in English and in Chinese, Chinese names also
through their pinyin and its initials. Icons can be dragged to reorder them,
onto one another to make folders, and across pages; apps can be hidden, and a
band of recent and pinned apps sits above the grid.]=])
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VEYRA_DEBIAN_REVISION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no shared library names them: the display plugins, the icon formats and the
# Chinese font the texts need.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, fonts-noto-cjk")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

set(VEYRA_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundle)
configure_file(${PROJECT_SOURCE_DIR}/packaging/Info.plist.in ${CMAKE_BINARY_DIR}/packaging/Info.plist @ONLY)
add_custom_target(bundle
    COMMAND ${CMAKE_COMMAND}
        -DBUNDLE_DIR=${VEYRA_BUNDLE_DIR}
        -DEXECUTABLE=$<TARGET_FILE:veyra>
        -DKEY_TOOL=$<TARGET_FILE:veyra-update-key>
        -DINFO_PLIST=${CMAKE_BINARY_DIR}/packaging/Info.plist
        -DICON=${PROJECT_SOURCE_DIR}/src/ui/resources/app-icon.svg
        -DVERSION=${PROJECT_VERSION}
        -DOBJCOPY=${CMAKE_OBJCOPY}
        -DSIGNING_KEY=${VEYRA_UPDATE_SIGNING_KEY}
        -DWEBSITE=${VEYRA_UPDATE_WEBSITE}
        -DDOWNLOAD_URL=${VEYRA_UPDATE_DOWNLOAD_URL}
        -P ${PROJECT_SOURCE_DIR}/cmake/MakeBundle.cmake
    DEPENDS veyra veyra-update-key
    COMMENT "Veyra.app, its zip and its update manifest in ${VEYRA_BUNDLE_DIR}"
    VERBATIM)
