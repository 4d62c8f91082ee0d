// The fixture of the block library tests: the library's classes registered
// with the factory, a page factory that records what it is asked for, the
// picture resources, and the shared data of every type put back afterwards.
#pragma once

#include "FctDrawTestSupport.h"
#include "FctTestSupport.h"

#include "fct/FctBlockTypes.h"
#include "fct/FctGestFonction.h"
#include "fct/FctPages.h"

#include <memory>
#include <string>
#include <vector>

class RecordingPageFactory : public IFctPageFactory {
public:
    struct Made {
        std::string className;
        FctPageSettings settings;
        CFctBase* given = nullptr;   // what the page was given with SetFonction
    };
    std::unique_ptr<IFctPage> CreatePage(std::string_view className, const FctPageSettings& settings) override
    {
        made.push_back({std::string(className), settings});
        return std::make_unique<Page>(*this, made.size() - 1);
    }
    std::vector<Made> made;

private:
    class Page : public ScriptedPage {
    public:
        Page(RecordingPageFactory& factory, std::size_t index) : m_factory(factory), m_index(index) {}
        void SetFonction(CFctBase* block) override { m_factory.made[m_index].given = block; }

    private:
        RecordingPageFactory& m_factory;
        std::size_t m_index;
    };
};

class FctBlockTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        RegisterStandardBlocks();
        SetFctPageFactory(&pages);
        SetFctResources(&resources);
    }
    void TearDown() override
    {
        ResetStandardBlockTypes();
        CFctGestFonction::ClearFonctionClasses();
        SetFctPageFactory(nullptr);
        FctTest::TearDown();
    }

    // A block made by the factory, as a program would make it.
    std::unique_ptr<CFctBase> Create(std::uint16_t type)
    {
        return std::unique_ptr<CFctBase>(CFctGestFonction::CreateFonction(type));
    }

    RecordingPageFactory pages;
    TableResources resources;
};
