// Dialogs with numbered controls and data exchange.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "FlushedFrame.h"
#include "UiTestApp.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/PropertySheet.h"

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

// A radio group loaded with no choice shows none, whether its buttons are
// exclusive by sharing a parent or by a button group: the toolkit refuses
// to uncheck the checked button of an exclusive group. The group stays
// exclusive after.
TEST_F(DialogFixture, ARadioGroupLoadedWithNoChoiceShowsNone)
{
    for (const bool buttonGroup : {false, true}) {
        SCOPED_TRACE(buttonGroup ? "button group" : "shared parent");
        FieldsDialog dialog;
        if (buttonGroup) {
            auto* group = new QButtonGroup(&dialog);
            group->addButton(dialog.Item<QRadioButton>(13));
            group->addButton(dialog.Item<QRadioButton>(14));
        }
        dialog.UpdateData(false);
        ASSERT_TRUE(dialog.Item<QRadioButton>(14)->isChecked());
        dialog.radio = -1;
        dialog.UpdateData(false);
        EXPECT_FALSE(dialog.Item<QRadioButton>(13)->isChecked());
        EXPECT_FALSE(dialog.Item<QRadioButton>(14)->isChecked());
        dialog.radio = 5;
        ASSERT_TRUE(dialog.UpdateData(true));
        EXPECT_EQ(dialog.radio, -1);
        dialog.Item<QRadioButton>(13)->setChecked(true);
        dialog.Item<QRadioButton>(14)->setChecked(true);
        EXPECT_FALSE(dialog.Item<QRadioButton>(13)->isChecked()) << "still exclusive";
    }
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

namespace dialog_test {
// What the window last put on the screen where `control` lies.
QImage ShownFrameOf(QWidget& control)
{
    QCoreApplication::processEvents();
    return FlushedFrame(control);
}

// A dialog and the control that has the focus when it opens.
struct OpenedDialog {
    std::unique_ptr<Dialog> dialog;
    QWidget* first = nullptr;
};

// A dialog of a control, then OK: the control has the focus.
template <typename Control>
OpenedDialog DialogFirst()
{
    auto dialog = std::make_unique<Dialog>(103);
    auto* layout = new QVBoxLayout(dialog.get());
    auto* first = new Control(dialog.get());
    if constexpr (std::is_base_of_v<QAbstractButton, Control>)
        first->setText(QStringLiteral("First"));
    else
        first->addItems({QStringLiteral("First"), QStringLiteral("Second")});
    layout->addWidget(first);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog.get());
    dialog->SetControl(kIdOk, ok);
    layout->addWidget(ok);
    return {std::move(dialog), first};
}

// OK and Cancel alone: the default button, OK, has the focus.
OpenedDialog OkAndCancel()
{
    auto dialog = std::make_unique<Dialog>(104);
    auto* layout = new QHBoxLayout(dialog.get());
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog.get());
    dialog->SetControl(kIdOk, ok);
    layout->addWidget(ok);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog.get());
    dialog->SetControl(kIdCancel, cancel);
    layout->addWidget(cancel);
    return {std::move(dialog), ok};
}

OpenedDialog SheetFirstBox()
{
    auto sheet = std::make_unique<PropertySheet>(QStringLiteral("Sheet"));
    auto* page = new PropertyPage(QStringLiteral("A"));
    auto* layout = new QVBoxLayout(page);
    auto* first = new QCheckBox(QStringLiteral("First"), page);
    layout->addWidget(first);
    layout->addWidget(new QCheckBox(QStringLiteral("Second"), page));
    sheet->AddPage(page);
    return {std::move(sheet), first};
}
}  // namespace dialog_test

// A dialog opens with the focus drawn on its first control, as a keyboard
// user sees it once a key has moved the focus: what the window shows there
// on opening is what it shows after Tab and Shift+Tab come back to it, and
// not what it shows once the focus has left it.
TEST_F(DialogFixture, TheFirstControlShowsItHasTheFocusFromTheOpening)
{
    const std::pair<const char*, std::function<OpenedDialog()>> cases[] = {
        {"check box", DialogFirst<QCheckBox>},
        {"radio button", DialogFirst<QRadioButton>},
        {"push button", OkAndCancel},
        {"drop-down list", DialogFirst<QComboBox>},
        {"first field of a property sheet", SheetFirstBox},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        OpenedDialog opened = make();
        QWidget* first = opened.first;
        ModalHookScope hook([&](QDialog& shown) {
            shown.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
            EXPECT_EQ(QApplication::focusWidget(), first);
            const QImage onOpening = ShownFrameOf(*first);
            QTest::keyClick(first, Qt::Key_Tab);
            const QImage focusElsewhere = ShownFrameOf(*first);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), first);
            const QImage afterKeys = ShownFrameOf(*first);
            EXPECT_NE(afterKeys, focusElsewhere) << "the style draws no focus here";
            EXPECT_EQ(onOpening, afterKeys) << "the focus shows only once a key is pressed";
            shown.reject();
            return shown.result();
        });
        opened.dialog->DoModal();
    }
}

namespace dialog_test {
// A field, a group of three radio buttons, a field: the group as a dialog
// makes it, by a shared parent or by a button group.
struct RadioGroupDialog {
    std::unique_ptr<Dialog> dialog = std::make_unique<Dialog>(105);
    QLineEdit* before = nullptr;
    QRadioButton* radios[3] = {};
    QLineEdit* after = nullptr;
};

RadioGroupDialog MakeRadioGroupDialog(bool buttonGroup)
{
    RadioGroupDialog made;
    Dialog& dialog = *made.dialog;
    auto* layout = new QVBoxLayout(&dialog);
    made.before = new QLineEdit(&dialog);
    layout->addWidget(made.before);
    auto* box = new QWidget(&dialog);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = buttonGroup ? new QButtonGroup(&dialog) : nullptr;
    for (int i = 0; i < 3; ++i) {
        // A button group's buttons share their parent with the fields.
        made.radios[i] = new QRadioButton(QStringLiteral("Choice %1").arg(i + 1), buttonGroup ? &dialog : box);
        (buttonGroup ? layout : boxLayout)->addWidget(made.radios[i]);
        if (group)
            group->addButton(made.radios[i]);
    }
    if (!buttonGroup)
        layout->addWidget(box);
    made.after = new QLineEdit(&dialog);
    layout->addWidget(made.after);
    return made;
}
}  // namespace dialog_test

// Tab and Shift+Tab reach a group of radio buttons on its checked button,
// as on every desktop, and the arrow keys move within the group: a group
// with no checked button, or whose checked button is disabled, is reached
// on its first button that takes the focus. A check made by the program
// after the opening moves the Tab stop with it.
TEST_F(DialogFixture, TabReachesARadioGroupOnItsCheckedButton)
{
    struct Case {
        const char* name;
        bool buttonGroup;
        int checked;  // -1 none
        int disabled; // -1 none
        int reached;
    };
    const Case cases[] = {
        {"shared parent, last checked", false, 2, -1, 2},
        {"button group, middle checked", true, 1, -1, 1},
        {"shared parent, none checked", false, -1, -1, 0},
        {"button group, checked and first disabled", true, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadioGroupDialog made = MakeRadioGroupDialog(c.buttonGroup);
        if (c.checked >= 0)
            made.radios[c.checked]->setChecked(true);
        if (c.disabled >= 0) {
            made.radios[c.disabled]->setEnabled(false);
            made.radios[c.checked]->setEnabled(false);
        }
        ModalHookScope hook([&](QDialog& shown) {
            shown.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
            made.before->setFocus();
            QTest::keyClick(made.before, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), made.radios[c.reached]) << "Tab";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), made.after) << "Tab out of the group";
            QTest::keyClick(made.after, Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), made.radios[c.reached]) << "Shift+Tab";
            // The arrows within the group, which a checked button follows.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QWidget* moved = QApplication::focusWidget();
            if (c.reached > 0 && c.disabled < 0) {
                EXPECT_EQ(moved, made.radios[c.reached - 1]) << "Up";
                EXPECT_TRUE(made.radios[c.reached - 1]->isChecked());
            }
            // Checked by the program while the keys are elsewhere.
            QRadioButton* chosen = made.radios[2];
            chosen->setEnabled(true);
            chosen->setChecked(true);
            made.before->setFocus();
            QTest::keyClick(made.before, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), chosen) << "Tab after the program's check";
            shown.reject();
            return shown.result();
        });
        made.dialog->DoModal();
    }
}
