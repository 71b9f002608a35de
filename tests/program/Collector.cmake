# The statistics collector run as a process: its answers, kill -9 under load, database faults, and PostgreSQL for
# real in a throw-away cluster.
find_program(TRW_PYTHON NAMES python3 REQUIRED)
set(TRW_COLLECTOR_TEST ${CMAKE_CURRENT_SOURCE_DIR}/program/collector.py)
foreach(mode answers kill faults)
    add_test(NAME program.collector-${mode}
        COMMAND ${TRW_PYTHON} ${TRW_COLLECTOR_TEST} $<TARGET_FILE:tarrowick-stats> ${mode})
endforeach()
add_test(NAME program.collector-postgresql
    COMMAND ${TRW_PYTHON} ${TRW_COLLECTOR_TEST} $<TARGET_FILE:tarrowick-stats> postgresql
        --tests-exe $<TARGET_FILE:trw_tests>)
set_tests_properties(program.collector-answers program.collector-kill program.collector-faults
    program.collector-postgresql PROPERTIES LABELS program TIMEOUT 300)
add_dependencies(trw_tests tarrowick-stats)
