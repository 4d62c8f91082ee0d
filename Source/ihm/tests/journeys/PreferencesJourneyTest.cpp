// The preferences from the File menu: a new interface language is stored as
// "Lang" in the user's settings file for the next start, and the controller
// language that follows it reloads the simulator, whose panel then speaks it.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SimulationSteps.h"
#include "sim/IhmFaceAvantView.h"

using journey::Workshop;

// Named: the journeys compile in one batch.
namespace preferences_journey {

// The list a person sees to the right of its caption, on the caption's row.
QComboBox* ListRightOf(QWidget* caption)
{
    if (!caption)
        return nullptr;
    QWidget* window = caption->window();
    const QPoint middle = caption->mapTo(window, QPoint(caption->width(), caption->height() / 2));
    for (int beyond = 2; beyond < 400; beyond += 3) {
        QWidget* found = window->childAt(middle + QPoint(beyond, 0));
        for (; found && found != window; found = found->parentWidget())
            if (auto* list = qobject_cast<QComboBox*>(found))
                return list;
    }
    return nullptr;
}

// Opens the list by a click and clicks its line of that text; false when
// the list or the line never shows.
bool ChooseInList(Workshop& workshop, QComboBox* list, const QString& text)
{
    if (!list || !list->isEnabled())
        return false;
    workshop.Click(list);
    QAbstractItemView* lines = list->view();
    if (!Workshop::WaitFor([&] { return lines->isVisible(); }))
        return false;
    const QModelIndexList found =
        lines->model()->match(lines->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    workshop.Click(lines->viewport(), lines->visualRect(found.front()).center());
    return Workshop::WaitFor([&] { return !lines->isVisible(); });
}

// The line of the user's settings files (under the test's home) that holds
// the interface language, empty when none does.
QString StoredLanguageLine(const QString& home)
{
    QDirIterator files(home + QStringLiteral("/config"), {QStringLiteral("*.ini")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.trimmed().startsWith("Lang="))
                return QString::fromUtf8(line.trimmed());
    }
    return {};
}

// Opens File > Preferences, notes the workshop language shown, chooses
// `language` there and confirms; the message boxes that follow are answered
// and their texts noted. Empty `language`: the dialog is cancelled.
struct LanguageVisit {
    QString shown;
    QStringList said;
    bool answered = false;
};
LanguageVisit VisitWorkshopLanguage(Workshop& workshop, const QString& language, int boxes)
{
    LanguageVisit visit;
    workshop.WhenModalShows([&](QWidget& dialog) {
        QComboBox* interface = ListRightOf(workshop.WithText(QStringLiteral("Langue de l'ostrane"), &dialog));
        if (interface)
            visit.shown = interface->currentText();
        QWidget* ok = workshop.WithText(QStringLiteral("OK"), &dialog);
        if (ok && ChooseInList(workshop, interface, language))
            workshop.Click(ok);
        else
            workshop.Key(Qt::Key_Escape);
    });
    for (int box = 0; box < boxes; ++box) {
        workshop.WhenModalShows([&](QWidget& window) {
            if (auto* message = qobject_cast<QMessageBox*>(&window))
                visit.said << message->text();
            if (QWidget* ok = workshop.WithText(QStringLiteral("OK"), &window))
                workshop.Click(ok);
            else
                workshop.Key(Qt::Key_Return);
        });
    }
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Préférences...")});
    visit.answered = workshop.ModalsAnswered();
    return visit;
}

// The panel's display as a person reads it: its wide characters as letters.
QString PanelText(const CIhmFaceAvantView& face)
{
    return face.DisplayText().normalized(QString::NormalizationForm_KC);
}

}  // namespace preferences_journey

namespace pj = preferences_journey;

// English chosen as the workshop's language: the controller language follows
// it to English, OK says the window keeps its language until the next start
// and that the controller's binary is to be updated; "Lang" holds English's
// index in the settings file; in simulation the panel's menu reads English.
TEST(PreferencesJourney, EnglishChosenIsStoredForTheNextStartAndTheSimulatorSpeaksIt)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        EXPECT_TRUE(pj::StoredLanguageLine(workshop.Home()).isEmpty()) << "nothing stored before";
        std::string missed = "the preferences";
        QString controllerShown;
        workshop.WhenModalShows([&](QWidget& dialog) {
            QComboBox* interface = pj::ListRightOf(workshop.WithText(QStringLiteral("Langue de l'ostrane"), &dialog));
            QComboBox* controller = pj::ListRightOf(workshop.WithText(QStringLiteral("Langue du contrôleur"), &dialog));
            if (!controller)
                missed = "the controller language's list";
            else if (!pj::ChooseInList(workshop, interface, QStringLiteral("Anglais")))
                missed = "English in the workshop language's list";
            else
                missed.clear();
            if (controller)
                controllerShown = controller->currentText();
            if (QWidget* ok = workshop.WithText(QStringLiteral("OK"), &dialog); missed.empty() && ok)
                workshop.Click(ok);
            else
                workshop.Key(Qt::Key_Escape);
        });
        QStringList said;
        for (int box = 0; box < 2; ++box) {
            workshop.WhenModalShows([&](QWidget& window) {
                if (auto* message = qobject_cast<QMessageBox*>(&window))
                    said << message->text();
                if (QWidget* ok = workshop.WithText(QStringLiteral("OK"), &window))
                    workshop.Click(ok);
                else
                    workshop.Key(Qt::Key_Return);
            });
        }
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Préférences...")});
        ASSERT_EQ(missed, "");
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_EQ(controllerShown, QStringLiteral("Anglais")) << "the controller language follows";
        EXPECT_EQ(said, (QStringList{
                            QStringLiteral("Vous devez fermer l'application et la relancer pour l'utiliser dans la "
                                           "nouvelle langue."),
                            QStringLiteral("Vous devez mettre à jour le binaire de votre contrôleur pour prendre en "
                                           "compte la nouvelle langue"),
                        }));
        EXPECT_EQ(pj::StoredLanguageLine(workshop.Home()), QStringLiteral("Lang=1"));

        // The simulated controller's panel: OK opens its menu, in English.
        ASSERT_TRUE(journey::NewProgram(workshop));
        ASSERT_TRUE(journey::StartSimulation(workshop));
        CIhmFaceAvantView* face = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            face = workshop.Window().findChild<CIhmFaceAvantView*>();
            return face && face->isVisible() && !face->DisplayText().trimmed().isEmpty();
        })) << "the panel shows";
        const QPoint ok = CIhmFaceAvantView::KeyRect(CIhmFaceAvantView::kKeyOk).center();
        workshop.Click(face, ok);
        EXPECT_TRUE(Workshop::WaitFor([&] { return pj::PanelText(*face).contains(QStringLiteral("RUN/STOP")); }))
            << pj::PanelText(*face).toStdString();
        EXPECT_FALSE(pj::PanelText(*face).contains(QStringLiteral("MARCHE/ARRET")));

        // Back to edition before the program ends: the panel's reads stop.
        EXPECT_TRUE(journey::StopSimulation(workshop));
        EXPECT_TRUE(Workshop::WaitFor([&] { return !face->isVisible(); }));
    }));
}

// Running in French, English chosen and then French again before any
// restart: the preferences show the pending English choice, taking it back
// asks for no restart, and "Lang" holds French for the next start.
TEST(PreferencesJourney, AWorkshopLanguageChoiceIsTakenBackBeforeTheRestart)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const QString restart =
            QStringLiteral("Vous devez fermer l'application et la relancer pour l'utiliser dans la nouvelle langue.");
        const QString updateBinary = QStringLiteral(
            "Vous devez mettre à jour le binaire de votre contrôleur pour prendre en compte la nouvelle langue");
        const pj::LanguageVisit english = pj::VisitWorkshopLanguage(workshop, QStringLiteral("Anglais"), 2);
        EXPECT_TRUE(english.answered);
        EXPECT_EQ(english.shown, QStringLiteral("Français"));
        EXPECT_EQ(english.said, (QStringList{restart, updateBinary}));
        EXPECT_EQ(pj::StoredLanguageLine(workshop.Home()), QStringLiteral("Lang=1"));

        // The controller language follows back: only its notice shows.
        const pj::LanguageVisit french = pj::VisitWorkshopLanguage(workshop, QStringLiteral("Français"), 1);
        EXPECT_TRUE(french.answered);
        EXPECT_EQ(french.shown, QStringLiteral("Anglais")) << "the choice the next start takes";
        EXPECT_EQ(french.said, QStringList{updateBinary});
        EXPECT_EQ(pj::StoredLanguageLine(workshop.Home()), QStringLiteral("Lang=0"));
        EXPECT_EQ(Workshop::ActiveModal(), nullptr) << "no restart notice left waiting";
    }));
}
