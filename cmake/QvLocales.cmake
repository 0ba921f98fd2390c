# Locales that the tests select, compiled from the system's locale sources into the build
# tree so that no test depends on what the machine has installed. Tests find them through
# LOCPATH (set in the test environment); the C library still finds its own locales such as
# C.UTF-8 beside them.
#
# ja_JP.SJIS is a double-byte code set (Shift-JIS): lead bytes, characters of two bytes and
# half-width katakana of one byte. The UTF-8 locales carry the date and time formats of their
# languages.

find_program(QV_LOCALEDEF localedef REQUIRED)
set(QV_TEST_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
set(QV_SJIS_LOCALE ${QV_TEST_LOCALE_DIR}/ja_JP.SJIS)

add_custom_command(
    OUTPUT ${QV_SJIS_LOCALE}/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_TEST_LOCALE_DIR}
    COMMAND ${QV_LOCALEDEF} -i ja_JP -f SHIFT_JIS --no-warnings=ascii ${QV_SJIS_LOCALE}
    COMMENT "Compiling the ja_JP.SJIS test locale"
    VERBATIM)
set(qv_test_locale_outputs ${QV_SJIS_LOCALE}/LC_CTYPE)

# <language_TERRITORY>.UTF-8 for each of these.
set(QV_UTF8_TEST_LOCALES en_US en_GB de_DE es_ES fr_FR fr_CA it_IT fi_FI)
foreach(name IN LISTS QV_UTF8_TEST_LOCALES)
    set(dir ${QV_TEST_LOCALE_DIR}/${name}.UTF-8)
    add_custom_command(
        OUTPUT ${dir}/LC_TIME
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_TEST_LOCALE_DIR}
        COMMAND ${QV_LOCALEDEF} -i ${name} -f UTF-8 ${dir}
        COMMENT "Compiling the ${name}.UTF-8 test locale"
        VERBATIM)
    list(APPEND qv_test_locale_outputs ${dir}/LC_TIME)
endforeach()

add_custom_target(qv_test_locales ALL DEPENDS ${qv_test_locale_outputs})

set_property(GLOBAL APPEND PROPERTY QV_TEST_ENVIRONMENT "LOCPATH=${QV_TEST_LOCALE_DIR}")

# Locales of other number conventions, beside de_DE.UTF-8 above (1.234.567,5: a decimal comma
# and groups of three): en_IN.UTF-8 groups 12,34,567 (three, then two), de_CH.UTF-8 separates
# groups with a character of several bytes (U+2019).
set(QV_NUMERIC_LOCALE_FILES)
foreach(source en_IN de_CH)
    set(target ${QV_TEST_LOCALE_DIR}/${source}.UTF-8)
    add_custom_command(
        OUTPUT ${target}/LC_NUMERIC
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_TEST_LOCALE_DIR}
        COMMAND ${QV_LOCALEDEF} -i ${source} -f UTF-8 --no-warnings=ascii ${target}
        COMMENT "Compiling the ${source}.UTF-8 test locale"
        VERBATIM)
    list(APPEND QV_NUMERIC_LOCALE_FILES ${target}/LC_NUMERIC)
endforeach()
add_custom_target(qv_numeric_test_locales DEPENDS ${QV_NUMERIC_LOCALE_FILES})
add_dependencies(qv_test_locales qv_numeric_test_locales)
