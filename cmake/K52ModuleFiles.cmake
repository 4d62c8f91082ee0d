# The module file names of K52dcUtil/include/ModuleFiles.h as CMake variables
# (K52_MODULE_MODLOG and so on, without suffix), so that a module target and
# the library holder spell a file name the same way.
file(STRINGS ${CMAKE_SOURCE_DIR}/K52dcUtil/include/ModuleFiles.h k52_module_lines
     REGEX "^#define K52_MODULE_[A-Z_]+ \"[^\"]+\"$")
foreach(line IN LISTS k52_module_lines)
    string(REGEX REPLACE "^#define (K52_MODULE_[A-Z_]+) \"([^\"]+)\"$" "\\1;\\2" pair "${line}")
    list(GET pair 0 key)
    list(GET pair 1 value)
    set(${key} "${value}")
endforeach()
unset(k52_module_lines)
