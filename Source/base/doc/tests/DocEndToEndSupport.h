// The end-to-end fixtures of the document: the real block models and
// compiler behind the document's compile step, and for a simulation the real
// loader bridge, format converter, loader and simulator build of the program
// folder.
#pragma once

// First: its field "slots" is a keyword of Qt's.
#include "CompilerFixture.h"

#include "DocTargetTestSupport.h"
#include "ModuleFiles.h"
#include "SimuInterface.h"
#include "dll/DllDC41.h"
#include "dll/DllDC49.h"
#include "dll/DllK52DC46.h"
#include "dll/LoaderHost.h"
#include "doc/DocLoaderOrders.h"

#include <dlfcn.h>


// The compiler's program builder and module registrations, outside a test of
// their own.
struct CompilerHarness : compiler_test::CompilerTest {
    void TestBody() override {}
    using CompilerTest::program;
    using CompilerTest::RegisterTimes;
    using CompilerTest::SetUp;
    using CompilerTest::models_;

    // The block models learn a plug-in's model, as the manager registers it at
    // start-up, with the execution times of the plug-in and of a physical
    // output; the program gets one block of it. Answers the block's index
    // (negative when the model was refused).
    int AddPluginBlock(const BlockModelRecord& pluginModel, std::uint16_t pluginType, std::uint16_t outputType)
    {
        auto model = std::make_unique<BlockModelRecord>(pluginModel);
        std::uint16_t type = pluginType;
        auto entry = models_.EntryAs<decltype(K5DC41_MODELE_LOGIQUE)>("K5DC41_MODELE_LOGIQUE");
        if (entry(kDc41AddModel, nullptr, &type, model.get()) != kDc41Ok)
            return -1;
        RegisterTimes(5, {{outputType, 10}, {pluginType, 10, 14}});
        return program().Add(pluginType);
    }
};

// The compiler bridge as the document sees it, over the real bridge.
class RealCompiler : public IFctCompilerBridge {
public:
    explicit RealCompiler(CDllDC42& bridge) : m_bridge(bridge) {}
    int StartCompile(std::uint32_t command, ProgramTable* program, const void* controller, const void* extension2,
                     const void* extension3, const void* device, void* output, void* record, int* result,
                     k52::platform::Event* done, bool progress) override
    {
        return m_bridge.StartCompile(command, program, static_cast<const DES_K7*>(controller),
                                     static_cast<const DES_X_K5*>(extension2),
                                     static_cast<const DES_X_K5*>(extension3), static_cast<const DES_X_K5*>(device),
                                     output, record, result, done, progress);
    }
    void RequestStop() override { m_bridge.RequestStop(); }
    bool IsFatalError(int code) const override { return CDllDC42::IsFatalError(code) != 0; }
    void ReportError(int code) override { reports.push_back(code); }
    int ReportErrorWith(int code, std::uint32_t) override
    {
        reports.push_back(code);
        return kBaseIdOk;
    }
    std::uint16_t GetFlaggedBlock(const void*) const override { return 0; }
    std::vector<int> reports;

private:
    CDllDC42& m_bridge;
};

inline QString ProgramModule(const char* name)
{
    return QString::fromStdString(compiler_test::ProgramFile((std::string(name) + K52_MODULE_SUFFIX).c_str()));
}

class CompileEndToEnd : public DocTargetTest {
protected:
    void SetUp() override
    {
        DocTargetTest::SetUp();
        harness.SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(models.Load(ProgramModule(K52_MODULE_MODLOG)), 1);
        ASSERT_EQ(bridge.Load(ProgramModule(K52_MODULE_COMPILATEUR)), 1);
        SetFctCompilerBridge(&real);
    }

    // A document over the builder's program with a 10 ms controller whose
    // cycle factor may go up to 5.
    std::unique_ptr<CIhmProjetDoc> Document(std::uint16_t factor)
    {
        auto doc = NewSessionDocument();
        SessionGraph(*doc).external = &harness.program().table();
        DES_K7& controller = doc->GetController()->Record();
        controller = *compiler_test::RoomyController();
        controller.Temps.RatioMaxCycle = 5;
        harness.program().table().Header.Cycle = factor;
        harness.program().table().Header.Chien_gde_on = 1;
        return doc;
    }

    CompilerHarness harness;
    CDllDC41 models;
    CDllDC42 bridge{&models};
    RealCompiler real{bridge};
};

// The loader's sibling modules: the block models and the simulator build.
class SimulationModules : public ILoaderModules {
public:
    void* GetModelLibrary() override { return model; }
    void* GetSimulatorLibrary() override { return simulator; }
    void* GetCommLibrary(std::uint32_t) override { return nullptr; }
    void* model = nullptr;
    void* simulator = nullptr;
};

class SimulationEndToEnd : public CompileEndToEnd {
protected:
    void SetUp() override
    {
        CompileEndToEnd::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        simulator = dlopen(ProgramModule(K52_MODULE_SIMU_PREFIX "0").toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(simulator, nullptr) << dlerror();
        modules.model = harness.models_.handle();
        modules.simulator = simulator;
        ASSERT_EQ(converter.Load(ProgramModule(K52_MODULE_FORMAT)), 1);
        converter.SetModules(&modules);
        loader.SetModules(&modules);
        ASSERT_EQ(loader.Load(ProgramModule(K52_MODULE_CHARGEUR)), 1);
        loader.SetConverter(&converter);
        targetServices.orders = &realOrders;
        SetDocTargetServices(targetServices);
    }
    void TearDown() override
    {
        loader.Unload();
        if (simulator)
            dlclose(simulator);
        CompileEndToEnd::TearDown();
    }

    SimulationModules modules;
    void* simulator = nullptr;
    CDllK52DC49 converter;
    CDllK52DC46 loader;
    CDocLoaderOrders realOrders{{[this] { return &loader; }, nullptr, {}, {}}};
};
