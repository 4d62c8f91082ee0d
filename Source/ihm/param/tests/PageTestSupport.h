// The fixture of the block page tests: a document with a label table and a
// daughter-board configuration, the real page factory, scripted message
// boxes, and the exchange a block's dialog runs (load a copy of the block's
// parameters into the page, store, give the values back to the block).
#pragma once

#include <memory>

#include <QApplication>
#include <QComboBox>

#include "FctReseauTestSupport.h"
#include "fct/FctGestFonction.h"
#include "fct/FctPages.h"
#include "param/IhmPageFactory.h"
#include "param/IhmParamFbdDatalogging.h"
#include "param/IhmPropPage.h"
#include "platform/ScriptedMessageHost.h"

inline QApplication& PageTestApp()
{
    static int argc = 1;
    static char name[] = "ihm_param_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}

// A macro holding its own blocks.
template <std::uint16_t N>
class MacroStub : public TestBlock<N> {
public:
    MacroStub()
    {
        this->SetFamily(kFamilyMacro);
        this->TryCreateInstance();
    }
    IFctBlockList* GetInnerBlockList() override { return &inner; }
    CFctGestFonction inner;
};

class PageTest : public FctReseauTest {
protected:
    void SetUp() override
    {
        PageTestApp();
        FctReseauTest::SetUp();
    }

    // The page the block asks for, made by the real factory.
    template <class Page>
    std::unique_ptr<Page> MakePage(std::string_view className, const FctPageSettings& settings)
    {
        std::unique_ptr<IFctPage> page = GetBlockPageFactory().CreatePage(className, settings);
        auto* typed = dynamic_cast<Page*>(page.get());
        EXPECT_NE(typed, nullptr) << className;
        if (!typed)
            return nullptr;
        page.release();
        return std::unique_ptr<Page>(typed);
    }

    // The block's parameters as the dialog hands them to its pages.
    static std::unique_ptr<ParamBlock> ParamsOf(const CFctBase& block)
    {
        auto params = std::make_unique<ParamBlock>();
        block.GetParamValues(params.get(), false);
        return params;
    }
    // What OK does: the page stores into the copy and the block takes it.
    static void StoreInto(CFctBase& block, IFctPage& page, ParamBlock& params)
    {
        page.StoreParams(params);
        block.UpdateParamValues(&params);
    }
    // The label section of that type as the document holds it.
    std::vector<LabelText> Section(int type) const
    {
        std::vector<LABEL_RECORD> records(static_cast<std::size_t>(GetLabelSectionSize(type)));
        netDoc.labels.GetSection(type, 0, records.data(), false);
        return LabelRecordsToTexts(records.data(), records.size());
    }
    // The texts of the range list of a data-logging page or one built on it.
    static QStringList RangeTexts(const CIhmParamFbdDatalogging& page)
    {
        QStringList texts;
        auto* list = page.Item<QComboBox>(CIhmParamFbdDatalogging::kRangeList);
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
    // Every box shown, in order.
    std::vector<QString> Shown() const
    {
        std::vector<QString> texts;
        for (const auto& box : messages.shown())
            texts.push_back(box.text);
        return texts;
    }

    k52::platform::ScriptedMessageHost messages;
    k52::platform::MessageHostScope messageScope{messages};
};

#include "param/IhmDlgParam.h"
#include "platform/ui/ModalRun.h"

// The host that gives blocks the real parameter dialog.
class ParamDialogHost : public FakeHost {
public:
    std::unique_ptr<IFctParamDialog> CreateParamDialog() override { return std::make_unique<CIhmDlgParam>(); }
};

// Blocks' dialogs as the program runs them: the real factory and dialog,
// the modal run handed to the test's `drive`.
class DialogPageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        SetFctHost(&dialogHost);
        SetFctPageFactory(&GetBlockPageFactory());
    }

    // Runs the block's parameter dialog; `drive` gets the host and its
    // block page of that class and answers with the button to press.
    template <class Page>
    void RunDialog(CFctBase& block, const std::function<int(CIhmDlgParam&, Page&)>& drive, int pageIndex = 1)
    {
        bool ran = false;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
            host.Sheet().SetActivePage(pageIndex);
            auto* page = dynamic_cast<Page*>(host.Sheet().GetPage(pageIndex));
            EXPECT_NE(page, nullptr);
            ran = true;
            if (!page) {
                host.OnCommand(k52::ui::kIdCancel);
                return dialog.result();
            }
            // 0: the drive closed the dialog itself.
            if (const int button = drive(host, *page))
                host.OnCommand(button);
            return dialog.result();
        });
        block.ShowParamDialog(0);
        EXPECT_TRUE(ran);
    }

    ParamDialogHost dialogHost;
};
