// A standard block class that adds nothing to the type layers but its
// parameter dialog without pages of its own: the common display page only.
#pragma once

#include "fct/FctBaseFonction.h"

#define K52_FCT_PLAIN_BLOCK(Class, Type)                                                \
    class Class : public CFctStandardFBD<Type> {                                        \
    public:                                                                             \
        void ShowParamDialog(std::uint8_t index) override { RunParamPages(index, {}); } \
    }
