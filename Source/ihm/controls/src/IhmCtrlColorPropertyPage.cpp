/*
 * Gives a property page and its static texts the colours of the interface. The constructor colours
 * the page itself; the children are coloured each time the page is shown, since they are usually
 * added after construction.
 */
#include "controls/IhmCtrlColorPropertyPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/BaseRessources.h"
#include "controls/InterfaceColours.h"

namespace {

// Read-only edits count as statics beside labels and group boxes, so they take the page's
// background instead of looking like fields to type in.
bool IsStatic(const QWidget* widget)
{
    if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QGroupBox*>(widget))
        return true;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->isReadOnly();
    return false;
}

}  // namespace

CIhmCtrlColorPropertyPage::CIhmCtrlColorPropertyPage(int templateId, std::uint32_t captionId, QWidget* parent)
    : k52::ui::PropertyPage(captionId != 0 ? LoadShellString(captionId) : QString(), parent), m_templateId(templateId)
{
    QPalette page = palette();
    page.setColor(QPalette::Window, InterfaceColours().buttonFace);
    setPalette(page);
    // Without this a child widget does not paint its own Window colour, and the palette set above
    // would not show.
    setAutoFillBackground(true);
}

void CIhmCtrlColorPropertyPage::ColourStatics()
{
    const ShellColours& colours = InterfaceColours();
    // The search is recursive, so statics nested in group boxes are found too. Because it runs at
    // every show, an edit made read-only since the last one is coloured as well.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!IsStatic(child))
            continue;
        QPalette look = child->palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
            look.setColor(role, colours.buttonFace);
        // The text colour of an enabled static only: a disabled one keeps
        // the greyed text, and so do the radios and checks of a disabled
        // group, which take the group's colours.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
                look.setColor(group, role, colours.windowText);
        child->setPalette(look);
    }
}

void CIhmCtrlColorPropertyPage::showEvent(QShowEvent* event)
{
    ColourStatics();
    k52::ui::PropertyPage::showEvent(event);
}
