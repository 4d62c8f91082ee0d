/*
 * Journeys build on these steps, which drive the workshop through visible texts and real events,
 * then look at widgets or the document to see the outcome. A step that meets a wizard or file
 * chooser queues the answer before choosing the menu item, since the window runs its own loop and
 * the answer must already be waiting. Menu and button texts are matched literally, so a step works
 * only in the language it is written for.
 */
#include "ProgramSteps.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QWidget>

#include "Journey.h"
#include "doc/IhmProjetDoc.h"
#include "frame/IhmMainFrame.h"
#include "toolbars/IhmBarFBD.h"
#include "views/IhmEditView.h"

namespace journey {

QString CommunicationTitle()
{
    return QStringLiteral("Configuration de la communication du contrôleur");
}

bool ClickButton(Workshop& workshop, QWidget& window, const QString& text)
{
    QWidget* button = workshop.WithText(text, &window);
    if (!button || !button->isEnabled())
        return false;
    workshop.Click(button);
    return true;
}

bool NewProgram(Workshop& workshop)
{
    // Set inside the answer, so that a wizard left halfway counts as a failure even though its
    // answer ran.
    bool finished = false;
    workshop.WhenModalShows([&](QWidget& wizard) {
        if (!ClickButton(workshop, wizard, QStringLiteral("Suivant")))
            return;
        // OK is looked up only after the click on Suivant, so the wait lets the page that carries
        // it appear.
        if (!Workshop::WaitFor([&] { return workshop.WithText(QStringLiteral("OK"), &wizard) != nullptr; }))
            return;
        finished = ClickButton(workshop, wizard, QStringLiteral("OK"));
    });
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Nouveau")});
    return finished && workshop.ModalsAnswered() &&
           Workshop::WaitFor([&] { return workshop.WithToolTip(CommunicationTitle()) != nullptr; });
}

bool NewEnglishProgram(Workshop& workshop)
{
    bool finished = false;
    workshop.WhenModalShows([&](QWidget& wizard) {
        if (!ClickButton(workshop, wizard, QStringLiteral("Next")))
            return;
        if (!Workshop::WaitFor([&] { return workshop.WithText(QStringLiteral("OK"), &wizard) != nullptr; }))
            return;
        finished = ClickButton(workshop, wizard, QStringLiteral("OK"));
    });
    workshop.ChooseMenu({QStringLiteral("File"), QStringLiteral("New")});
    return finished && workshop.ModalsAnswered() && Workshop::WaitFor([&] {
        // The palette is looked up anew at each try, so it may be created, shown or filled while
        // the wait runs.
        auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
        return palette && palette->isVisible() && palette->GetItemCount() > 0;
    });
}

QWidget* Sheet(Workshop& workshop)
{
    QList<QMdiArea*> areas = workshop.Shown<QMdiArea>();
    if (areas.isEmpty())
        return nullptr;
    QMdiArea* area = areas.front();
    // The result is the deepest widget at that point, so it changes with the view in front.
    return Workshop::WidgetAt(area->mapToGlobal(area->rect().center()));
}

void ChooseFile(Workshop& workshop, const QString& path)
{
    // `path` is captured by value because the answer runs after this function has returned.
    workshop.WhenModalShows([&workshop, path](QWidget& chooser) {
        const QList<QLineEdit*> names = workshop.Shown<QLineEdit>(&chooser);
        if (names.isEmpty()) {
            workshop.Key(Qt::Key_Escape);
            return;
        }
        workshop.Click(names.front());
        // Selecting everything first makes the typed path replace a name already in the field.
        workshop.Key(Qt::Key_A, Qt::ControlModifier);
        workshop.Type(path);
        workshop.Key(Qt::Key_Return);
    });
}

bool SaveAs(Workshop& workshop, const QString& path)
{
    ChooseFile(workshop, path);
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Enregistrer")});
    // True means that the queued answers ran; the file itself is not checked.
    return workshop.ModalsAnswered();
}

bool ImportApplication(Workshop& workshop, const QString& path)
{
    ChooseFile(workshop, path);
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Importer..."), QStringLiteral("Application")});
    return workshop.ModalsAnswered();
}

CIhmProjetDoc* ShownDocument(Workshop& workshop)
{
    auto* frame = dynamic_cast<CIhmMainFrame*>(&workshop.Window());
    return frame ? dynamic_cast<CIhmProjetDoc*>(frame->GetActiveDocument()) : nullptr;
}

CIhmEditView* ShownEditView(Workshop& workshop)
{
    // Hidden edit views are children of the window too, so the first visible one is taken.
    for (CIhmEditView* view : workshop.Window().findChildren<CIhmEditView*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

}  // namespace journey
