// The firmware choice and progress dialogs, offscreen.
#include <gtest/gtest.h>

#include <thread>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DevTestSupport.h"
#include "DialogTestApp.h"
#include "app/BaseRessources.h"
#include "connexion/ConnexionServices.h"
#include "connexion/ProgressState.h"
#include "controls/IhmCtrlProgress.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmDlgAttenteProgressMAJFirmware.h"
#include "dialogs/IhmDlgChoixFirmware.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;
using k52::platform::Event;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A controller with one operating mode and one extension, and real package files in a temporary
// directory. A finder made by the fixture hands those files to the dialog and keeps each request,
// so a test sees both what was looked up and what was listed.
class FirmwareChoice : public ::testing::Test {
protected:
    FirmwareChoice()
    {
        DialogTestApp();
        controller.name = QStringLiteral("VX 12");
        controller.AddOperatingMode().number = 2;
        extension.name = QStringLiteral("XE 8");
        extension.position = 2;
        extension.firmwareName = QStringLiteral("W3TN");
        identity.base = &controller;
        identity.extension2 = &extension;
        // Bytes 9 and 10 hold the major and minor version of the controller's present firmware,
        // here 1.2. The test of a too old base lowers the second one to 1.
        identity.baseVersions[9] = 1;
        identity.baseVersions[10] = 2;
    }

    // Writes a package of `sections` sections that all carry the same version, and gives its path.
    QString Package(const QString& name, std::uint8_t major, std::uint8_t minor, std::uint8_t revision, int sections)
    {
        Bytes bytes;
        for (int i = 1; i <= sections; ++i) {
            const Bytes section = Section(Header(7, 2, major, minor, revision), Bytes(6, 0x11));
            bytes.insert(bytes.end(), section.begin(), section.end());
        }
        const QString path = dir.filePath(name);
        // The file is closed when this object goes out of scope, so the content is on disk before
        // the finder opens it.
        QFile file(path);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    // The packages the finder gives: controller versions, then extension ones.
    void Offer(std::vector<std::array<std::uint8_t, 3>> base, std::vector<std::array<std::uint8_t, 3>> extensions)
    {
        // A second call in the same test replaces the first offer instead of adding to it.
        baseOffer.clear();
        extensionOffer.clear();
        // A controller package gets four sections, an extension package only one. Version 1.2.5 is
        // written to "b_1_2_5.bk7", which lets a test recognise the chosen file by its name.
        for (const auto& v : base)
            baseOffer << Package(QStringLiteral("b_%1_%2_%3.bk7").arg(v[0]).arg(v[1]).arg(v[2]), v[0], v[1], v[2], 4);
        for (const auto& v : extensions)
            extensionOffer << Package(QStringLiteral("e_%1_%2_%3.bk7").arg(v[0]).arg(v[1]).arg(v[2]), v[0], v[1], v[2], 1);
    }

    // Call this before Initialise, which asks the finder for the packages. The finder holds on to
    // the fixture, so the dialog must not outlive it.
    void Prepare(CIhmDlgChoixFirmware& dialog, bool ethernet = false)
    {
        dialog.SetOperatingModes(&controller.OperatingModes());
        dialog.SetIdentity(&identity);
        dialog.SetEthernet(ethernet);
        dialog.SetFinder([this](const DevFirmwareRequest& request, bool headers, DevBinaryLink link) {
            requests.push_back(request);
            std::vector<std::unique_ptr<CDevBinaireDevice>> found;
            // A request without an extension is for the controller. The packages go back in the
            // order offered, so any sorting seen in a list is the dialog's work.
            for (const QString& path : request.extension ? extensionOffer : baseOffer)
                found.push_back(std::make_unique<CDevBinaireDevice>(path, request.extension, headers, link));
            return found;
        });
    }

    static QStringList Lines(CIhmDlgChoixFirmware& dialog, int list)
    {
        QStringList lines;
        auto* widget = dialog.Item<QListWidget>(list);
        for (int row = 0; row < widget->count(); ++row)
            lines << widget->item(row)->text();
        return lines;
    }

    QTemporaryDir dir;
    CDevVexa controller;
    CDevExtension extension;
    CIdentiteCible identity;
    QStringList baseOffer;
    QStringList extensionOffer;
    std::vector<DevFirmwareRequest> requests;
    k52::platform::ScriptedMessageHost messages;
    // Declared after `messages`, so that it stops using the host before the host is destroyed.
    k52::platform::MessageHostScope messageScope{messages};
};

TEST_F(FirmwareChoice, PackagesAreListedFromTheLowestVersionTheFirstSelected)
{
    // Offered out of order on purpose: the list must read 1.0.03, 1.2.05, 1.3.00, with the
    // revision on two digits.
    Offer({{1, 2, 5}, {1, 3, 0}, {1, 0, 3}}, {{2, 1, 0}, {1, 9, 9}});
    CIhmDlgChoixFirmware dialog;
    Prepare(dialog);
    dialog.SetLanguageIndex(12);
    dialog.Initialise();
    EXPECT_EQ(Lines(dialog, CIhmDlgChoixFirmware::kControllerList),
              (QStringList{QStringLiteral("1.0.03"), QStringLiteral("1.2.05"), QStringLiteral("1.3.00")}));
    EXPECT_EQ(dialog.Item<QListWidget>(CIhmDlgChoixFirmware::kControllerList)->currentRow(), 0);
    // The controller's update is ticked from the start. The extension's can be chosen but is left
    // to the user, and a place without an extension cannot be ticked.
    EXPECT_TRUE(dialog.Item<QCheckBox>(CIhmDlgChoixFirmware::kControllerBox)->isChecked());
    EXPECT_EQ(Lines(dialog, CIhmDlgChoixFirmware::kExtension1List),
              (QStringList{QStringLiteral("1.9.09"), QStringLiteral("2.1.00")}));
    EXPECT_TRUE(dialog.Item<QCheckBox>(CIhmDlgChoixFirmware::kExtension1Box)->isEnabled());
    EXPECT_FALSE(dialog.Item<QCheckBox>(CIhmDlgChoixFirmware::kExtension1Box)->isChecked());
    EXPECT_FALSE(dialog.Item<QCheckBox>(CIhmDlgChoixFirmware::kExtension2Box)->isEnabled());
    EXPECT_EQ(dialog.Item<QLabel>(CIhmDlgChoixFirmware::kControllerName)->text(), QStringLiteral("VX 12"));
    // Mode 2; a language outside 0 to 9 looks for language 0.
    ASSERT_EQ(requests.size(), 2u);
    // One lookup for the controller and then one for the extension; the empty second place causes
    // none.
    EXPECT_EQ(requests[0].controller, &controller);
    EXPECT_EQ(requests[0].mode, 2);
    EXPECT_EQ(requests[0].digitPosition, 0);
    EXPECT_EQ(requests[1].extension, &extension);

    // OK gives the chosen line's package.
    dialog.Item<QListWidget>(CIhmDlgChoixFirmware::kControllerList)->setCurrentRow(1);
    QTest::mouseClick(dialog.Item<QPushButton>(kIdOk), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), kIdOk);
    // Row 1 of the sorted list is 1.2.05, which was offered first, so the file follows the line
    // shown and not the order of the offer. The extension was not ticked, so it gives no file
    // although a package was listed.
    EXPECT_TRUE(dialog.GetBaseFile().endsWith(QStringLiteral("b_1_2_5.bk7")));
    EXPECT_TRUE(dialog.GetExtension1File().isEmpty());
}

TEST_F(FirmwareChoice, OverEthernetTheExtensionsCannotBeChosen)
{
    Offer({{1, 2, 5}}, {{2, 1, 0}});
    CIhmDlgChoixFirmware dialog;
    Prepare(dialog, true);
    dialog.Initialise();
    // A fitting package is offered, so it is the link alone that turns these controls off.
    for (const int id : {CIhmDlgChoixFirmware::kExtension1Box, CIhmDlgChoixFirmware::kExtension1List,
                         CIhmDlgChoixFirmware::kExtension1Name})
        EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_FALSE(dialog.Item<QCheckBox>(CIhmDlgChoixFirmware::kExtension1Box)->isChecked());
    // The packages are looked up for the Ethernet link.
    ASSERT_FALSE(requests.empty());
}

// The refusal comes on OK and not on ticking the box: the user gets a message, and the lists keep
// their lines for another choice.
TEST_F(FirmwareChoice, AnExtensionOnATooOldBaseIsRefusedAndTheDialogStays)
{
    identity.baseVersions[10] = 1;  // 1.1: no extension update
    Offer({{1, 2, 5}, {1, 0, 3}}, {{2, 1, 0}});
    CIhmDlgChoixFirmware dialog;
    Prepare(dialog);
    ModalHookScope hook([&](QDialog& shown) {
        auto& d = static_cast<CIhmDlgChoixFirmware&>(shown);
        // `click` ticks the box as a user would; it starts unticked.
        d.Item<QCheckBox>(CIhmDlgChoixFirmware::kExtension1Box)->click();
        QTest::mouseClick(d.Item<QPushButton>(kIdOk), Qt::LeftButton);
        EXPECT_EQ(d.result(), 0) << "the dialog stays open";
        EXPECT_EQ(Lines(d, CIhmDlgChoixFirmware::kControllerList).size(), 2);
        EXPECT_EQ(Lines(d, CIhmDlgChoixFirmware::kExtension1List).size(), 1);
        // OK was refused and left the result at 0, so Cancel is needed to end the modal run.
        QTest::mouseClick(d.Item<QPushButton>(kIdCancel), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, FormatText(LoadShellString(10002), {QStringLiteral("1")}));
    // Checks the end of the sentence as well, so a string missing its place for the number would
    // not pass just by matching itself.
    EXPECT_TRUE(messages.shown()[0].text.endsWith(QStringLiteral("l'extension 1")));
}

// Two ways to have nothing to choose: a controller with three operating modes, for which no
// package is looked up at all, and a lookup that finds none, which puts up a message.
TEST_F(FirmwareChoice, ThreeOperatingModesOrNothingFittingLeaveNothingToChoose)
{
    // With the mode 2 of the fixture this makes three.
    controller.AddOperatingMode().number = 3;
    controller.AddOperatingMode().number = 4;
    Offer({{1, 2, 5}}, {});
    {
        CIhmDlgChoixFirmware dialog;
        Prepare(dialog);
        dialog.Initialise();
        for (const int id : {CIhmDlgChoixFirmware::kControllerList, CIhmDlgChoixFirmware::kExtension1List,
                             CIhmDlgChoixFirmware::kExtension2List})
            EXPECT_TRUE(dialog.GetDlgItem(id)->isHidden()) << id;
        EXPECT_FALSE(dialog.GetDlgItem(kIdOk)->isEnabled());
        // A package was on offer, so the empty list shows that the dialog gave up before asking
        // the finder.
        EXPECT_TRUE(requests.empty());
    }
    // A controller with a single mode again, so that the search takes place. It is declared before
    // the second dialog, which uses it through `identity`.
    CDevVexa plain;
    plain.name = QStringLiteral("VX 12");
    plain.AddOperatingMode().number = 2;
    identity.base = &plain;
    identity.extension2 = nullptr;
    Offer({}, {});
    CIhmDlgChoixFirmware dialog;
    dialog.SetOperatingModes(&plain.OperatingModes());
    Prepare(dialog);
    // Prepare has just given the dialog the three modes of the fixture's controller. This line
    // puts the single mode back and must come after it.
    dialog.SetOperatingModes(&plain.OperatingModes());
    dialog.Initialise();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, FormatText(LoadShellString(37164), {QStringLiteral("K7DC27")}));
    EXPECT_FALSE(dialog.Item<QCheckBox>(CIhmDlgChoixFirmware::kControllerBox)->isChecked());
}

// Progress goes through state shared by the whole process: the fixture names this thread as the
// one that receives it and connects the host, then disconnects the host at the end so that nothing
// reaches it between tests.
class FirmwareProgress : public ::testing::Test {
protected:
    FirmwareProgress()
    {
        DialogTestApp();
        AttachConnexionUiThread();
        SetDllProgressHost(&GetProgressState());
    }
    ~FirmwareProgress() override { SetDllProgressHost(nullptr); }
    // As the loader calls it: on a worker thread, delivered on this one.
    static void FromWorker(std::int32_t total, std::uint32_t amount, std::uint32_t attempt, std::int32_t mode)
    {
        // The worker has ended before the events are run, so its call is already queued, and its
        // effect on the dialog is in place when this returns.
        std::thread([=] { FirmwareProgressCallback(total, amount, attempt, mode); }).join();
        QCoreApplication::processEvents();
    }
};

// Mode 0 adds a block to the position and mode 1 sets a total or an absolute position. An attempt
// above 1 raises the warning and adds nothing, and the next first attempt clears it.
TEST_F(FirmwareProgress, RetriedBlocksWarnAndAreNotCounted)
{
    CIhmDlgAttenteProgressMAJFirmware dialog(nullptr, QStringLiteral("Contrôleur : mise à jour"));
    dialog.Initialise();
    FromWorker(0, 100, 1, 0);
    EXPECT_EQ(dialog.GetPosition(), 0u) << "nothing before a total";
    // Sets the total to 1000 and the position to 0. The 100 sent before it is lost: the next block
    // brings the bar to 300, not 400.
    FromWorker(1000, 0, 1, 1);
    FromWorker(0, 300, 1, 0);
    EXPECT_EQ(dialog.Bar()->GetPos(), 300u);
    FromWorker(0, 200, 2, 0);
    EXPECT_EQ(dialog.GetPosition(), 300u) << "the retried block is not counted";
    EXPECT_EQ(dialog.GetWarning(), FormatText(LoadShellString(41238), {QStringLiteral("2")}));
    EXPECT_EQ(dialog.Item<QLabel>(CIhmDlgAttenteProgressMAJFirmware::kWarning)->text(), dialog.GetWarning());
    // 300 + 100 = 400: the 200 of the second attempt has left no trace in the position.
    FromWorker(0, 100, 1, 0);
    EXPECT_EQ(dialog.GetPosition(), 400u);
    EXPECT_TRUE(dialog.GetWarning().isEmpty());
    FromWorker(0, 350, 1, 1);
    EXPECT_EQ(dialog.GetPosition(), 400u) << "an absolute position below changes nothing";
    // The generic transfer state is left alone.
    EXPECT_EQ(GetProgressState().Peek().position, 0u);
}

// What was told before the window opened (a load that ended within its first
// short wait) shows on the bar at once; the end of each part moves the bar
// to where the parts so far end, never past the blocks already counted
// twice.
TEST_F(FirmwareProgress, TheBarShowsWhatWasToldBeforeItAndEachPartEndsWhereItShould)
{
    CIhmDlgAttenteProgressMAJFirmware dialog(nullptr, QString());
    dialog.SetTotal(10000);
    FromWorker(0, 2048, 1, 0);
    // The first part runs from 0 to 3000. Only 2048 were counted in blocks, so its end moves the
    // bar up by the 952 left.
    dialog.Advance(3000);
    dialog.Initialise();
    EXPECT_EQ(dialog.Bar()->GetMaximum(), 10000u);
    EXPECT_EQ(dialog.Bar()->GetPos(), 3000u);
    // The next part's blocks, then its end.
    FromWorker(0, 2048, 1, 0);
    FromWorker(0, 2048, 1, 0);
    EXPECT_EQ(dialog.Bar()->GetPos(), 3000u + 2 * 2048);
    // The second part starts at 3000 and ends at 3000 + 4100 = 7100. Its blocks had already
    // brought the bar to 7096, so it moves by 4; adding the whole part to the bar would have given
    // 11196.
    dialog.Advance(4100);
    EXPECT_EQ(dialog.Bar()->GetPos(), 7100u) << "the part's blocks are not counted again";
}

// The hook calls the timer by hand, so the ticks are counted without any real waiting.
TEST_F(FirmwareProgress, TheDialogEndsTenTicksAfterTheWorkerAndCanRunAgain)
{
    CIhmDlgAttenteProgressMAJFirmware dialog(nullptr, QString());
    EXPECT_EQ(dialog.GetText(), LoadShellString(41230));
    // The second run uses the same dialog, so the count of ticks left by the first must have been
    // started afresh.
    for (int run = 0; run < 2; ++run) {
        // A manual event stays set once raised, so each later tick still finds the work done.
        Event done(Event::ResetMode::Manual);
        // Stays at -1 if the hook is never called, which fails the comparison below.
        int ticksAfter = -1;
        ModalHookScope hook([&](QDialog& shown) {
            auto& d = static_cast<CIhmDlgAttenteProgressMAJFirmware&>(shown);
            d.OnTimer();
            EXPECT_EQ(d.result(), 0);
            // Raised from another thread, as a worker would do, and joined so that the next tick
            // is sure to see it.
            std::thread([&done] { done.Set(); }).join();
            d.OnTimer();
            // The tick just before notices the end; these are the ones that follow it. The limit
            // of 20 turns a dialog that never ends into a failed test instead of an endless loop.
            for (ticksAfter = 0; ticksAfter < 20 && d.result() == 0; ++ticksAfter)
                d.OnTimer();
            return d.result();
        });
        // The first run leaves its OK in the dialog. Without this the second run would start with
        // a result and the check for 0 after its first tick would fail.
        dialog.setResult(0);
        EXPECT_EQ(dialog.RunUntilDone(done), kIdOk);
        EXPECT_EQ(ticksAfter, CIhmDlgAttenteProgressMAJFirmware::kTicksAfterDone);
    }
}

// The reconnection text takes the place of the dialog's own only while it lasts: switching it off
// brings "Titre" back and hides the animation.
TEST_F(FirmwareProgress, ReconnectionShowsItsTextAndTheAnimation)
{
    CIhmDlgAttenteProgressMAJFirmware dialog(nullptr, QStringLiteral("Titre"));
    dialog.Initialise();
    QWidget* animation = dialog.GetDlgItem(CIhmDlgAttenteProgressMAJFirmware::kAnimation);
    auto* text = dialog.Item<QLabel>(CIhmDlgAttenteProgressMAJFirmware::kText);
    EXPECT_TRUE(animation->isHidden());
    dialog.SetReconnection(true);
    EXPECT_EQ(text->text(), LoadShellString(41224));
    EXPECT_FALSE(animation->isHidden());
    const QMovie* movie = static_cast<QLabel*>(animation)->movie();
    ASSERT_NE(movie, nullptr);
    // More than one frame shows that the picture was really loaded as an animation; a movie that
    // could not be read has no frames to count.
    EXPECT_GT(movie->frameCount(), 1);
    dialog.SetReconnection(false);
    EXPECT_EQ(text->text(), QStringLiteral("Titre"));
    EXPECT_TRUE(animation->isHidden());
}

}  // namespace
