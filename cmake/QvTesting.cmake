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
    gtest_discover_tests(${NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${NAME}_TESTS
        PROPERTIES LABELS ${ARG_LABEL})
    # The environment is set by a file of our own that CTest reads after the discovered
    # tests: handed through the discovery's PROPERTIES, the list of variables would be split
    # into separate arguments and only the first variable would reach the tests.
    get_property(env GLOBAL PROPERTY QV_TEST_ENVIRONMENT)
    set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_environment.cmake)
    file(WRITE ${env_file}
        "if(${NAME}_TESTS)\n"
        "    set_tests_properties(\${${NAME}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()
