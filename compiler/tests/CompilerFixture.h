// Loads the real K7dc41_ModLog.so and K7dc42_Compilateur.so and runs the
// compiler entry on a program made with ProgramBuilder.
#pragma once

#include <gtest/gtest.h>

#include "ProgramBuilder.h"

namespace compiler_test {

// Block types of the SFC tests.
inline constexpr std::uint16_t kResettableInitialStep = 42;
inline constexpr std::uint16_t kInitialStep = 43;
inline constexpr std::uint16_t kStep = 44;
inline constexpr std::uint16_t kConvOr2 = 46;

class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(models_.handle(), nullptr) << dlerror();
        ASSERT_NE(compiler_.handle(), nullptr) << dlerror();
        compile_ = compiler_.Resolve<K5DC42_COMPILATEUR_FN>("K5DC42_COMPILATEUR");
        ASSERT_NE(compile_, nullptr);
        program_ = std::make_unique<ProgramBuilder>(
            models_.Resolve<K5DC41_MODELE_LOGIQUE_FN>("K5DC41_MODELE_LOGIQUE"));
        workArea_.assign(kDc42WorkAreaSize, 0);
        result_.assign(kDc42ResultSize, 0);
    }

    ProgramBuilder& program() { return *program_; }

    int Run(std::uint32_t command, std::int32_t walkLimit = 25000, void (*callback)(void) = nullptr,
            int* stopFlag = nullptr, void* modelLibrary = nullptr)
    {
        return compile_(command, nullptr, &program_->table(), controller_.get(), nullptr, nullptr, nullptr,
                        workArea_.data(), result_.data(), walkLimit, callback, stopFlag,
                        modelLibrary ? modelLibrary : models_.handle());
    }

    LoadedModule models_{kDc41ModuleFile};
    LoadedModule compiler_{kDc42ModuleFile};
    K5DC42_COMPILATEUR_FN compile_ = nullptr;
    std::unique_ptr<ProgramBuilder> program_;
    std::unique_ptr<DES_K7> controller_ = std::make_unique<DES_K7>();
    std::vector<unsigned char> workArea_;
    std::vector<unsigned char> result_;
};

} // namespace compiler_test
