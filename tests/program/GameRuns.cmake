# The game binary run the way a player or CI would: the scripted check run and the two self-checks, headless,
# with a throwaway settings file and a stats server on 127.0.0.1.
find_program(TRW_PYTHON NAMES python3 REQUIRED)
set(TRW_RUN_GAME ${CMAKE_CURRENT_SOURCE_DIR}/program/run_game.py)
# The check run's records go to the real collector, which must store exactly the seven the game logs.
add_test(NAME program.check-run COMMAND ${TRW_PYTHON} ${TRW_RUN_GAME} $<TARGET_FILE:tarrowick> checkrun
    --collector $<TARGET_FILE:tarrowick-stats>)
add_test(NAME program.selftest-run COMMAND ${TRW_PYTHON} ${TRW_RUN_GAME} $<TARGET_FILE:tarrowick> selftest run 13)
add_test(NAME program.selftest-input COMMAND ${TRW_PYTHON} ${TRW_RUN_GAME} $<TARGET_FILE:tarrowick> selftest input 4)
set_tests_properties(program.check-run program.selftest-run program.selftest-input PROPERTIES
    LABELS program RESOURCE_LOCK game-output TIMEOUT 1800)
# The check run is by far the longest test (three minutes on two cores): a parallel ctest starts it first, so the
# short tests fill the other jobs beside it instead of the run starting last and ending alone. COST is ctest's
# guess of a test's length until it has timed one (a fresh build folder has no times of its own).
set_tests_properties(program.check-run PROPERTIES COST 1000)
set_tests_properties(program.selftest-run PROPERTIES COST 100)

# Bad command lines are refused at once with the usage text and status 2.
add_test(NAME program.command-line COMMAND ${TRW_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/program/command_line.py
    $<TARGET_FILE:tarrowick>)
set_tests_properties(program.command-line PROPERTIES LABELS program TIMEOUT 300)

# Damaged and crafted files in place of the assets: refused by name, and the game still runs.
add_test(NAME program.refused-assets COMMAND ${TRW_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/program/refused_assets.py
    $<TARGET_FILE:tarrowick>)
set_tests_properties(program.refused-assets PROPERTIES LABELS program TIMEOUT 300)
