# Two ways to install Veyra.
#
# The package: `cmake --install` (honouring CMAKE_INSTALL_PREFIX) puts the program in bin/, its desktop
# entry, its hicolor icons (the SVG and PNG sizes rendered from it) and its AppStream metainfo under
# share/; `cpack` (the `package` target) makes a Debian package of the same, its dependencies read off
# the shared libraries.
#
# The bundle: the `bundle` target makes Veyra.app (Info.plist, Contents/MacOS/veyra, Contents/Resources),
# a zip of it and the update manifest announcing the zip; given VEYRA_UPDATE_SIGNING_KEY (a key file made
# by `veyra-update-key generate`) the manifest carries the zip's signature.
include(GNUInstallDirs)

set(VEYRA_APP_ID local.qol.vorela)
set(VEYRA_UPDATE_SIGNING_KEY "" CACHE FILEPATH
    "Secret key file (from veyra-update-key generate) that `make bundle` signs the zip with; empty: unsigned")
set(VEYRA_UPDATE_DOWNLOAD_URL "" CACHE STRING
    "Address the manifest gives for the zip; empty: <website>/downloads/<zip name>")

install(TARGETS veyra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veyra)
set(CPACK_PACKAGE_VENDOR "Veyra")
set(CPACK_PACKAGE_CONTACT "Veyra developers <veyra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Full-screen application launcher")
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
        -DSIGNING_KEY=${VEYRA_UPDATE_SIGNING_KEY}
        -DWEBSITE=${VEYRA_UPDATE_WEBSITE}
        -DDOWNLOAD_URL=${VEYRA_UPDATE_DOWNLOAD_URL}
        -P ${PROJECT_SOURCE_DIR}/cmake/MakeBundle.cmake
    DEPENDS veyra veyra-update-key
    COMMENT "Veyra.app, its zip and its update manifest in ${VEYRA_BUNDLE_DIR}"
    VERBATIM)
