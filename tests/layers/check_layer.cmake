# Builds each probe: a probe builds only when its library's include path finds its own
# header and not the forbidden one (the probe's #error says which). Whatever the compiler
# or its language, the build's status is the answer.
foreach(target IN LISTS PROBES)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${target} did not build\n${output}")
    endif()
    message(STATUS "${target} built")
endforeach()
