// Test format converter: both entries; the identity order 68 answers the
// module's identity.
#pragma GCC visibility push(default)
#include "K52Entries.h"
#pragma GCC visibility pop

#include "TestModule.h"

TEST_MODULE_LIFETIME

#pragma GCC visibility push(default)
extern "C" {

std::int32_t TRAITE_BINAIRE_TO_DC46(DllIdentity* identity, void*, const void*, std::uint8_t*, std::uint32_t*,
                                    std::uint32_t order, const void*, const std::uint8_t*, std::uint32_t,
                                    const DES_K7*, const void*, std::uint32_t destination, void*, void*, void*,
                                    void*, void*, const void*, void* modelLibrary)
{
    // Comes before the order is examined, so orders answered with 1 are logged too. The model
    // library is logged only as set or null, as its address varies.
    testmodule::Log("encode order=" + std::to_string(order) + " destination=" + std::to_string(destination) +
                    " model=" + (modelLibrary ? "set" : "null"));
    if (order == 68)
        return testmodule::AnswerIdentity(identity, 49);
    // Order 0 answers success without writing the output bytes or their length, so both stay as
    // the caller set them. Order 5, for example, answers 1.
    return order == 0 ? 0 : 1;  // the loader's identity request is empty
}

std::int32_t TRAITE_BINAIRE_FROM_DC46(void*, std::uint32_t, const std::uint8_t*, std::uint32_t, void*, void*,
                                      void*, void*, void*, std::uint32_t, void*, void*, std::int32_t, void*)
{
    // No argument is read or written: the call is logged and answers 1, so a caller gets no
    // decoded data from this module.
    testmodule::Log("decode");
    return 1;
}

}  // extern "C"
#pragma GCC visibility pop
