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
    share/icons/hicolor/64x64/apps/${APP_ID}.png
    share/icons/hicolor/128x128/apps/${APP_ID}.png
    share/icons/hicolor/256x256/apps/${APP_ID}.png
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/man/man1/mazeko.1.gz
    share/man/man1/mazeko-cli.1.gz
    share/man/ja/man1/mazeko.1.gz
    share/man/ja/man1/mazeko-cli.1.gz
    share/doc/mazeko/copyright
    share/doc/mazeko/changelog.gz
)
foreach(file IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

file(READ "${PREFIX}/share/applications/${APP_ID}.desktop" desktop)
foreach(line "Name=Mazeko\n" "Name[ja]=マゼコ\n" "Comment[ja]=モニョ語翻訳ソフトウェア" "Icon=${APP_ID}" "Exec=mazeko\n" "Categories=Utility;"
             "StartupWMClass=mazeko\n" "Keywords=Monyo;" "Keywords[ja]=モニョ語;")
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
foreach(part "<binary>mazeko-cli</binary>" "<name>マゼコ開発チーム</name>" "<p xml:lang=\"ja\">")
    string(FIND "${metainfo}" "${part}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "metainfo lacks: ${part}")
    endif()
endforeach()

# The licence the metainfo declares is the one in the tree.
file(READ "${PREFIX}/share/doc/mazeko/copyright" copyright)
string(FIND "${copyright}" "Permission is hereby granted, free of charge" at)
if(at EQUAL -1 OR NOT metainfo MATCHES "<project_license>MIT</project_license>")
    message(FATAL_ERROR "the installed licence is not the MIT licence the metainfo declares")
endif()
