// The code packer and the simulator agree on every built-in instruction's
// length: the interpreter walks a packed segment by its own table, so one
// byte of difference would run every later block on the wrong operands.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "CodePacker.h"
#include "OpcodeTable.h"

namespace {

TEST(PackedLength, EveryBuiltInModelHasTheSimulatorsOperandLength)
{
    void* library = dlopen(K52_MODELS_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    k52::packer::ModLogModels models(library);
    ASSERT_TRUE(models.Available());
    int compared = 0;
    for (std::uint16_t type = 1; type < simu::kOpcodeCount; ++type) {
        const BlockModelRecord* model = models.Find(type);
        if (!model)
            continue;  // no block of this type is ever compiled
        std::uint32_t bytes = 0;
        ASSERT_EQ(k52::packer::EncodedOperandBytes(*model, bytes), k52::packer::kPacked) << type;
        EXPECT_EQ(bytes, simu::Operand_Length(type)) << "type " << type;
        ++compared;
    }
    EXPECT_GT(compared, 100) << "the built-in models were not found";
    dlclose(library);
}

} // namespace
