# Installs the build into PREFIX and checks that the program, its menu entry and its icon land where
# the desktop looks for them, all under the one id APP_ID. Run by CTest.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(entry ${PREFIX}/share/applications/${APP_ID}.desktop)
foreach(path ${PREFIX}/bin/tavrik ${entry} ${PREFIX}/share/icons/hicolor/scalable/apps/${APP_ID}.svg)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

file(STRINGS ${entry} lines)
foreach(expected "Icon=${APP_ID}" "Exec=tavrik %F" "Type=Application")
    if(NOT expected IN_LIST lines)
        message(FATAL_ERROR "${entry} lacks '${expected}'")
    endif()
endforeach()

if(VALIDATE)
    execute_process(COMMAND ${VALIDATE} ${entry} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "desktop-file-validate: ${out}")
    endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
