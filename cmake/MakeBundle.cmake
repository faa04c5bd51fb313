# Run by the `bundle` target (cmake -P): lays out Veyra.app afresh, zips it and writes the manifest.
set(app ${BUNDLE_DIR}/Veyra.app)
set(zip_name Veyra-${VERSION}.zip)
file(REMOVE_RECURSE ${app} ${BUNDLE_DIR}/${zip_name} ${BUNDLE_DIR}/latest.json)
file(MAKE_DIRECTORY ${app}/Contents/MacOS ${app}/Contents/Resources)
file(COPY_FILE ${INFO_PLIST} ${app}/Contents/Info.plist)
file(COPY_FILE ${ICON} ${app}/Contents/Resources/veyra.svg)
file(COPY ${EXECUTABLE} DESTINATION ${app}/Contents/MacOS
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Shipped stripped; the symbols stay in the build folder.
include(${CMAKE_CURRENT_LIST_DIR}/StripProgram.cmake)
get_filename_component(program ${EXECUTABLE} NAME)
veyra_strip_program(${app}/Contents/MacOS/${program} ${BUNDLE_DIR}/${program}-${VERSION}.debug ${OBJCOPY})

execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip_name} --format=zip Veyra.app
    WORKING_DIRECTORY ${BUNDLE_DIR} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
    message(FATAL_ERROR "could not zip ${app}")
endif()

if(DOWNLOAD_URL)
    set(url ${DOWNLOAD_URL})
elseif(WEBSITE)
    string(REGEX REPLACE "/+$" "" site "${WEBSITE}")
    set(url ${site}/downloads/${zip_name})
else()
    set(url ${zip_name})
endif()

set(signature_member "")
if(SIGNING_KEY)
    # The release signature binds the version announced to the zip's digest.
    execute_process(COMMAND ${KEY_TOOL} sign ${SIGNING_KEY} ${BUNDLE_DIR}/${zip_name} ${VERSION}
        OUTPUT_VARIABLE signature OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE signed)
    if(NOT signed EQUAL 0)
        message(FATAL_ERROR "could not sign ${zip_name} with ${SIGNING_KEY}")
    endif()
    set(signature_member ",\n  \"releaseSignature\": \"${signature}\"")
else()
    message(WARNING "VEYRA_UPDATE_SIGNING_KEY is not set: the manifest has no signature, and no Veyra installs this zip")
endif()
file(WRITE ${BUNDLE_DIR}/latest.json
    "{\n  \"version\": \"${VERSION}\",\n  \"url\": \"${url}\"${signature_member}\n}\n")
message(STATUS "Bundle: ${app}, ${BUNDLE_DIR}/${zip_name}, ${BUNDLE_DIR}/latest.json")
