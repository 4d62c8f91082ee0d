# The program folder as a user gets it, and its installation.
#
# `k52_program` builds what the program loads at run time and nothing else (no
# test program): the program, the back-end modules, the simulator builds, the
# language modules, the plug-in libraries, the shared libraries they link, the
# catalogues, pictures, help pages and the display font. `./run` builds it.
#
# `cmake --install` puts that folder under <prefix>/lib/k52-workshop, the
# launcher "ostrane" in <prefix>/bin, and the desktop entry, the icons and the
# project file type under <prefix>/share. Nothing it installs is writable by
# group or others, whatever the umask of the one who installs.

include(${CMAKE_SOURCE_DIR}/cmake/K52ModuleFiles.cmake)

set(K52_INSTALL_PROGRAM_DIR lib/k52-workshop CACHE STRING
    "Where the program folder goes, relative to the install prefix")
set(K52_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/Source/ihm/app/desktop)

# The numbered builds of one module (simulator panel languages, language
# modules): <prefix>0, <prefix>1, ... as long as they exist.
function(k52_numbered_targets prefix out)
    set(found)
    set(number 0)
    while(TARGET ${prefix}${number})
        list(APPEND found ${prefix}${number})
        math(EXPR number "${number} + 1")
    endwhile()
    if(NOT found)
        message(FATAL_ERROR "The program folder needs ${prefix}0 and there is no such target")
    endif()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The project's shared libraries that the given targets link, directly or
# through static libraries: they must sit in the program folder beside them.
function(k52_linked_shared_libraries out)
    set(found)
    set(seen ${ARGN})
    set(pending ${ARGN})
    while(pending)
        list(POP_FRONT pending current)
        get_target_property(links ${current} LINK_LIBRARIES)
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        foreach(item IN LISTS links interface)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
            if(NOT TARGET "${item}")
                continue()
            endif()
            get_target_property(aliased ${item} ALIASED_TARGET)
            if(aliased)
                set(item ${aliased})
            endif()
            get_target_property(imported ${item} IMPORTED)
            if(imported OR item IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${item})
            list(APPEND pending ${item})
            get_target_property(type ${item} TYPE)
            if(type STREQUAL "SHARED_LIBRARY")
                list(APPEND found ${item})
            endif()
        endforeach()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# A target's folder inside the program folder ("" for the folder itself;
# "K7DC1A/<name>" for a plug-in library, which lives beside its texts).
function(k52_program_subfolder target out)
    get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
    set(subfolder "")
    if(folder AND NOT folder STREQUAL K52_PROGRAM_DIR)
        file(RELATIVE_PATH subfolder ${K52_PROGRAM_DIR} ${folder})
    endif()
    set(${out} "${subfolder}" PARENT_SCOPE)
endfunction()

# What the program loads at run time. The back-end modules are the file names
# the library holder opens (K52dcUtil/include/ModuleFiles.h, one target each).
set(k52_program_targets Ostrane)
get_cmake_property(k52_variables VARIABLES)
foreach(variable IN LISTS k52_variables)
    if(variable MATCHES "^K52_MODULE_" AND NOT variable MATCHES "_(SIMU_PREFIX|SUFFIX)$")
        list(APPEND k52_program_targets ${${variable}})
    endif()
endforeach()
k52_numbered_targets(${K52_MODULE_SIMU_PREFIX} k52_simulator_builds)
k52_numbered_targets(Lang_ k52_language_modules)
list(APPEND k52_program_targets ${k52_simulator_builds} ${k52_language_modules})
# Every module of the plug-ins' folder is a plug-in library the program loads.
get_property(k52_plugin_folder_targets DIRECTORY ${CMAKE_SOURCE_DIR}/plugins PROPERTY BUILDSYSTEM_TARGETS)
foreach(target IN LISTS k52_plugin_folder_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "MODULE_LIBRARY")
        list(APPEND k52_program_targets ${target})
    endif()
endforeach()
k52_linked_shared_libraries(k52_shared_libraries ${k52_program_targets})
list(APPEND k52_program_targets ${k52_shared_libraries})
list(REMOVE_DUPLICATES k52_program_targets)
foreach(target IN LISTS k52_program_targets)
    if(NOT TARGET ${target})
        message(FATAL_ERROR "The program folder needs ${target} and there is no such target")
    endif()
endforeach()

# The program's files carry from the start the run path they are installed
# with ($ORIGIN, or "$ORIGIN/../.." for a plug-in library in its own folder):
# the build's program folder is the one installed, and no file gets the empty
# entries (the current folder) that CMake pads a run path with to rewrite it.
foreach(target IN LISTS k52_program_targets)
    get_target_property(path ${target} INSTALL_RPATH)
    if(NOT path)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
endforeach()

# The files the build writes into the program folder beside the targets, and
# the targets that write them (the others are copied when configuring).
set(k52_program_data_folders K7Ctlg K7Images K7Help)
set(k52_program_data_files Logo.bmp K7PCnormalFont.ttf)
set(k52_program_data_targets k52_catalogue k52_names_catalogue k52_display_font)

add_custom_target(k52_program)
add_dependencies(k52_program ${k52_program_targets} ${k52_program_data_targets})

# The program folder's contents, one path a line relative to it, for the test
# that runs a copy of the folder away from the build.
set(k52_program_entries ${k52_program_data_folders} ${k52_program_data_files})
foreach(target IN LISTS k52_program_targets)
    k52_program_subfolder(${target} subfolder)
    if(subfolder)
        list(APPEND k52_program_entries ${subfolder})
    else()
        list(APPEND k52_program_entries "$<TARGET_FILE_NAME:${target}>")
    endif()
endforeach()
list(REMOVE_DUPLICATES k52_program_entries)
list(JOIN k52_program_entries "\n" k52_program_lines)
set(K52_PROGRAM_MANIFEST ${CMAKE_BINARY_DIR}/program-folder.txt)
file(GENERATE OUTPUT ${K52_PROGRAM_MANIFEST} CONTENT "${k52_program_lines}\n")

# Installation. Folders that the installation creates on its way get the same
# read-only mode for group and others as the ones it copies.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(target IN LISTS k52_program_targets)
    k52_program_subfolder(${target} subfolder)
    install(TARGETS ${target}
        RUNTIME DESTINATION ${K52_INSTALL_PROGRAM_DIR}
        LIBRARY DESTINATION ${K52_INSTALL_PROGRAM_DIR}/${subfolder})
    if(subfolder)
        # The library's own folder holds its texts too.
        install(DIRECTORY ${K52_PROGRAM_DIR}/${subfolder}/ DESTINATION ${K52_INSTALL_PROGRAM_DIR}/${subfolder}
            PATTERN "*${CMAKE_SHARED_MODULE_SUFFIX}" EXCLUDE)
    endif()
endforeach()
list(TRANSFORM k52_program_data_folders PREPEND ${K52_PROGRAM_DIR}/ OUTPUT_VARIABLE k52_folders)
list(TRANSFORM k52_program_data_files PREPEND ${K52_PROGRAM_DIR}/ OUTPUT_VARIABLE k52_files)
install(DIRECTORY ${k52_folders} DESTINATION ${K52_INSTALL_PROGRAM_DIR})
install(FILES ${k52_files} DESTINATION ${K52_INSTALL_PROGRAM_DIR})

# The launcher: a relative link to the program, which finds its folder from
# its own path, so the installed tree still works when moved as a whole.
file(RELATIVE_PATH k52_launcher_target /prefix/bin /prefix/${K52_INSTALL_PROGRAM_DIR}/Ostrane)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
file(CREATE_LINK ${k52_launcher_target} ${CMAKE_BINARY_DIR}/launcher/ostrane SYMBOLIC)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/ostrane DESTINATION bin)

# The menu entry, its icon and the project file type with its icon.
install(FILES ${K52_DESKTOP_DIR}/ostrane.desktop DESTINATION share/applications)
install(FILES ${K52_DESKTOP_DIR}/ostrane.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${K52_DESKTOP_DIR}/application-x-k52-project.svg DESTINATION share/icons/hicolor/scalable/mimetypes)
install(FILES ${K52_DESKTOP_DIR}/k52-workshop.xml DESTINATION share/mime/packages)
# A direct install (no DESTDIR, where a package's own triggers do this) brings
# the desktop's caches up to date, so that the file manager knows the project
# type and opens it with the workshop at once.
# The tools write their caches with the installer's umask: they run under 022.
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        find_program(k52_update_mime update-mime-database)
        find_program(k52_update_desktop update-desktop-database)
        set(k52_readable sh -c "umask 022 && exec \"$0\" \"$1\"")
        if(k52_update_mime)
            execute_process(COMMAND ${k52_readable} ${k52_update_mime} "${CMAKE_INSTALL_PREFIX}/share/mime")
        endif()
        if(k52_update_desktop)
            execute_process(COMMAND ${k52_readable} ${k52_update_desktop} "${CMAKE_INSTALL_PREFIX}/share/applications")
        endif()
    endif()
]])


if(BUILD_TESTING)
    set(k52_tests ${CMAKE_SOURCE_DIR}/Source/ihm/tests)
    # A copy of the program folder runs with the build and the sources out of reach.
    add_test(NAME ProgramFolderRunsFromACopy
             COMMAND ${k52_tests}/program_folder_copy.sh ${K52_PROGRAM_DIR} ${K52_PROGRAM_MANIFEST}
                     ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})

    # One installation into a prefix of the build folder, checked from every side.
    set(k52_prefix ${CMAKE_BINARY_DIR}/install-test)
    add_test(NAME WorkshopInstallsIntoAPrefix
             COMMAND ${k52_tests}/install_into.sh ${CMAKE_BINARY_DIR} ${k52_prefix})
    add_test(NAME InstalledWorkshopRemoved COMMAND ${CMAKE_COMMAND} -E rm -rf ${k52_prefix})
    set_tests_properties(WorkshopInstallsIntoAPrefix PROPERTIES FIXTURES_SETUP k52_installed)
    set_tests_properties(InstalledWorkshopRemoved PROPERTIES FIXTURES_CLEANUP k52_installed)
    add_test(NAME InstalledLauncherStartsTheProgram
             COMMAND ${k52_tests}/ostrane_closes.sh ${k52_prefix}/bin/ostrane)
    foreach(check IN ITEMS tree desktop mime)
        add_test(NAME InstalledWorkshop_${check}
                 COMMAND ${k52_tests}/installed_workshop.sh ${k52_prefix} ${k52_prefix}/${K52_INSTALL_PROGRAM_DIR} ${check})
        list(APPEND k52_install_checks InstalledWorkshop_${check})
    endforeach()
    set_tests_properties(InstalledLauncherStartsTheProgram ${k52_install_checks} PROPERTIES FIXTURES_REQUIRED k52_installed)
endif()
