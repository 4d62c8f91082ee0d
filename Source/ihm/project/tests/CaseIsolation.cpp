// Every case of the program starts from the process state a starting program
// has, whether it runs in a process of its own or after other cases in one:
// what a case loaded into the process-wide library holder goes when it ends,
// and so do the macros it put into the macro library (the wizards, the macro
// list and the buttons of the function bar's macro tab) and what the block
// types share (their models, families and the block-name catalogue's texts).
// The widgets a case let go of for later (a frame's replaced menu bar and its
// menus) go at its end too, as the event loop of a running program would
// take them: else the first event loop of a later case, such as a dialog's,
// deletes them in the middle of that case.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "dev/DevBarreFonctions.h"
#include "dll/DllGestDll.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacroList.h"

namespace {

void EmptyMacroLibrary()
{
    // The palette owns the wizards and takes them out of the catalogue; those
    // a case loaded into the catalogue alone go to the palette first.
    CFctGestModele::Instance().SyncWizards();
    CFctGestModele::Instance().ClearWizardList();
    CFctGestWizard::Instance().RemoveAll();
    CFctMacroList::Instance().RemoveAll();
    GetDevBarreFonctions().FillMacroTab();
}

class CaseIsolation : public testing::EmptyTestEventListener {
    // After the fixture is gone, before the next case is made.
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EmptyMacroLibrary();
        ResetStandardBlockTypes();
        DeleteGestDll();
    }
};

[[maybe_unused]] const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CaseIsolation);
    return true;
}();

}  // namespace
