# The version name and the build number of this build, both read from version.json, the one place a
# release sets them: the update check compares the build number with the server's record, the release
# notes and the version label show the name, and the release's record announces the same two.
set(TAVRIK_VERSION_FILE ${CMAKE_CURRENT_LIST_DIR}/../version.json)
cmake_path(NORMAL_PATH TAVRIK_VERSION_FILE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAVRIK_VERSION_FILE})
file(READ ${TAVRIK_VERSION_FILE} _tavrik_version_json)
string(JSON TAVRIK_VERSION ERROR_VARIABLE _tavrik_version_error GET "${_tavrik_version_json}" version)
string(JSON TAVRIK_BUILD_NUMBER ERROR_VARIABLE _tavrik_build_error GET "${_tavrik_version_json}" build)
if(_tavrik_version_error OR NOT TAVRIK_VERSION MATCHES "^[0-9]+(\\.[0-9]+)(\\.[0-9]+)?(\\.[0-9]+)?$")
    message(FATAL_ERROR "${TAVRIK_VERSION_FILE}: \"version\" must be a version name such as \"1.2.0\"")
endif()
if(_tavrik_build_error OR NOT TAVRIK_BUILD_NUMBER MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "${TAVRIK_VERSION_FILE}: \"build\" must be a whole number above 0")
endif()
# Once a setting of its own: a build number given apart from its version name is not taken.
if(DEFINED CACHE{TAVRIK_BUILD_NUMBER})
    if(NOT "$CACHE{TAVRIK_BUILD_NUMBER}" STREQUAL TAVRIK_BUILD_NUMBER)
        message(WARNING "TAVRIK_BUILD_NUMBER=$CACHE{TAVRIK_BUILD_NUMBER} is not taken: the build number and "
                        "the version name are set together in ${TAVRIK_VERSION_FILE}")
    endif()
    unset(TAVRIK_BUILD_NUMBER CACHE)
endif()
