// The block wizards' dialogs over the program model's doubles: the macro
// choice over a body of two macros (rows named by the wizard's texts, the
// chosen macro handed over, the others disposed of with the dialog), and
// the timer dialog where no block can be made.
#include "FlushedFrame.h"
#include "FctWizardTestSupport.h"
#include "PageTestSupport.h"
#include "dialogs/IhmWizardMacro.h"
#include "dialogs/IhmWizardTimer.h"
#include "fct/FctLien.h"
#include "platform/gfx/QtPicture.h"
#include "platform/ui/ModalRun.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WizardMacroDialogTest : public FctWizardTest {
protected:
    void SetUp() override
    {
        PageTestApp();
        FctWizardTest::SetUp();
    }

    // A wizard whose body holds two macros, the second renamed by its texts.
    CFctWizardMacro* TwoMacroWizard(const QByteArray& extraTexts)
    {
        CBaseGestObjet macros;
        for (std::uint16_t n = 1; n <= 2; ++n) {
            CFctMacroDef* definition = MakeDefinition(n, QStringLiteral("M%1").arg(n));
            definition->SetMacroName(QStringLiteral("Macro %1").arg(n));
            CFctMacro* macro = AddMacro(definition, static_cast<std::uint8_t>(n));
            GraphicOf(macro);
            macros.Add(macro);
        }
        const QByteArray body = DragBytes(&macros);
        macros.RemoveAll();
        const QString folder = MakeFolder(QStringLiteral("K7WizardTWO"), Texts("Deux macros", "TWO") + extraTexts, body);
        const std::uint16_t id = CFctGestWizard::Instance().LoadWizard(folder);
        return dynamic_cast<CFctWizardMacro*>(CFctGestWizard::Instance().FindById(id));
    }
};

TEST_F(WizardMacroDialogTest, TwoMacrosGiveTwoRenamedRowsAndTheSecondIsHandedOver)
{
    CFctWizardMacro* wizard = TwoMacroWizard("[M2]\nMACRO_NAME=Seconde\nE01=Entree un\nS01=Sortie\n");
    ASSERT_NE(wizard, nullptr);
    CBaseGestObjet receiver;
    QStringList rows;
    QImage picture;
    {
        CIhmWizardMacro dialog(*wizard, receiver);
        k52::ui::ModalHookScope hook([&](QDialog&) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QCoreApplication::processEvents();
            CIhmViewGridCtrl& list = dialog.List();
            for (int i = 0; i < list.topLevelItemCount(); ++i)
                rows << list.topLevelItem(i)->text(1);
            if (list.topLevelItemCount() == 2) {
                const QRect cell = list.visualItemRect(list.topLevelItem(1));
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
                // On to the buttons: the list keeps its choice, without the
                // focus frame drawn over the row that has the focus.
                QTest::keyClick(&list, Qt::Key_Tab);
                EXPECT_FALSE(list.hasFocus());
                QCoreApplication::processEvents();
                picture = FlushedFrame(*list.viewport());
            }
            QTest::mouseClick(dialog.Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(dialog.DoModal(), k52::ui::kIdOk);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Deux macros"));
        ASSERT_EQ(rows, (QStringList{QStringLiteral("Macro 1"), QStringLiteral("Seconde")}));
        // The chosen row is drawn in the highlight colour, the other not.
        const QRect chosen = dialog.List().visualItemRect(dialog.List().topLevelItem(1));
        const QRect other = dialog.List().visualItemRect(dialog.List().topLevelItem(0));
        const int nameX = dialog.List().columnViewportPosition(1) + dialog.List().columnWidth(1) - 3;
        const QColor highlight = dialog.List().palette().color(QPalette::Highlight);
        EXPECT_EQ(picture.pixelColor(nameX, chosen.center().y()), highlight);
        EXPECT_NE(picture.pixelColor(nameX, other.center().y()), highlight);
        // The icon column shows each macro's picture, drawn over its cell.
        for (int i = 0; i < dialog.List().topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = dialog.List().topLevelItem(i);
            auto* macro = dynamic_cast<CFctMacro*>(BlockOfGraphic(CIhmViewGridCtrl::GraphicOf(*row)));
            ASSERT_NE(macro, nullptr);
            const QImage* own = k52::platform::GetQtImage(macro->GetPicture(macro->GetPictureIndex()));
            ASSERT_TRUE(own && !own->isNull()) << "the test's macro has a picture";
            const QRect cell = dialog.List().visualRect(dialog.List().indexFromItem(row, 0));
            EXPECT_EQ(picture.copy(cell), own->scaled(cell.size()).convertToFormat(picture.format())) << i;
        }
    }
    ASSERT_EQ(receiver.GetCount(), 1);
    CBaseObjet* graphic = receiver.Elements().front();
    auto* macro = dynamic_cast<CFctMacro*>(BlockOfGraphic(graphic));
    ASSERT_TRUE(macro && macro->GetMacroDef());
    CFctMacroDef* definition = macro->GetMacroDef();
    EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("M2"));
    EXPECT_EQ(definition->GetMacroName(), QStringLiteral("Seconde"));
    EXPECT_EQ(definition->FindPinDescription(kPinGroupInput, 0)->m_label, QStringLiteral("Entree un"));
    EXPECT_EQ(definition->FindPinDescription(kPinGroupOutput, 0)->m_label, QStringLiteral("Sortie"));
    receiver.RemoveAll();
    DisposeBlockGraphic(graphic);
}

// The first macro stands chosen when the window opens: OK at once hands it
// over. With its row unchosen (Ctrl and a click), OK cancels.
TEST_F(WizardMacroDialogTest, OkAtOnceHandsTheFirstMacroOverAndWithoutARowCancels)
{
    CFctWizardMacro* wizard = TwoMacroWizard({});
    ASSERT_NE(wizard, nullptr);
    {
        CBaseGestObjet receiver;
        CIhmWizardMacro dialog(*wizard, receiver);
        k52::ui::ModalHookScope hook([&](QDialog&) {
            dialog.show();
            QTest::mouseClick(dialog.Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(dialog.DoModal(), k52::ui::kIdOk);
        ASSERT_EQ(receiver.GetCount(), 1);
        CBaseObjet* graphic = receiver.Elements().front();
        auto* macro = dynamic_cast<CFctMacro*>(BlockOfGraphic(graphic));
        ASSERT_TRUE(macro && macro->GetMacroDef());
        EXPECT_EQ(macro->GetName(), QStringLiteral("Macro 1"));
        receiver.RemoveAll();
        DisposeBlockGraphic(graphic);
    }
    CBaseGestObjet receiver;
    CIhmWizardMacro dialog(*wizard, receiver);
    k52::ui::ModalHookScope hook([&](QDialog&) {
        dialog.show();
        CIhmViewGridCtrl& list = dialog.List();
        const QRect first = list.visualItemRect(list.topLevelItem(0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
        QTest::mouseClick(dialog.Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(dialog.DoModal(), k52::ui::kIdCancel);
    EXPECT_EQ(receiver.GetCount(), 0);
}

// Outside a diagram program, or for a type the factory cannot make, the
// timer dialog makes nothing and still closes with OK.
TEST_F(WizardMacroDialogTest, TheTimerDialogClosesWithOkWhenNoBlockCanBeMade)
{
    for (const int programType : {kFctProgramFbd + 1, kFctProgramFbd}) {
        SCOPED_TRACE(programType);
        document.programType = programType;
        CBaseGestObjet receiver;
        CIhmWizardTimer dialog(receiver);
        k52::ui::ModalHookScope hook([&](QDialog&) {
            QTest::mouseClick(dialog.Item<QPushButton>(CIhmWizardTimer::kOk), Qt::LeftButton);
            return dialog.result();
        });
        EXPECT_EQ(dialog.DoModal(), k52::ui::kIdOk);
        EXPECT_EQ(receiver.GetCount(), 0) << "type 6 is not made by these doubles";
    }
    EXPECT_EQ(WizardTimerType(1, true), 26);
    EXPECT_EQ(WizardTimerType(5, false), 0);
}

}  // namespace
