/*
 * Gives the function blocks their wait cursor, today's date and their dialogs and pages, the last
 * two through makers that may be absent, which yields null.
 */
#include "app/QtFctHost.h"

#include <QCursor>
#include <QDate>
#include <QGuiApplication>

void CQtFctHost::BeginWaitCursor()
{
    // Qt stacks override cursors, so each call needs its own EndWaitCursor.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CQtFctHost::EndWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

QDate CQtFctHost::Today() const
{
    return QDate::currentDate();
}

std::unique_ptr<IFctParamDialog> CQtFctHost::CreateParamDialog()
{
    return m_makeDialog ? m_makeDialog() : nullptr;
}

std::unique_ptr<IFctPage> CQtFctHost::CreateMetierPage(const std::uint8_t* infos)
{
    return m_makeMetierPage && infos ? m_makeMetierPage(infos) : nullptr;
}
