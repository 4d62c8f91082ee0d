/*
 * Shows the progress of a print job in a waiting window and records a request to cancel. The
 * window is created by the first ShowPage, reused with a new text by later ones, and removed by
 * Close or the destructor.
 */
#include "print/PrintStatusWindow.h"

#include "base/BaseUserInteraction.h"
#include "dialogs/IhmDlgAttente.h"

namespace {
constexpr std::uint32_t kTextPrintingPageOf = 61760;  // "%d": the page, "%d": the last
constexpr std::uint32_t kTextPrintingPage = 61761;    // "%d": the page
}  // namespace

CPrintStatusWindow::CPrintStatusWindow(QWidget* owner) : m_owner(owner) {}

CPrintStatusWindow::~CPrintStatusWindow()
{
    Close();
}

void CPrintStatusWindow::ShowPage(int page, int lastPage)
{
    // A last page of 0 or less selects the text without a total.
    const QString text = lastPage > 0
        ? FormatText(LoadResString(kTextPrintingPageOf), {QString::number(page), QString::number(lastPage)})
        : FormatText(LoadResString(kTextPrintingPage), {QString::number(page)});
    if (m_dialog) {
        m_dialog->SetText(text);
        return;
    }
    m_dialog = std::make_unique<CIhmDlgAttente>(0, m_owner);
    m_dialog->SetText(text);
    // The program takes no input but this window's while it prints.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // Only sets a flag, which Close leaves as it is.
    m_dialog->SetCancel([this] { m_cancelled = true; });
    m_dialog->ShowCentered();
}

void CPrintStatusWindow::Close()
{
    if (!m_dialog)
        return;
    m_dialog->Close();
    m_dialog.reset();
}
