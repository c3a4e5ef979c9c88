# Installs into a scratch prefix and checks that every file lands where the desktop looks.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
    bin/mazeko
    bin/mazeko-cli
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/16x16/apps/${APP_ID}.png
    share/icons/hicolor/24x24/apps/${APP_ID}.png
    share/icons/hicolor/32x32/apps/${APP_ID}.png
    share/icons/hicolor/48x48/apps/${APP_ID}.png
    share/icons/hicolor/256x256/apps/${APP_ID}.png
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
)
foreach(file IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

file(READ "${PREFIX}/share/applications/${APP_ID}.desktop" desktop)
foreach(line "Name=マゼコ" "Comment=モニョ語翻訳ソフトウェア" "Icon=${APP_ID}" "Exec=mazeko\n" "Categories=Utility;")
    string(FIND "${desktop}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "desktop file lacks: ${line}")
    endif()
endforeach()

file(READ "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
string(FIND "${metainfo}" "<release version=\"1.0.0\" date=\"2012-05-27\"/>" at)
if(at EQUAL -1)
    message(FATAL_ERROR "metainfo lacks the 1.0.0 release")
endif()
