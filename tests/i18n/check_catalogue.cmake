# Runs lupdate over the sources into a copy of the catalogue and fails when it would mark
# a translation vanished (its text no longer found in the sources) or find a text with
# no translation.
#   cmake -DLUPDATE=... -DSOURCES=<folder> -DCATALOGUE=<.ts> -DWORK=<folder> -P check_catalogue.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${CATALOGUE} NAME)
set(copy ${WORK}/${name})
file(COPY_FILE ${CATALOGUE} ${copy})
execute_process(COMMAND ${LUPDATE} -locations none -no-ui-lines ${SOURCES} -ts ${copy}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status}):\n${output}")
endif()
message(STATUS "${output}")

file(READ ${copy} catalogue)
# Split into messages as a CMake list, whose separator a text may hold: kept aside meanwhile.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" catalogue "${catalogue}")
string(REPLACE "</message>" "</message>;" catalogue "${catalogue}")
set(problems "")
foreach(message IN LISTS catalogue)
    if(NOT message MATCHES "<message")
        continue()
    endif()
    string(REGEX MATCH "<source>([^<]*)</source>" ignored "${message}")
    string(REPLACE "${semicolon}" ";" source "${CMAKE_MATCH_1}")
    if(message MATCHES "type=\"(vanished|obsolete)\"")
        string(APPEND problems "  used nowhere any more (or hidden from lupdate): ${source}\n")
    elseif(message MATCHES "type=\"unfinished\"")
        string(APPEND problems "  no translation: ${source}\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "${CATALOGUE} is out of step with the sources:\n${problems}"
                        "Run: cmake --build build --target update_translations, then translate.")
endif()
