# Builds each probe (target=header) and passes only when every one fails for the one
# reason that its header is not on the include path.
foreach(probe IN LISTS PROBES)
    string(REPLACE "=" ";" parts "${probe}")
    list(GET parts 0 target)
    list(GET parts 1 header)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REPLACE "." "\\." pattern "${header}")
    if(status EQUAL 0 OR NOT output MATCHES "${pattern}: No such file or directory")
        message(FATAL_ERROR "${target}: ${header} is reachable where it must not be\n${output}")
    endif()
    message(STATUS "${target}: ${header} not reachable")
endforeach()
