// The recording settings (533) and scenario settings (534) dialogs on a
// trace session and an executor of the test's own.
#include <QCheckBox>
#include <QLineEdit>

#include "InstruWorkshop.h"
#include "ihminstru/IhmInstruParam.h"
#include "ihminstru/IhmInstruPlay.h"
#include "instru/cmd/CommandFactoryMap.h"
#include "instru/cmd/InstruCmdBase.h"
#include "instru/InstruStorage.h"
#include "platform/ui/ModalRun.h"

namespace {

// Rebuilds the option word from the ticked boxes alone, so a test can compare everything the
// dialog shows with one number. A bit without a box in kOptionBoxes can't appear in the result.
std::uint16_t ShownOptions(const CIhmInstruParam& dialog)
{
    std::uint16_t options = 0;
    for (const CIhmInstruParam::OptionBox& box : CIhmInstruParam::kOptionBoxes)
        if (dialog.Item<QCheckBox>(box.id)->isChecked())
            options |= box.bit;
    return options;
}

}  // namespace

TEST_F(InstruWorkshop, RecordingSettingsShowTheFolderAndEachOptionBit)
{
    // The ids and bits are written out here rather than taken from kOptionBoxes, so a wrong pair
    // in the dialog's own table fails the test.
    const struct {
        int box;
        std::uint16_t bit;
    } kBoxes[] = {{8769, 0x0001}, {8584, 0x0008}, {8587, 0x0010}, {8585, 0x0020},
                  {8586, 0x0040}, {8588, 0x0080}, {8589, 0x0100}, {2196, 0x0200}};
    for (const auto& expected : kBoxes) {
        SCOPED_TRACE(expected.box);
        // One bit at a time: exactly one box may be ticked on each pass, so two boxes with swapped
        // bits or a box tied to several bits are caught.
        session.SetOptions(expected.bit);
        CIhmInstruParam dialog(session);
        dialog.Initialise();
        EXPECT_EQ(dialog.Item<QLineEdit>(CIhmInstruParam::kFolder)->text(), session.GetFolder(QString()));
        EXPECT_FALSE(dialog.Item<QLineEdit>(CIhmInstruParam::kFolder)->isEnabled());
        for (const auto& other : kBoxes)
            EXPECT_EQ(dialog.Item<QCheckBox>(other.box)->isChecked(), other.box == expected.box) << other.box;
    }
    CIhmInstruParam dialog(session);
    dialog.Initialise();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Paramètres d'enregistrement"));
    EXPECT_EQ(dialog.Item<QCheckBox>(2196)->text(), QStringLiteral("//Inclure Keep Alive"));
    EXPECT_EQ(dialog.Item<QCheckBox>(8589)->text(),
              QStringLiteral("Enregistrer les données executées et restituées par le chargeur (DC46)"));
}

TEST_F(InstruWorkshop, RecordingSettingsWriteExactlyTheShownBits)
{
    // Bits the dialog does not show are cleared too.
    session.SetOptions(0xFFFF);
    {
        CIhmInstruParam dialog(session);
        dialog.Initialise();
        for (const CIhmInstruParam::OptionBox& box : CIhmInstruParam::kOptionBoxes)
            dialog.Item<QCheckBox>(box.id)->setChecked(false);
        dialog.OnCommand(k52::ui::kIdOk);
        EXPECT_EQ(dialog.result(), k52::ui::kIdOk);
        // The eight bits of the first test add up to 0x03F9, so 0xFFFF also held bits outside
        // them, such as 0x0002. Zero here means OK replaces the whole word instead of merging the
        // boxes into it.
        EXPECT_EQ(session.GetOptions(), 0);
    }
    {
        // Starts from the 0 stored by the first dialog, so the result holds just the two ticks:
        // 0x0008 | 0x0200 = 0x0208.
        CIhmInstruParam dialog(session);
        dialog.Initialise();
        dialog.Item<QCheckBox>(8584)->setChecked(true);
        dialog.Item<QCheckBox>(2196)->setChecked(true);
        dialog.OnCommand(k52::ui::kIdOk);
        EXPECT_EQ(session.GetOptions(), 0x0208);
    }
    // Options changed elsewhere (a recorded options command) show on the next opening.
    session.SetOptions(kInstruMonitoring | kInstruLoaderCall);
    CIhmInstruParam dialog(session);
    dialog.Initialise();
    EXPECT_EQ(ShownOptions(dialog), kInstruMonitoring | kInstruLoaderCall);
}

TEST_F(InstruWorkshop, RecordingSettingsShowTheOptionsOfAnOptionsCommand)
{
    // A scenario's options command (user family, code 17) changes the trace
    // session's options; the dialog opened afterwards shows exactly them.
    session.SetOptions(0xFFFF);
    const CommandFactoryMap factory;
    const std::unique_ptr<CInstruCmdBase> command = factory.Create(31, 17, QStringLiteral("RECORD_OPTIONS"));
    ASSERT_TRUE(command);
    pugi::xml_document document;
    // The command's text is decimal: 520 is 512 + 8, the same 0x0208 as in the test above.
    ASSERT_TRUE(document.load_string("<DATA_IN><Options>520</Options></DATA_IN>"));
    CInstruStorage storage;
    ASSERT_EQ(command->Parse(document.first_child(), storage), 0);
    // No session is handed over: the command reaches the one the fixture installed, and its value
    // replaces the 0xFFFF set above.
    ASSERT_TRUE(command->Execute(nullptr));
    EXPECT_EQ(session.GetOptions(), 0x0208);

    CIhmInstruParam dialog(session);
    dialog.Initialise();
    EXPECT_EQ(ShownOptions(dialog), 0x0208);
    // OK with no box touched must give back the same word, or merely accepting the dialog would
    // alter the options.
    dialog.OnCommand(k52::ui::kIdOk);
    EXPECT_EQ(session.GetOptions(), 0x0208);
}

TEST_F(InstruWorkshop, RecordingSettingsBrowseForTheFolder)
{
    const QString before = session.GetFolder(QString());
    QTemporaryDir chosen;
    k52::ui::FolderChoice asked;
    bool answer = false;
    // Takes the place of a real folder window. It captures by reference, so setting `answer` later
    // turns the same chooser from cancelling to accepting; the fixture's destructor removes it
    // once these locals are gone.
    k52::ui::SetFolderChooser([&](k52::ui::FolderChoice& choice) {
        // Copied before the folder is overwritten, so `asked` keeps what the dialog proposed.
        asked = choice;
        if (answer)
            choice.folder = chosen.path();
        return answer;
    });
    CIhmInstruParam dialog(session);
    dialog.Initialise();
    dialog.OnCommand(CIhmInstruParam::kBrowse);
    EXPECT_EQ(asked.title, QStringLiteral("Sélectionner le répertoire de destination pour l'exportation"));
    EXPECT_EQ(asked.folder, before) << "it opens on the current folder";
    EXPECT_EQ(dialog.Item<QLineEdit>(CIhmInstruParam::kFolder)->text(), before) << "a cancelled chooser keeps it";

    answer = true;
    dialog.OnCommand(CIhmInstruParam::kBrowse);
    EXPECT_EQ(dialog.Item<QLineEdit>(CIhmInstruParam::kFolder)->text(), chosen.path());
    EXPECT_EQ(session.GetFolder(QString()), before) << "nothing is written before OK";
    dialog.OnCommand(k52::ui::kIdOk);
    // The session hands the folder back with a closing slash that the field and
    // QTemporaryDir::path() don't have.
    EXPECT_EQ(session.GetFolder(QString()), chosen.path() + u'/');
}

TEST_F(InstruWorkshop, RecordingSettingsNeverTakeAnEmptyFolder)
{
    const QString before = session.GetFolder(QString());
    ASSERT_FALSE(before.isEmpty()) << "the session always answers a folder";
    // A chooser that says OK but hands back no folder changes nothing.
    k52::ui::SetFolderChooser([](k52::ui::FolderChoice& choice) {
        // Accepting with an empty folder is not the same as cancelling: the dialog has to look at
        // the text as well as at the returned value.
        choice.folder.clear();
        return true;
    });
    CIhmInstruParam dialog(session);
    dialog.Initialise();
    dialog.OnCommand(CIhmInstruParam::kBrowse);
    EXPECT_EQ(dialog.Item<QLineEdit>(CIhmInstruParam::kFolder)->text(), before);
    // A ticked box shows that OK still saves the options while the folder stays as it was.
    dialog.Item<QCheckBox>(8769)->setChecked(true);
    dialog.OnCommand(k52::ui::kIdOk);
    EXPECT_EQ(dialog.result(), k52::ui::kIdOk);
    EXPECT_EQ(session.GetFolder(QString()), before);
    EXPECT_EQ(session.GetOptions() & kInstruRawResultFile, kInstruRawResultFile);
}

TEST_F(InstruWorkshop, ScenarioSettingsChooseAnExistingFile)
{
    CIhmInstruPlay dialog(executor);
    dialog.Initialise();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Paramètres d'exécution"));
    EXPECT_TRUE(dialog.Item<QLineEdit>(CIhmInstruPlay::kPath)->text().isEmpty());
    dialog.OnCommand(k52::ui::kIdOk);
    // A result of 0 means the dialog hasn't been closed; the same object goes on to the browse
    // command below.
    EXPECT_EQ(dialog.result(), 0) << "an empty path keeps it open";

    // Writes a real file in the fixture's scenario folder; the scenario is only chosen here, never
    // run.
    const QString scenario = WaitingScenario();
    k52::ui::FileChoice asked;
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        asked = choice;
        choice.fileName = scenario;
        return true;
    });
    dialog.OnCommand(CIhmInstruPlay::kOpen);
    EXPECT_TRUE(asked.open) << "the file must exist";
    const QList<k52::ui::FileFilter> filters = {{QStringLiteral("Fichiers XML et log"), QStringLiteral("*.xml;*.log")},
                                                {QStringLiteral("Fichiers XML"), QStringLiteral("*.xml")},
                                                {QStringLiteral("Fichiers log"), QStringLiteral("*.log")},
                                                {QStringLiteral("Tous les fichiers"), QStringLiteral("*.*")}};
    // List equality checks the order too, so the combined XML and log filter has to come first.
    EXPECT_EQ(asked.filters, filters);
    EXPECT_EQ(dialog.Item<QLineEdit>(CIhmInstruPlay::kPath)->text(), scenario);
    EXPECT_TRUE(executor.GetScenarioFile().isEmpty()) << "nothing is set before OK";
    dialog.OnCommand(k52::ui::kIdOk);
    EXPECT_EQ(dialog.result(), k52::ui::kIdOk);
    EXPECT_EQ(executor.GetScenarioFile(), scenario);

    // The next opening shows the executor's file.
    CIhmInstruPlay again(executor);
    again.Initialise();
    EXPECT_EQ(again.Item<QLineEdit>(CIhmInstruPlay::kPath)->text(), scenario);
}
