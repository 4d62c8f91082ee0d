// The module exports both entries; order 68 gives the converter's identity.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>
#include <string>

#include "FormatEntries.h"
#include "platform/ProgramFolder.h"

namespace {

TEST(FormatModule, ExportsItsEntriesAndIdentity)
{
    const std::string path = (k52::platform::ProgramFolder() / kDc49ModuleFile).string();
    // RTLD_NOW resolves the module's undefined functions while it loads, so a missing dependency
    // fails the assertion below, with the text of dlerror, and not some later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto to = reinterpret_cast<TraiteBinaireToDc46Entry>(dlsym(module, "TRAITE_BINAIRE_TO_DC46"));
    auto from = reinterpret_cast<TraiteBinaireFromDc46Entry>(dlsym(module, "TRAITE_BINAIRE_FROM_DC46"));
    ASSERT_NE(to, nullptr);
    ASSERT_NE(from, nullptr);

    DllIdentity identity{};
    // The identity record is the one non-null pointer here, so this order has to be answered
    // without an exchange area.
    EXPECT_EQ(to(&identity, nullptr, nullptr, nullptr, nullptr, kDc49IdentityOrder, nullptr, nullptr, 0,
                 nullptr, nullptr, 5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(identity.component, 49);
    EXPECT_EQ(identity.version, 1);
    EXPECT_EQ(identity.index, 0);

    auto area = std::make_unique<LoaderExchangeArea>();
    std::uint8_t request[64];
    // Goes in as the capacity of request and comes back as the length of the message written, here
    // 4 of the 64 bytes.
    std::uint32_t length = sizeof request;
    ASSERT_EQ(to(nullptr, area.get(), nullptr, request, &length, 28, nullptr, nullptr, 0, nullptr, nullptr, 3,
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(from(area.get(), 28, request, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 3, nullptr,
                   nullptr, 0, nullptr),
              kDc49Undecodable)
        << "an empty answer lacks CR and Ordre";
    // Both entry pointers lead into the module, so it is unloaded after the last call through
    // them.
    dlclose(module);
}

} // namespace
