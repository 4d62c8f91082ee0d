// Dialogs with numbered controls and data exchange.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <utility>

#include "UiTestApp.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace dialog_test {
class FieldsDialog : public Dialog {
public:
    FieldsDialog() : Dialog(100)
    {
        SetControl(10, new QLineEdit(this));
        SetControl(11, new QLineEdit(this));
        SetControl(12, new QCheckBox(this));
        SetControl(13, new QRadioButton(this));
        SetControl(14, new QRadioButton(this));
        SetControl(kIdOk, new QPushButton(this));
        SetControl(kIdCancel, new QPushButton(this));
    }
    QString name = QStringLiteral("abc");
    int count = 5;
    int check = 1;
    int radio = 1;

protected:
    void DoDataExchange(DataExchange& exchange) override
    {
        DDX_Text(exchange, 10, name);
        DDV_MaxChars(exchange, name, 4);
        DDX_Text(exchange, 11, count);
        DDV_MinMaxInt(exchange, count, 1, 9);
        DDX_Check(exchange, 12, check);
        DDX_Radio(exchange, {13, 14}, radio);
    }
};

struct DialogFixture : ::testing::Test {
    DialogFixture() { UiTestApp(); }
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
};
}  // namespace
using namespace dialog_test;

TEST_F(DialogFixture, FieldsFillTheControlsAndComeBackOnOk)
{
    FieldsDialog dialog;
    const int result = [&] {
        ModalHookScope hook([](QDialog& shown) {
            auto& d = static_cast<FieldsDialog&>(shown);
            EXPECT_EQ(d.Item<QLineEdit>(10)->text(), QStringLiteral("abc"));
            EXPECT_TRUE(d.Item<QRadioButton>(14)->isChecked());
            d.Item<QLineEdit>(10)->setText(QStringLiteral("wxyz"));
            d.Item<QLineEdit>(11)->setText(QStringLiteral(" 7 "));
            d.Item<QCheckBox>(12)->setChecked(false);
            d.Item<QRadioButton>(13)->setChecked(true);
            QTest::mouseClick(d.Item<QPushButton>(kIdOk), Qt::LeftButton);
            return d.result();
        });
        return dialog.DoModal();
    }();
    EXPECT_EQ(result, kIdOk);
    EXPECT_EQ(dialog.name, QStringLiteral("wxyz"));
    EXPECT_EQ(dialog.count, 7);
    EXPECT_EQ(dialog.check, 0);
    EXPECT_EQ(dialog.radio, 0);
    EXPECT_TRUE(host.shown().empty());
}

TEST_F(DialogFixture, AFailedCheckShowsItsMessageFocusesTheControlAndKeepsTheDialogOpen)
{
    struct Case {
        QString name, count, message;
        int control;
    };
    const Case cases[] = {
        {QStringLiteral("abcde"), QStringLiteral("3"), QStringLiteral("Tapez au plus 4 caractères."), 10},
        {QStringLiteral("ab"), QStringLiteral("3x"), QStringLiteral("Tapez un nombre entier."), 11},
        {QStringLiteral("ab"), QStringLiteral("10"), QStringLiteral("Tapez un nombre entier compris entre 1 et 9."), 11},
    };
    for (const Case& c : cases) {
        FieldsDialog dialog;
        dialog.Initialise();
        dialog.show();
        dialog.Item<QLineEdit>(10)->setText(c.name);
        dialog.Item<QLineEdit>(11)->setText(c.count);
        dialog.setResult(0);
        dialog.OnCommand(kIdOk);
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_FALSE(host.shown().empty());
        EXPECT_EQ(host.shown().back().text, c.message);
        EXPECT_EQ(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == dialog.GetDlgItem(c.control),
                  true);
    }
}

// A field left again while its check's message shows (the message takes
// the focus) asks for a save during the save: it checks nothing, so the
// refused value gives one message.
TEST_F(DialogFixture, ASaveAskedForDuringASaveChecksNothing)
{
    struct LeftAgainHost : k52::platform::ScriptedMessageHost {
        FieldsDialog* dialog = nullptr;
        bool nestedResult = true;
        int ShowMessageBox(const QString& text, unsigned type) override
        {
            if (FieldsDialog* leftAgain = std::exchange(dialog, nullptr))
                nestedResult = leftAgain->UpdateData(true);
            return ScriptedMessageHost::ShowMessageBox(text, type);
        }
    } leftAgain;
    k52::platform::MessageHostScope nested(leftAgain);
    FieldsDialog dialog;
    dialog.Initialise();
    dialog.Item<QLineEdit>(11)->setText(QStringLiteral("10"));
    leftAgain.dialog = &dialog;
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_FALSE(leftAgain.nestedResult);
    EXPECT_EQ(leftAgain.shown().size(), 1u);
    // Once over and the loop turned, a save checks and says so again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_EQ(leftAgain.shown().size(), 2u);
}

TEST_F(DialogFixture, EscapeCancels)
{
    FieldsDialog dialog;
    ModalHookScope hook([](QDialog& shown) {
        QTest::keyClick(&shown, Qt::Key_Escape);
        return shown.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(dialog.name, QStringLiteral("abc"));
}

namespace dialog_test {
// A field with a browse button made before OK, and optionally a Yes button
// the dialog makes its own default.
class BrowseDialog : public Dialog {
public:
    explicit BrowseDialog(bool yesIsDefault) : Dialog(101), field(new QLineEdit(this))
    {
        SetControl(20, field);
        SetControl(21, new QPushButton(QStringLiteral("..."), this));
        SetControl(kIdOk, new QPushButton(this));
        SetControl(kIdCancel, new QPushButton(this));
        auto* yes = new QPushButton(this);
        SetControl(kIdYes, yes);
        yes->setDefault(yesIsDefault);
    }
    bool OnCommand(int id) override
    {
        if (id == 21)
            browsed = true;
        if (id == kIdYes)
            EndDialog(kIdYes);
        return Dialog::OnCommand(id);
    }
    QLineEdit* field;
    bool browsed = false;
};
}  // namespace dialog_test

TEST_F(DialogFixture, EnterInAFieldPressesOkUnlessTheDialogChoseAnotherDefault)
{
    for (const bool yesIsDefault : {false, true}) {
        SCOPED_TRACE(yesIsDefault ? "Yes is the default" : "no default chosen");
        BrowseDialog dialog(yesIsDefault);
        ModalHookScope hook([&](QDialog& shown) {
            shown.show();
            dialog.field->setFocus();
            QTest::keyClick(dialog.field, Qt::Key_Return);
            return shown.result();
        });
        EXPECT_EQ(dialog.DoModal(), yesIsDefault ? kIdYes : kIdOk);
        EXPECT_FALSE(dialog.browsed);
    }
}

// A dialog laid inside another, as a sheet in its host, with a hidden default
// button of its own: Enter in one of its fields presses the host's OK, Escape
// cancels the host, and the inner dialog never ends on its own.
TEST_F(DialogFixture, EnterAndEscapeInADialogLaidInsideAnotherGoToTheHost)
{
    for (const auto& [key, result] : {std::pair{Qt::Key_Return, kIdOk}, std::pair{Qt::Key_Escape, kIdCancel}}) {
        SCOPED_TRACE(key);
        BrowseDialog host(false);
        auto* inner = new Dialog(102, &host);
        inner->setWindowFlags(Qt::Widget);
        auto* field = new QLineEdit(inner);
        auto* innerOk = new QPushButton(inner);
        innerOk->setDefault(true);
        innerOk->hide();
        ModalHookScope hook([&](QDialog& shown) {
            shown.show();
            field->setFocus();
            QTest::keyClick(field, key);
            return shown.result();
        });
        EXPECT_EQ(host.DoModal(), result);
        EXPECT_FALSE(host.browsed);
        EXPECT_EQ(inner->result(), 0);
    }
}

// A field checked when its editing ends: Tab checks it once; Enter checks it
// and then OK checks every field, and the refused value is said once. Once
// the loop has turned, OK says it again.
TEST_F(DialogFixture, AFieldCheckedWhenLeftGivesOneMessageForTabOrEnter)
{
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        const std::size_t before = host.shown().size();
        FieldsDialog dialog;
        auto* count = dialog.Item<QLineEdit>(11);
        QObject::connect(count, &QLineEdit::editingFinished, &dialog, [&dialog] { dialog.UpdateData(true); });
        ModalHookScope hook([&](QDialog& shown) {
            shown.show();
            QApplication::setActiveWindow(&shown);
            count->setFocus();
            count->setText(QStringLiteral("10"));
            QTest::keyClick(count, key);
            EXPECT_EQ(host.shown().size(), before + 1);
            QCoreApplication::processEvents();
            dialog.OnCommand(kIdOk);
            return shown.result();
        });
        EXPECT_EQ(dialog.DoModal(), 0);
        EXPECT_EQ(host.shown().size(), before + 2);
    }
}
