# The XML parser compiled from its Debian source into the fuzz build, so that
# the coverage feedback and the sanitizers see inside it: the installed
# library is compiled without either, and a target reading XML through it
# would run nearly blind. scripts/fuzz.sh fetches the source of the installed
# version and passes its folder as K52_PUGIXML_SOURCE. Defined before any
# find_package(pugixml), the package's own targets then stand aside.
if(NOT K52_PUGIXML_SOURCE)
    message(STATUS "K52_PUGIXML_SOURCE not set: the fuzz targets read XML through the uninstrumented library")
    return()
endif()
if(NOT EXISTS ${K52_PUGIXML_SOURCE}/src/pugixml.cpp)
    message(FATAL_ERROR "K52_PUGIXML_SOURCE=${K52_PUGIXML_SOURCE} holds no src/pugixml.cpp")
endif()
add_library(k52_pugixml_instrumented STATIC ${K52_PUGIXML_SOURCE}/src/pugixml.cpp)
target_include_directories(k52_pugixml_instrumented PUBLIC ${K52_PUGIXML_SOURCE}/src)
foreach(name pugixml pugixml::pugixml pugixml::shared pugixml::static)
    add_library(${name} ALIAS k52_pugixml_instrumented)
endforeach()
