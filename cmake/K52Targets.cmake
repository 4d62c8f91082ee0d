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
    # Only GCC makes them; clang (the fuzz build) neither does nor knows the flag.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    k52_project_target(${name})
endfunction()

# Test code compiles for speed: little optimisation and line tables only (enough
# for a backtrace). The libraries under test keep the build's own flags.
# Position-independent code as Qt asks of its users, in every test program, so
# that all of them can share one precompiled header image.
function(k52_test_code target)
    target_compile_options(${target} PRIVATE -Og -g1 -fPIC)
endfunction()

# The standard headers every precompiled header image holds.
set(K52_STD_HEADERS <functional> <map> <memory> <string> <vector>)
# Qt's most used headers: parsing them costs a file that includes them some
# seconds, more than compiling the file's own code.
set(K52_QT_CORE_HEADERS <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray>
    <QtCore/QFile> <QtCore/QDir> <QtCore/QFileInfo> <QtCore/QTimer> <QtCore/QDateTime> <QtCore/QVariant>)
set(K52_QT_WIDGETS_HEADERS ${K52_QT_CORE_HEADERS} <QtGui/QPainter> <QtGui/QImage> <QtGui/QMouseEvent>
    <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
    <QtWidgets/QPushButton> <QtWidgets/QCheckBox> <QtWidgets/QRadioButton> <QtWidgets/QComboBox>
    <QtWidgets/QBoxLayout> <QtWidgets/QGridLayout> <QtWidgets/QGroupBox> <QtWidgets/QMdiArea>
    <QtWidgets/QMdiSubWindow> <QtWidgets/QMainWindow> <QtWidgets/QMessageBox> <QtWidgets/QHeaderView>)

# A target whose precompiled test headers test programs reuse: `name` links
# `qt` (empty: no Qt) and precompiles `headers` with the test frameworks. Its
# flags are those of a test program, so that the compiler accepts the image
# everywhere.
function(k52_test_header_donor name qt)
    if(TARGET ${name})
        return()
    endif()
    add_executable(${name} ${PROJECT_SOURCE_DIR}/cmake/TestHeaders.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${qt})
    k52_project_target(${name})
    k52_test_code(${name})
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${K52_STD_HEADERS} ${ARGN})
endfunction()

# Links a test or bench program with mold where it is installed. Such a program
# needs no packed relocations, which mold writes without the C library's
# version mark, so that the program would not load.
function(k52_link_fast target)
    if(NOT K52_LINKER_MOLD)
        return()
    endif()
    get_target_property(options ${target} LINK_OPTIONS)
    if(options)
        list(REMOVE_ITEM options "LINKER:-z,pack-relative-relocs")
        set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
    endif()
    target_link_options(${target} PRIVATE -fuse-ld=mold)
endfunction()

# The dynamic loader looks every symbol a program and its libraries name up
# in the libraries in the order the program names them, and most of the
# names a window program binds at start (its classes' virtual functions and
# type information, and what every library calls in the standard library)
# are in the C++ standard library and Qt's: naming those first, ahead of
# the rarely named libraries the link order would put there, spares each
# lookup the others' tables (a tenth of what the loader does before main).
# `libraries` are Qt targets the program links anyway. Left out when a
# sanitizer's runtime, which must come first, is linked.
function(k52_look_up_first target)
    if(K52_SANITIZE OR K52_SANITIZE_THREAD OR K52_FUZZ)
        return()
    endif()
    set(files)
    foreach(library IN LISTS ARGN)
        list(APPEND files "$<TARGET_LINKER_FILE:${library}>")
    endforeach()
    # Link options come before the program's objects on the command line,
    # where no reference to these libraries is known yet: they are named
    # there whether needed or not (they are, by the program's own links).
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" -lstdc++ ${files} "LINKER:--pop-state")
endfunction()

# Definitions that hold a path of this checkout or of its build (test data, a
# module or program to run) go on the files that use them, not on the target:
# a path in a file's command line keeps the compiler cache from reusing its
# object in a clone elsewhere, so only these few files compile again there.
# Usage: k52_path_definitions(target FILES a.cpp b.cpp DEFINITIONS NAME="path" ...)
function(k52_path_definitions target)
    cmake_parse_arguments(ARG "" "" "FILES;DEFINITIONS" ${ARGN})
    set_property(SOURCE ${ARG_FILES} TARGET_DIRECTORY ${target}
        APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
endfunction()

# pkg-config gives some folders as "-isystem <folder>". CMake's module files
# them among the target's include folders on a first configuration and among
# its compile options on the next ones, which moves them on the command line:
# objects compiled in a tree configured again then miss the compiler cache in
# a fresh clone. They go among the include folders every time.
function(k52_settle_pkg_config_target target)
    get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
    if(NOT options)
        return()
    endif()
    get_target_property(folders ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(NOT folders)
        set(folders)
    endif()
    set(kept)
    set(folder_follows FALSE)
    foreach(option IN LISTS options)
        if(folder_follows)
            list(APPEND folders ${option})
            set(folder_follows FALSE)
        elseif(option STREQUAL "-isystem")
            set(folder_follows TRUE)
        else()
            list(APPEND kept ${option})
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES
        INTERFACE_COMPILE_OPTIONS "${kept}" INTERFACE_INCLUDE_DIRECTORIES "${folders}")
endfunction()

# The user folders every test program runs in, compiled once for all of them:
# an object library, so that its start-up code is linked into each program
# even though no test names a symbol of it.
function(k52_test_user_folders)
    if(TARGET k52_test_user_folders)
        return()
    endif()
    add_library(k52_test_user_folders OBJECT ${PROJECT_SOURCE_DIR}/platform/tests/support/TestUserFolders.cpp)
    target_link_libraries(k52_test_user_folders PRIVATE GTest::gtest)
    k52_project_target(k52_test_user_folders)
    k52_test_code(k52_test_user_folders)
endfunction()

# Fixtures and doubles that several test or bench programs share, compiled once
# for all of them with the test programs' flags and header images. An object
# library, so that each program links every object as if it were one of its
# own files (some register with GoogleTest at start-up and are named by no test).
# Usage: k52_add_test_support(name SOURCES a.cpp b.cpp LIBS lib1 lib2)
function(k52_add_test_support name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
        PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests/support)
    k52_project_target(${name})
    k52_test_code(${name})
    k52_test_header_donor(k52_test_headers "")
    target_precompile_headers(${name} REUSE_FROM k52_test_headers)
    set_target_properties(${name} PROPERTIES K52_TEST_PROGRAM ON)
endfunction()

# A GoogleTest program whose cases CTest lists one by one.
# Usage: k52_add_gtest(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS label ...]
#                      [ALONE Suite.Case ...])
# The ALONE cases run with no other test beside them: they hold something all
# tests share (a fixed port of the machine).
function(k52_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ALONE" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    k52_link_fast(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    # Helpers every test may use (a full disk for one scope).
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform/tests/support)
    # User folders of its own for every test program.
    k52_test_user_folders()
    target_link_libraries(${name} PRIVATE k52_test_user_folders)
    k52_project_target(${name})
    k52_test_code(${name})
    # Every test file starts with the same heavy framework headers: parse them
    # once for the whole build (one header image of ~100 MB, not one per
    # program). A program that uses Qt takes an image with Qt's headers once
    # every target exists (k52_precompile_qt_headers).
    k52_test_header_donor(k52_test_headers "")
    target_precompile_headers(${name} REUSE_FROM k52_test_headers)
    set_target_properties(${name} PROPERTIES K52_TEST_PROGRAM ON)
    set(labels)
    if(ARG_LABELS)
        set(labels LABELS "${ARG_LABELS}")
    endif()
    # Listing the cases runs the program: give a sanitized build on a busy
    # 2-core machine time for it.
    set(others)
    if(ARG_ALONE)
        list(JOIN ARG_ALONE ":" alone)
        set(others TEST_FILTER "-${alone}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${K52_PROGRAM_DIR}
        ${others}
        PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            ENVIRONMENT_MODIFICATION "K52_PROGRAM_DIR=set:${K52_PROGRAM_DIR}"
            ${labels})
    if(ARG_ALONE)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            WORKING_DIRECTORY ${K52_PROGRAM_DIR}
            TEST_FILTER "${alone}"
            PROPERTIES
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                ENVIRONMENT_MODIFICATION "K52_PROGRAM_DIR=set:${K52_PROGRAM_DIR}"
                RUN_SERIAL TRUE
                ${labels})
    endif()
endfunction()

# A Google Benchmark program for speed and memory targets, run by hand (never by
# CTest). Usage: k52_add_benchmark(name SOURCES a.cpp LIBS lib1)
function(k52_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    k52_link_fast(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    k52_project_target(${name})
endfunction()

# Batches. Parsing the standard library's and Qt's headers (and, in a test, the
# precompiled header image) costs most files more than compiling their own
# code; a batch file includes up to K52_BATCH_SIZE files of one target and
# parses those headers once. The batch files include their sources by paths
# relative to themselves, so that the same batch in a fresh clone elsewhere
# has the same text and the compiler cache finds it.
# Left out: targets with K52_BATCHES set to OFF, generated files, and files
# with SKIP_UNITY_BUILD_INCLUSION (they define names of file scope that their
# siblings define too) or with definitions of their own (k52_path_definitions).
function(k52_batch_target target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batch_dir ${binary_dir}/${target}_batches)
    set(pending)
    set(content "")
    set(index 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
            continue()
        endif()
        # Source properties are looked up by full path: this runs from the top
        # folder, not from the target's.
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE absolute)
        get_source_file_property(generated ${absolute} DIRECTORY ${source_dir} GENERATED)
        get_source_file_property(alone ${absolute} DIRECTORY ${source_dir} SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(own_definitions ${absolute} DIRECTORY ${source_dir} COMPILE_DEFINITIONS)
        # A file that several targets compile stays a source of its own: the
        # mark that hides a batched file is the file's, not the target's.
        string(MD5 key "${absolute}")
        get_property(users GLOBAL PROPERTY K52_SOURCE_USERS_${key})
        list(LENGTH users user_count)
        if(generated OR alone OR own_definitions OR user_count GREATER 1)
            continue()
        endif()
        list(APPEND pending ${absolute})
        file(RELATIVE_PATH relative ${batch_dir} ${absolute})
        string(APPEND content "#include \"${relative}\"\n")
        list(LENGTH pending count)
        if(count EQUAL K52_BATCH_SIZE)
            k52_write_batch(${target} ${batch_dir} ${index} "${content}" "${pending}" ${source_dir})
            math(EXPR index "${index} + 1")
            set(pending)
            set(content)
        endif()
    endforeach()
    list(LENGTH pending count)
    if(count GREATER 1)
        k52_write_batch(${target} ${batch_dir} ${index} "${content}" "${pending}" ${source_dir})
    endif()
endfunction()

function(k52_write_batch target batch_dir index content sources source_dir)
    # Written only when its text changes, so that a new configuration
    # rebuilds nothing.
    file(CONFIGURE OUTPUT ${batch_dir}/batch_${index}.cpp CONTENT "${content}")
    set_source_files_properties(${sources} DIRECTORY ${source_dir} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batch_dir}/batch_${index}.cpp)
endfunction()

function(k52_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        k52_collect_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether `target` uses `library`'s headers: it links it, or a library whose
# interface carries it.
function(k52_links target library out)
    get_target_property(linked ${target} LINK_LIBRARIES)
    k52_interfaces_carry("${linked}" ${library} result)
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Whether one of `libraries`, or a library of their interfaces, is `library`.
function(k52_interfaces_carry libraries library out)
    set(result FALSE)
    foreach(each IN LISTS libraries)
        # A static library's private libraries are linked, their headers not used.
        if(each MATCHES "^\\$<LINK_ONLY:" OR NOT each)
            continue()
        endif()
        if(each STREQUAL library)
            set(result TRUE)
            break()
        endif()
        if(NOT TARGET ${each})
            continue()
        endif()
        get_property(known GLOBAL PROPERTY K52_CARRIES_${each}_${library} SET)
        if(NOT known)
            get_target_property(interface ${each} INTERFACE_LINK_LIBRARIES)
            k52_interfaces_carry("${interface}" ${library} carried)
            set_property(GLOBAL PROPERTY K52_CARRIES_${each}_${library} ${carried})
        endif()
        get_property(carried GLOBAL PROPERTY K52_CARRIES_${each}_${library})
        if(carried)
            set(result TRUE)
            break()
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Qt's headers, parsed once per program or library instead of once per file:
# a test program reuses the image of the test programs that link as much of
# Qt; a library or program of the product builds its own, with its own flags.
function(k52_precompile_qt_headers target)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        return()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(test ${target} K52_TEST_PROGRAM)
    if(own AND NOT test)
        return()
    endif()
    k52_links(${target} Qt6::Widgets widgets)
    k52_links(${target} Qt6::Core core)
    if(test)
        if(widgets)
            k52_test_header_donor(k52_qt_widgets_test_headers Qt6::Widgets ${K52_QT_WIDGETS_HEADERS})
            set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM k52_qt_widgets_test_headers)
        elseif(core)
            k52_test_header_donor(k52_qt_core_test_headers Qt6::Core ${K52_QT_CORE_HEADERS})
            set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM k52_qt_core_test_headers)
        endif()
        return()
    endif()
    # Making an image of its own costs a library about what parsing the
    # headers costs five files: it pays from about eight (Qt's widgets) or
    # ten (Qt's core, lighter to parse).
    k52_compile_units(${target} units)
    if(widgets AND units GREATER_EQUAL 8)
        target_precompile_headers(${target} PRIVATE ${K52_QT_WIDGETS_HEADERS})
    elseif(core AND NOT widgets AND units GREATER_EQUAL 10)
        target_precompile_headers(${target} PRIVATE ${K52_QT_CORE_HEADERS})
    endif()
endfunction()

# How many files the compiler runs on for `target`: its batches, the files
# left out of them, and the moc's one.
function(k52_compile_units target out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(units 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.(cpp|cc)$" OR source MATCHES "^\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE absolute)
        get_source_file_property(included ${absolute} DIRECTORY ${source_dir} HEADER_FILE_ONLY)
        if(NOT included)
            math(EXPR units "${units} + 1")
        endif()
    endforeach()
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
        math(EXPR units "${units} + 1")
    endif()
    set(${out} ${units} PARENT_SCOPE)
endfunction()

# Called once every target exists.
function(k52_batch_all_targets)
    k52_collect_targets(${PROJECT_SOURCE_DIR} targets)

    foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<")
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE absolute)
                string(MD5 key "${absolute}")
                set_property(GLOBAL APPEND PROPERTY K52_SOURCE_USERS_${key} ${target})
            endif()
        endforeach()
    endforeach()
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(batches ${target} K52_BATCHES)
        if(type MATCHES "^(STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
           AND NOT batches STREQUAL "OFF")
            k52_batch_target(${target})
        endif()
    endforeach()
    # Once batched, a target's files are known as the compiler will see them.
    foreach(target IN LISTS targets)
        k52_precompile_qt_headers(${target})
    endforeach()
endfunction()
