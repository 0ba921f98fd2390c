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

# qv_add_library(NAME DIR [DEPS libs...] [EXCLUDE subfolders...])
# Creates the static library NAME from every .cpp file under DIR (recursively), linked
# publicly with DEPS. The library is position independent so that shared libraries can
# take it in. A folder without sources yet gives an interface library. Subfolders named in
# EXCLUDE (relative to DIR) are left out; they build programs of their own.
function(qv_add_library NAME DIR)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${DIR}/*.cpp)
    foreach(sub IN LISTS ARG_EXCLUDE)
        set(kept)
        foreach(source IN LISTS sources)
            set(prefix "${DIR}/${sub}")
            cmake_path(IS_PREFIX prefix "${source}" NORMALIZE inside)
            if(NOT inside)
                list(APPEND kept ${source})
            endif()
        endforeach()
        set(sources ${kept})
    endforeach()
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
