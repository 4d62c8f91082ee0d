// Controller descriptions for the block tests, made in a source of their
// own: the catalogue's headers and the program model's test support both
// declare a record named SPropVal.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

class CDevVexa;

// A controller whose first inputs carry the given type words.
std::shared_ptr<CDevVexa> MakeTestController(std::initializer_list<const char*> inputTypeWords);
