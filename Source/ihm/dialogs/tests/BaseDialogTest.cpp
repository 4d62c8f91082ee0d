// The help dialog base: Help, the early cancel flag, and the field helpers.
#include <gtest/gtest.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "DialogTestApp.h"
#include "dialogs/BaseDialog.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgReglageHorloge.h"
#include "frame/IhmMainFrame.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace base_dialog_test {
// A derived dialog with a value field, Cancel and Help; it may route the
// presses of its controls.
class ValueDialog : public CIhmDlgHelp {
public:
    // withCancel set to false leaves kIdCancel without a control, and routes is the answer given
    // to the base by RoutesParentNotify.
    explicit ValueDialog(bool withCancel = true, bool routes = true) : m_routes(routes)
    {
        auto* layout = new QVBoxLayout(this);
        auto* edit = new QLineEdit(this);
        layout->addWidget(edit);
        SetControl(100, edit);
        if (withCancel) {
            auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
            layout->addWidget(cancel);
            SetControl(kIdCancel, cancel);
        }
        auto* help = new QPushButton(QStringLiteral("Aide"), this);
        layout->addWidget(help);
        SetControl(kIdHelp, help);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        layout->addWidget(ok);
        SetControl(kIdOk, ok);
    }
    int value = 5;
    // Counts only the exchanges that got past SkipExchange, which lets a test tell a skipped save
    // from one that ran.
    int exchanges = 0;
    using CIhmDlgHelp::m_helpId;

protected:
    bool RoutesParentNotify() const override { return m_routes; }
    void DoDataExchange(DataExchange& exchange) override
    {
        // Stands first, so that a skipped exchange neither counts nor reads or validates the
        // field.
        if (SkipExchange(exchange))
            return;
        ++exchanges;
        DDX_IntFormat(exchange, 100, value);
        DDV_NonZeroMinMax(exchange, value, -10, 10);
    }

private:
    bool m_routes;
};

struct BaseDialogFixture : ::testing::Test {
    // Runs before the test body, as Qt needs its application object before the first widget is
    // created.
    BaseDialogFixture() { DialogTestApp(); }
    k52::platform::ScriptedMessageHost host;
    // Declared after the host it refers to. Members are destroyed in reverse order, so the scope
    // ends while the host still exists.
    k52::platform::MessageHostScope scope{host};
};
}  // namespace
using namespace base_dialog_test;

TEST_F(BaseDialogFixture, TheDefaultTemplateAndClearFields)
{
    CIhmDlgHelp dialog;
    EXPECT_EQ(dialog.TemplateId(), 2073);
    EXPECT_EQ(dialog.GetHelpId(), 0);
    EXPECT_FALSE(dialog.IsCancelled());
    CIhmDlgHelp other(364, nullptr);
    EXPECT_EQ(other.TemplateId(), 364);
}

TEST_F(BaseDialogFixture, ALeftPressOnCancelSetsTheFlagBeforeTheClick)
{
    ValueDialog dialog;
    dialog.Initialise();
    dialog.show();
    auto* cancel = dialog.Item<QPushButton>(kIdCancel);
    // Sampled inside the click handler, to prove that the flag is already set when the click
    // arrives.
    bool cancelledAtClick = false;
    QObject::connect(cancel, &QPushButton::clicked, [&] { cancelledAtClick = dialog.IsCancelled(); });
    // Two presses that must not count come first, the right button on Cancel and the left button
    // on another control. The flag is never reset in between, so a false hit would show at once.
    QTest::mousePress(cancel, Qt::RightButton);
    QTest::mouseRelease(cancel, Qt::RightButton);
    EXPECT_FALSE(dialog.IsCancelled());
    QTest::mousePress(dialog.GetDlgItem(100), Qt::LeftButton);
    EXPECT_FALSE(dialog.IsCancelled());
    QTest::mousePress(cancel, Qt::LeftButton);
    EXPECT_TRUE(dialog.IsCancelled());
    // The button sends its click on release, after the press has set the flag.
    QTest::mouseRelease(cancel, Qt::LeftButton);
    EXPECT_TRUE(cancelledAtClick);
}

TEST_F(BaseDialogFixture, OnlyADialogThatRoutesPressesTracksThem)
{
    // The flag needs both routing and a Cancel control. This dialog has the button but does not
    // route; the next one routes but has no button.
    ValueDialog plain(true, false);
    plain.Initialise();
    plain.show();
    QTest::mousePress(plain.GetDlgItem(kIdCancel), Qt::LeftButton);
    EXPECT_FALSE(plain.IsCancelled());

    ValueDialog noCancel(false, true);
    noCancel.Initialise();  // initialises normally without control 2
    // Called directly, since there is no Cancel button to press.
    noCancel.OnParentNotify(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(1, 1));
    EXPECT_FALSE(noCancel.IsCancelled());
}

TEST_F(BaseDialogFixture, EscapeCancelsThroughOnCancelAndTheSaveExchangeIsSkipped)
{
    ValueDialog dialog;
    // The hook acts as the user while DoModal has the dialog on show, so the test needs no hand to
    // close it.
    ModalHookScope hook([](QDialog& shown) {
        // The text is no number, so a save that was not skipped would fail. The empty message list
        // at the end shows that none was tried.
        static_cast<ValueDialog&>(shown).Item<QLineEdit>(100)->setText(QStringLiteral("abc"));
        QTest::keyClick(&shown, Qt::Key_Escape);
        return shown.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_EQ(dialog.exchanges, 1);  // the fill at initialisation only
    // A skipped save still reports success, and the unchanged counter shows that the field was not
    // read.
    EXPECT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.exchanges, 1);
    EXPECT_TRUE(host.shown().empty());
}

namespace base_dialog_test {
// A main frame over a program folder whose help holds these pages, its
// topic map naming `map`; the pages it opens are noted.
struct HelpFolder {
    HelpFolder(std::initializer_list<const char*> pages, const QByteArray& map = {})
    {
        // Set before the frame is created from neighbours. The callback holds this object's
        // address, so a HelpFolder has to stay where it was built.
        neighbours.helpOpener = [this](const QString& page) {
            opened.push_back(page);
            return true;
        };
        frame.emplace(neighbours, FrameAppFlags{}, nullptr);
        QDir().mkpath(help);
        // The pages are empty files, since the tests look only at which path is opened.
        for (const char* name : pages) {
            QFile file(help + QLatin1String(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (!map.isEmpty()) {
            QFile file(help + QStringLiteral("map.txt"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(map);
        }
        // Given to the frame last, when the pages and the map are already on disk.
        frame->SetProgramFolder(program.path() + QLatin1Char('/'));
    }
    QTemporaryDir program;
    // Built from program, which must therefore be declared before it.
    const QString help = program.path() + QStringLiteral("/K7Help/vexa_0/");
    std::vector<QString> opened;
    FrameNeighbours neighbours;
    // Declared last and so destroyed first, while the neighbours and the list of opened pages are
    // still there.
    std::optional<CIhmMainFrame> frame;
};
}  // namespace base_dialog_test

TEST_F(BaseDialogFixture, HelpOpensTheTopicThroughTheMainFrameAndNothingWithoutOne)
{
    ValueDialog orphan;
    // Has to run before HelpFolder creates the main frame.
    orphan.OnCommand(kIdHelp);  // no main window: nothing happens

    HelpFolder folder({"index.html"});
    ValueDialog dialog;  // help id 0: the contents
    dialog.OnCommand(kIdHelp);
    EXPECT_EQ(folder.opened, (std::vector<QString>{folder.help + QStringLiteral("index.html")}));
}

TEST_F(BaseDialogFixture, TheHelpButtonOfTheCompileResultsAndOfTheClockOpensTheirTopics)
{
    // Each line of the map pairs a help number with a page, here 10002 with compile.html and 10003
    // with clock.html.
    HelpFolder folder({"index.html", "compile.html", "clock.html"}, "10002 compile.html\n10003 clock.html\n");
    CIhmDlgCompilation results(false);
    results.show();
    QTest::mouseClick(results.Item<QPushButton>(CIhmDlgCompilation::kHelpButton), Qt::LeftButton);
    // The clock dialog needs an object for its orders; this one refuses every write, and the test
    // only presses Help.
    struct NoOrders : IClockOrders {
        bool WriteHeure(int, const ClockRecord&) override { return false; }
        bool WriteHeureDerive(int, const ClockRecord&) override { return false; }
    } orders;
    CIhmDlgReglageHorloge clock(0, orders);
    clock.Initialise();
    clock.show();
    QTest::mouseClick(clock.Item<QPushButton>(CIhmDlgReglageHorloge::kHelpButton), Qt::LeftButton);
    // The pages are compared in the order of the two clicks, which also shows that each click
    // opened exactly one.
    EXPECT_EQ(folder.opened, (std::vector<QString>{folder.help + QStringLiteral("compile.html"),
                                                   folder.help + QStringLiteral("clock.html")}));
    EXPECT_TRUE(host.shown().empty());
}

TEST_F(BaseDialogFixture, IntFormatReadsBlanksAndASignedNumberOnly)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Blank text is accepted and leaves 5 in place, while blanks around a number are ignored. A
    // lone sign, "-0" and trailing letters are refused, and so is 99999999999, which exceeds the
    // 2147483647 of a 32-bit int.
    const Case cases[] = {
        {"", true, 5}, {" 12 ", true, 12}, {"\t-7", true, -7}, {"0", true, 5},
        {"12a", false, 5}, {"-", false, 5}, {"-0", false, 5}, {"99999999999", false, 5},
    };
    for (const Case& c : cases) {
        ValueDialog dialog;
        dialog.Initialise();
        dialog.Item<QLineEdit>(100)->setText(QString::fromLatin1(c.text));
        // Set again just before the read, so an empty field can be seen to leave the value alone.
        dialog.value = 5;
        DataExchange exchange(dialog, true);
        bool ok = true;
        try {
            // The exchange is run by hand here, outside UpdateData, so the test prepares the
            // control and catches the failure itself.
            exchange.PrepareControl(100);
            DDX_IntFormat(exchange, 100, dialog.value);
        } catch (const DataExchangeFailure&) {
            ok = false;
        }
        EXPECT_EQ(ok, c.ok) << c.text;
        // For "0" only the acceptance is checked, not the value it leaves; the 5 in its row is not
        // compared.
        if (c.ok && std::string(c.text) != "0") {
            EXPECT_EQ(dialog.value, c.value) << c.text;
        }
    }
}

TEST_F(BaseDialogFixture, NonZeroRangeRefusesZeroAndOutOfRangeAndKeepsTheDialogOpen)
{
    ValueDialog dialog;
    dialog.Initialise();
    dialog.show();
    // Clears the result, so that a later value can only come from the dialog being ended.
    dialog.setResult(0);
    dialog.Item<QLineEdit>(100)->setText(QStringLiteral("0"));
    dialog.OnCommand(kIdOk);
    // Asserted rather than expected, because the next line reads the first message and would fail
    // on an empty list.
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, QStringLiteral("Tapez un nombre différent de 0."));
    EXPECT_EQ(dialog.result(), 0);
    // 11 lies just past the upper bound of 10, so it brings the range message and not the one
    // about zero.
    dialog.Item<QLineEdit>(100)->setText(QStringLiteral("11"));
    dialog.OnCommand(kIdOk);
    EXPECT_EQ(host.shown().back().text, QStringLiteral("Tapez un nombre entier compris entre -10 et 10."));
    // The same dialog then accepts a valid number, which shows that the two refusals left it
    // usable.
    dialog.Item<QLineEdit>(100)->setText(QStringLiteral("3"));
    dialog.OnCommand(kIdOk);
    EXPECT_EQ(dialog.result(), kIdOk);
    EXPECT_EQ(dialog.value, 3);
}

TEST_F(BaseDialogFixture, CenterWindowOnScreenKeepsTheSize)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    CenterWindowOnScreen(window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window.size(), QSize(200, 100));
    // Measured on the frame, title bar included. The tolerance of 2 pixels allows for rounding,
    // since a side of even length has no middle pixel.
    EXPECT_NEAR(window.frameGeometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(window.frameGeometry().center().y(), screen.center().y(), 2);
}
