/*
 * Checks the loading of shared libraries, using a small test module that lies beside the program.
 * A Module is loaded from an exact path, or from a folder by a Windows-style name, and then asked
 * for entries by name. A failure returns false or null and leaves its reason in error(), where the
 * tests look for both the name and the cause.
 */
#include "platform/Module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ScratchFolder.h"
#include "platform/ProgramFolder.h"

using namespace k52::platform;
using ::testing::HasSubstr;

namespace {

using TestEntry = int(int command, int value);

// The module has to be in the program's folder before these tests run.
std::filesystem::path TestModulePath()
{
    return ProgramFolder() / "K52TestModule.so";
}

}  // namespace

TEST(Module, LoadsAModuleOfTheProgramFolderAndCallsItsEntry)
{
    Module module;
    ASSERT_TRUE(module.Load(TestModulePath())) << module.error();

    // A looked-up symbol says nothing about its parameters, so TestEntry must match the module's
    // function exactly; a call through a wrong type is undefined. The pointer is good only until
    // the module is unloaded.
    auto* entry = module.EntryAs<TestEntry>("K52_TEST_ENTRY");
    ASSERT_NE(entry, nullptr) << module.error();
    EXPECT_EQ(entry(0, 0), 52);
    EXPECT_EQ(entry(1, 21), 42);
    EXPECT_EQ(Module::EntryOf(module.handle(), "K52_TEST_ENTRY"), reinterpret_cast<void*>(entry));

    // The move must empty the source, or both objects would hold the same library and unload it.
    Module moved = std::move(module);
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_TRUE(moved.IsLoaded());
    moved.Unload();
    EXPECT_FALSE(moved.IsLoaded());
}

TEST(Module, AMissingEntryIsAnErrorNamingTheEntryAndTheModule)
{
    Module module;
    ASSERT_TRUE(module.Load(TestModulePath())) << module.error();

    for (const char* name : {"K52_NO_SUCH_ENTRY", "K52_TEST_HIDDEN"}) {
        EXPECT_EQ(module.Entry(name), nullptr);
        EXPECT_THAT(module.error(), HasSubstr(name));
        EXPECT_THAT(module.error(), HasSubstr("K52TestModule.so"));
        EXPECT_THAT(module.error(), HasSubstr("undefined symbol"));  // the loader's message
    }
    // A failed lookup does not unload the module, so a caller can try another entry.
    EXPECT_TRUE(module.IsLoaded());
}

TEST(Module, AMissingOrBrokenFileIsAnErrorNamingTheModule)
{
    ScratchFolder scratch;
    // This file exists but is no library, so it fails at a later point than the absent one.
    const auto notAModule = scratch.Write("K7dc41_ModLog.so", "not an ELF file");

    Module module;
    EXPECT_FALSE(module.Load(ProgramFolder() / "K7dc99_Absent.so"));
    EXPECT_THAT(module.error(), HasSubstr("K7dc99_Absent.so"));
    EXPECT_THAT(module.error(), HasSubstr("No such file"));

    EXPECT_FALSE(module.Load(notAModule));
    EXPECT_THAT(module.error(), HasSubstr("K7dc41_ModLog.so"));

    // After failed loads the object is simply empty, and a lookup replaces the old error with its
    // own.
    EXPECT_EQ(module.Entry("K52_TEST_ENTRY"), nullptr);
    EXPECT_THAT(module.error(), HasSubstr("not loaded"));
}

// A library cut short (a broken copy or download) is refused with its
// cause: the loader would kill the process on touching the missing part.
TEST(Module, ACutShortModuleIsRefusedWithoutLoadingIt)
{
    std::ifstream whole(TestModulePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // Both cuts must really shorten the file: with 5000 bytes or fewer, substr would return the
    // whole library. The first cut still keeps the ELF header, so the file begins like a proper
    // module.
    ASSERT_GT(bytes.size(), 5000u);
    ScratchFolder scratch;
    for (std::size_t length : {std::size_t{5000}, bytes.size() / 2}) {
        SCOPED_TRACE(length);
        const auto cut = scratch.Write("K7DC1A40421.so", bytes.substr(0, length));
        Module module;
        EXPECT_FALSE(module.Load(cut));
        EXPECT_THAT(module.error(), HasSubstr("K7DC1A40421.so"));
        EXPECT_THAT(module.error(), HasSubstr("cut short"));
    }
}

TEST(Module, ABareNameIsNeverSearchedForInTheLibraryPaths)
{
    // The system loader searches its library paths for a name without a slash, so this name passed
    // on unchanged would load the C library.
    Module module;
    // libc is on every library path; only the working folder may provide it.
    EXPECT_FALSE(module.Load("libc.so.6"));
    EXPECT_THAT(module.error(), HasSubstr("libc.so.6"));
}

TEST(Module, LoadsAModuleByTheNameTheSystemStoresWhateverItsCase)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.path() / "K7DC1A" / "40422");
    const auto installed = scratch.path() / "K7DC1A" / "40422" / "K7DC1A40422.so";
    std::filesystem::copy_file(TestModulePath(), installed);

    Module module;
    // The name differs from the stored one in separators, case and ending, and path() must still
    // give the stored spelling.
    ASSERT_TRUE(module.LoadFromFolder(scratch.path(), "k7dc1a\\40422\\k7dc1a40422.DLL")) << module.error();
    EXPECT_EQ(module.path(), installed);
    EXPECT_NE(module.Entry("K52_TEST_ENTRY"), nullptr);

    EXPECT_FALSE(module.LoadFromFolder(scratch.path(), "K7dc42_Compilateur.dll"));
    EXPECT_THAT(module.error(), HasSubstr("K7dc42_Compilateur.so"));
    // A failed load does not keep the library that was loaded before it.
    EXPECT_FALSE(module.IsLoaded());

    EXPECT_FALSE(module.LoadFromFolder(scratch.path() / "K7DC1A", "..\\..\\K7DC1A40422.dll"));
    EXPECT_THAT(module.error(), HasSubstr("leaves"));
}

TEST(Module, ModuleFileNamesEndInSoInsteadOfDll)
{
    EXPECT_EQ(ModuleFileName("K7dc41_ModLog.dll"), "K7dc41_ModLog.so");
    EXPECT_EQ(ModuleFileName("Lang_3.DLL"), "Lang_3.so");
    EXPECT_EQ(ModuleFileName("K7DC48_Comm.so"), "K7DC48_Comm.so");
    // With nothing before the dot there is no ending to replace, so the name stays as it is.
    EXPECT_EQ(ModuleFileName(".dll"), ".dll");
}
