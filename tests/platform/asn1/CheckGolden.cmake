# Runs the golden-encoding script with the system's Python (which has python3-pyasn1) and
# fails when its output differs from the committed file.
execute_process(COMMAND /usr/bin/python3 ${SCRIPT} OUTPUT_FILE ${ACTUAL} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL}
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${EXPECTED} is not what ${SCRIPT} prints; regenerate it")
endif()
