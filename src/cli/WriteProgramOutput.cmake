# cmake -DPROGRAM=... -DARGUMENT=... -DOUTPUT=... -P WriteProgramOutput.cmake
# Runs PROGRAM ARGUMENT and writes what it prints to OUTPUT (build step).
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND "${PROGRAM}" "${ARGUMENT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGUMENT} failed: ${result}")
endif()
