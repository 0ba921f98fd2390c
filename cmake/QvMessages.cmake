# Message libraries. Each language's message texts become the shared library
# qvservice_<locale> (file libqvservice_<locale>.so), which exports its texts as one table
# sorted by id (src/platform/rc/MessageTable.h). The build makes it in three steps:
#   data/messages/qvservice_<locale>.txt --msgtablegen--> qvservice_<locale>.rc
#                                        --qvrc--------> qvservice_<locale>.cpp --> .so
#
# Every message library is placed in QV_LIBRARY_OUTPUT_DIR, where the message catalogue
# finds it next to the programs' install library folder; QV_MESSAGE_LIBRARY_<locale> holds
# the full path of each one made.

set(QV_LIBRARY_OUTPUT_DIR ${CMAKE_BINARY_DIR}/lib)

# qv_add_message_library(<locale> [SOURCE <message text file>])
# Makes the target qvservice_<locale> from SOURCE, by default
# data/messages/qvservice_<locale>.txt.
function(qv_add_message_library LOCALE)
    cmake_parse_arguments(ARG "" "SOURCE" "" ${ARGN})
    if(NOT ARG_SOURCE)
        set(ARG_SOURCE ${CMAKE_SOURCE_DIR}/data/messages/qvservice_${LOCALE}.txt)
    endif()
    set(name qvservice_${LOCALE})
    set(dir ${CMAKE_BINARY_DIR}/messages)
    set(script ${dir}/${name}.rc)
    set(source ${dir}/${name}.cpp)
    file(MAKE_DIRECTORY ${dir})
    add_custom_command(OUTPUT ${script}
        COMMAND msgtablegen ${ARG_SOURCE} ${script}
        DEPENDS msgtablegen ${ARG_SOURCE}
        COMMENT "Generating the string table script of ${name}"
        VERBATIM)
    add_custom_command(OUTPUT ${source}
        COMMAND qvrc ${script} ${source}
        DEPENDS qvrc ${script}
        COMMENT "Compiling the string table of ${name}"
        VERBATIM)
    add_library(${name} SHARED ${source})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QV_LIBRARY_OUTPUT_DIR})
    set(QV_MESSAGE_LIBRARY_${LOCALE} ${QV_LIBRARY_OUTPUT_DIR}/lib${name}.so
        CACHE INTERNAL "The message library of ${LOCALE}")
endfunction()
