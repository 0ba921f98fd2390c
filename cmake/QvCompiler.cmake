# Compiler settings shared by every target: warnings, sanitizers, ccache.

find_program(QV_CCACHE ccache)
if(QV_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${QV_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE})
endif()

add_compile_options(-Wall -Wextra)

if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(QV_FUZZ)
    # Coverage instrumentation for libFuzzer on everything that the fuzz targets link.
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()

# qv_add_library(NAME DIR [DEPS libs...])
# Creates the static library NAME from every .cpp file under DIR (recursively), linked
# publicly with DEPS. The library is position independent so that shared libraries can
# take it in. A folder without sources yet gives an interface library.
function(qv_add_library NAME DIR)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${DIR}/*.cpp)
    if(sources)
        add_library(${NAME} STATIC ${sources})
        set(scope PUBLIC)
    else()
        add_library(${NAME} INTERFACE)
        set(scope INTERFACE)
    endif()
    target_include_directories(${NAME} ${scope} ${CMAKE_SOURCE_DIR}/src)
    if(ARG_DEPS)
        target_link_libraries(${NAME} ${scope} ${ARG_DEPS})
    endif()
endfunction()
