# Test registration. Every test suite is one GoogleTest executable per library, made from
# the *Test.cpp files of its folder, and each test case becomes a CTest test with the
# suite's label and the common test environment.

# The environment every test runs under; later parts of the build append to it
# (set_property(GLOBAL APPEND PROPERTY QV_TEST_ENVIRONMENT "NAME=value")).
set_property(GLOBAL PROPERTY QV_TEST_ENVIRONMENT
    "TZ=America/New_York"
    "QV_TERM_ON_INTERNAL_ERROR=NO")

# qv_add_test_suite(NAME LABEL <label> DIR <dir> LIBS <libs...>)
function(qv_add_test_suite NAME)
    cmake_parse_arguments(ARG "" "LABEL;DIR" "LIBS" ${ARGN})
    find_package(GTest REQUIRED)
    include(GoogleTest)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    add_executable(${NAME} ${sources})
    target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} qv_test_support GTest::gmock
                          GTest::gtest_main)
    # The executable is run to list its tests. A program that links the OID dictionary loads it
    # while it starts and ends at once without QVBASE, so the listing runs under the test
    # environment too: CTest reads these two files before and after the listing.
    get_property(env GLOBAL PROPERTY QV_TEST_ENVIRONMENT)
    set(set_file ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_discovery_environment.cmake)
    set(restore_file ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_discovery_restore.cmake)
    set(set_text "")
    set(restore_text "")
    foreach(entry IN LISTS env)
        string(FIND "${entry}" "=" equals)
        string(SUBSTRING "${entry}" 0 ${equals} var)
        math(EXPR value_start "${equals} + 1")
        string(SUBSTRING "${entry}" ${value_start} -1 value)
        string(APPEND set_text
            "if(DEFINED ENV{${var}})\n"
            "    set(_qv_saved_${var} \"\$ENV{${var}}\")\n"
            "    set(_qv_had_${var} TRUE)\n"
            "else()\n"
            "    set(_qv_had_${var} FALSE)\n"
            "endif()\n"
            "set(ENV{${var}} [==[${value}]==])\n")
        string(APPEND restore_text
            "if(_qv_had_${var})\n"
            "    set(ENV{${var}} \"\${_qv_saved_${var}}\")\n"
            "else()\n"
            "    unset(ENV{${var}})\n"
            "endif()\n")
    endforeach()
    file(WRITE ${set_file} "${set_text}")
    file(WRITE ${restore_file} "${restore_text}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${set_file})
    gtest_discover_tests(${NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${NAME}_TESTS
        PROPERTIES LABELS ${ARG_LABEL})
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${restore_file})
    # The environment is set by a file of our own that CTest reads after the discovered
    # tests: handed through the discovery's PROPERTIES, the list of variables would be split
    # into separate arguments and only the first variable would reach the tests.
    set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_environment.cmake)
    file(WRITE ${env_file}
        "if(${NAME}_TESTS)\n"
        "    set_tests_properties(\${${NAME}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# qv_add_fuzz_replay(NAME SOURCES <files...> LIBS <libs...> CORPUS <dir>)
# Links a fuzz target's function with a small main that feeds it every file of its seed corpus
# and registers that as a CTest test (label fuzz), so that every build runs the corpus.
function(qv_add_fuzz_replay NAME)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${NAME} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzCorpusReplay.cpp)
    target_link_libraries(${NAME} PRIVATE ${ARG_LIBS})
    add_test(NAME fuzz.${NAME} COMMAND ${NAME} ${ARG_CORPUS})
    set_tests_properties(fuzz.${NAME} PROPERTIES LABELS fuzz)
endfunction()
