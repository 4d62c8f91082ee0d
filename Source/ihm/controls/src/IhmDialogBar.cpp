#include "controls/IhmDialogBar.h"

#include <QCloseEvent>

CIhmDialogBar::CIhmDialogBar(QWidget* parent) : k52::ui::ControlBar(0, QString(), 0, parent)
{
    connect(this, &QDockWidget::dockLocationChanged, this, &CIhmDialogBar::OnDockAreaChanged);
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            m_model.SetDockSide(0);
    });
}

void CIhmDialogBar::OnDockAreaChanged(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::TopDockWidgetArea: m_model.SetDockSide(CIhmDialogBarModel::kDockTop); break;
    case Qt::LeftDockWidgetArea: m_model.SetDockSide(CIhmDialogBarModel::kDockLeft); break;
    case Qt::RightDockWidgetArea: m_model.SetDockSide(CIhmDialogBarModel::kDockRight); break;
    case Qt::BottomDockWidgetArea: m_model.SetDockSide(CIhmDialogBarModel::kDockBottom); break;
    default: m_model.SetDockSide(0);
    }
}

bool CIhmDialogBar::Host(QWidget* frame, const QString& title, QWidget* hosted, int barId, unsigned style)
{
    if (!frame || !hosted)
        return false;
    SetBarId(barId);
    AddStyle(style & kBarStyleBits);
    setWindowTitle(title);
    setParent(frame);
    // These bars float and are docked by no frame.
    SetDockable(false);
    m_hosted = hosted;
    m_model.SizeFromHosted(hosted->size());
    setWidget(hosted);
    if (m_background.isValid())
        SetBackground(m_background);
    return true;
}

bool CIhmDialogBar::Create(QWidget* frame, const QString& title, int childId, QWidget* hosted, int barId,
                           unsigned style)
{
    if (!Host(frame, title, hosted, barId, style))
        return false;
    hosted->setProperty("k52ChildId", childId);
    return true;
}

bool CIhmDialogBar::CreateWithDialog(QWidget* frame, const QString& title, unsigned dialogTemplate, QWidget* dialog,
                                     int barId, unsigned style)
{
    if (!Host(frame, title, dialog, barId, style))
        return false;
    dialog->setProperty("k52DialogTemplate", dialogTemplate);
    return true;
}

void CIhmDialogBar::SetBackground(const QColor& colour)
{
    m_background = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
    if (m_hosted) {
        m_hosted->setPalette(palette);
        m_hosted->setAutoFillBackground(true);
    }
}

void CIhmDialogBar::hideEvent(QHideEvent* event)
{
    k52::ui::ControlBar::hideEvent(event);
    // A search result highlighted in the view goes with the bar.
    if (m_host && m_host->HasActiveView()) {
        m_host->ClearFoundMarker();
        m_host->ClearActiveViewFoundObject();
    }
}

void CIhmDialogBar::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
