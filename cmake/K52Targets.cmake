# Shared settings and helpers for the workshop's targets.

# Warnings and sanitizers for the project's own code.
function(k52_project_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(K52_SANITIZE)
        # Undefined behaviour stops the program, so that a test meeting it fails.
        # A float converted to an integer that cannot hold it is undefined too,
        # but GCC checks it only on request.
        target_compile_options(${target} PRIVATE
            -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
        endif()
    endif()
    if(K52_SANITIZE_THREAD)
        # Data races between the user-interface thread and the worker threads
        # (monitor, link, simulator steps) stop the test that meets them.
        target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=thread)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/ThreadSanitizerDefaults.cpp)
        endif()
    endif()
endfunction()

# A loadable module of the program folder: keeps its original name with ".so",
# no "lib" prefix, and exports only what it marks as exported.
function(k52_add_module name)
    add_library(${name} MODULE ${ARGN})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        SUFFIX ".so"
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    # A module's static state must go with dlclose: GNU "unique" symbols would
    # keep it loaded, and a reload would find the state of the previous load.
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
    k52_project_target(${name})
endfunction()

# Test code compiles for speed: little optimisation and line tables only (enough
# for a backtrace). The libraries under test keep the build's own flags.
# Position-independent code as Qt asks of its users, in every test program, so
# that all of them can share one precompiled header image.
function(k52_test_code target)
    target_compile_options(${target} PRIVATE -Og -g1 -fPIC)
endfunction()

# The target whose precompiled test headers every test program reuses. Its flags
# are those of a test program, so that the compiler accepts the image everywhere.
function(k52_test_header_donor)
    if(TARGET k52_test_headers)
        return()
    endif()
    add_executable(k52_test_headers ${PROJECT_SOURCE_DIR}/cmake/TestHeaders.cpp)
    target_link_libraries(k52_test_headers PRIVATE GTest::gtest GTest::gmock)
    k52_project_target(k52_test_headers)
    k52_test_code(k52_test_headers)
    target_precompile_headers(k52_test_headers PRIVATE
        <gtest/gtest.h> <gmock/gmock.h> <functional> <map> <memory> <string> <vector>)
endfunction()

# A GoogleTest program whose cases CTest lists one by one.
# Usage: k52_add_gtest(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS label ...])
function(k52_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    # Helpers every test may use (a full disk for one scope).
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests/support)
    k52_project_target(${name})
    k52_test_code(${name})
    # Every test file starts with the same heavy framework headers: parse them
    # once for the whole build (one header image of ~100 MB, not one per program).
    k52_test_header_donor()
    target_precompile_headers(${name} REUSE_FROM k52_test_headers)
    set(labels)
    if(ARG_LABELS)
        set(labels LABELS "${ARG_LABELS}")
    endif()
    # Listing the cases runs the program: give a sanitized build on a busy
    # 2-core machine time for it.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${K52_PROGRAM_DIR}
        PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            ENVIRONMENT_MODIFICATION "K52_PROGRAM_DIR=set:${K52_PROGRAM_DIR}"
            ${labels})
endfunction()

# A Google Benchmark program for speed and memory targets, run by hand (never by
# CTest). Usage: k52_add_benchmark(name SOURCES a.cpp LIBS lib1)
function(k52_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    k52_project_target(${name})
endfunction()
