/*
 * Lets the user pick or type a serial port, try it on the session and confirm it.
 * RunComPortCommand starts from the session's port, runs the dialog and reports the outcome
 * through the setter, putting the old port back unless OK was pressed. FillPorts loads the list
 * from m_portText and m_entry, and TakeSelection reads the choice back into them; selection
 * changes, Test and OK go through TakeSelection first.
 */
#include "dialogs/IhmDlgComConfigK7.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"
#include "connexion/SessionComm.h"
#include "fct/FctServices.h"
#include "platform/MessageBox.h"

namespace {

constexpr std::uint32_t kTextCaption = 36053;
constexpr std::uint32_t kTextConnected = 36141;
constexpr int kNotListed = 0;

}  // namespace

CIhmDlgComConfigK7::CIhmDlgComConfigK7(const QStringList& ports, CSessionComm* session, CommSetter setComm,
                                       QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_ports(ports), m_session(session), m_setComm(std::move(setComm)),
      m_open([](CSessionComm& link) { return link.Open(false, nullptr); })
{
    SetHelpId(kHelpTopic);
    auto* layout = new QVBoxLayout(this);
    auto* combo = new QComboBox(this);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    SetControl(kPorts, combo);
    layout->addWidget(combo);
    auto* buttons = new QHBoxLayout;
    AddDialogButtons(*this, *this, *buttons,
                     {{kTest, 36056}, {k52::ui::kIdOk, 36060}, {k52::ui::kIdCancel, 36016}, {k52::ui::kIdHelp, 36271}});
    layout->addLayout(buttons);
    connect(combo, &QComboBox::activated, this, [this] { OnSelectionChanged(); });
}

void CIhmDlgComConfigK7::SelectPort(const QString& text)
{
    // m_entry is the position in m_ports, -1 if nothing matches. The first entry that contains the
    // text wins, and an empty text is contained in any entry, so it picks entry 0.
    m_portText = text;
    m_entry = -1;
    for (int index = 0; index < m_ports.size(); ++index) {
        if (m_ports[index].contains(text)) {
            m_entry = index;
            break;
        }
    }
}

bool CIhmDlgComConfigK7::OnInitDialog()
{
    CIhmDlgHelp::OnInitDialog();
    setWindowTitle(LoadShellString(kTextCaption));
    FillPorts();
    TakeSelection();
    return true;
}

void CIhmDlgComConfigK7::FillPorts()
{
    auto* combo = Item<QComboBox>(kPorts);
    m_filling = true;
    combo->clear();
    // Each item carries its m_ports position plus one, because the sort below moves the items:
    // position 2 stays marked 3 wherever it lands, and 0 is left for texts outside m_ports.
    for (int index = 0; index < m_ports.size(); ++index)
        combo->addItem(m_ports[index], index + 1);
    combo->model()->sort(0);
    const int listed = m_entry >= 0 ? combo->findData(m_entry + 1) : -1;
    if (listed >= 0) {
        combo->setCurrentIndex(listed);
    } else {
        // A port outside m_ports still has to be shown, so it is added last, after the sort.
        combo->addItem(m_portText, kNotListed);
        combo->setCurrentIndex(combo->count() - 1);
    }
    m_filling = false;
}

void CIhmDlgComConfigK7::TakeSelection()
{
    auto* combo = Item<QComboBox>(kPorts);
    const int index = combo->currentIndex();
    const QString text = combo->currentText();
    if (index < 0 || combo->itemText(index) != text) {
        // Typed into the edit field: the text as it stands, kept as an entry.
        m_portText = text;
        m_entry = -1;
        m_typed = true;
        m_filling = true;
        // Once added and selected, the text equals its item, so the next TakeSelection does not
        // add it again.
        combo->addItem(text, kNotListed);
        combo->setCurrentIndex(combo->count() - 1);
        m_filling = false;
        return;
    }
    const int data = combo->itemData(index).toInt();
    m_entry = data - 1;
    if (data != kNotListed && m_entry < m_ports.size())
        m_portText = m_ports[m_entry];
    else if (data == kNotListed)
        m_portText = text;
}

void CIhmDlgComConfigK7::OnSelectionChanged()
{
    if (m_filling)
        return;
    TakeSelection();
    if (m_setComm)
        m_setComm(m_portText, QString());
}

void CIhmDlgComConfigK7::OnOK()
{
    TakeSelection();
    EndDialog(k52::ui::kIdOk);
}

void CIhmDlgComConfigK7::Test()
{
    bool connected = false;
    {
        // Lives in its own block so that it is gone before the message box opens.
        CFctWaitCursor wait;
        TakeSelection();
        if (!m_session)
            return;
        const QString previous = m_session->Params().GetPortCom();
        // The session gets the first word of the port text, "COM3" out of "COM3 Modem", for the
        // length of the trial, and its former port again below whether or not the link opens.
        const QString bare = m_portText.section(QLatin1Char(' '), 0, 0);
        m_session->SetPortCom(bare);
        if (m_setComm)
            m_setComm(bare, QString());
        // Rebuilds the list from m_ports, which leaves one unlisted entry at most.
        if (m_typed)
            FillPorts();
        connected = m_open && m_open(*m_session) != 0;
        m_session->SetPortCom(previous);
    }
    if (connected)
        k52::platform::AppMessageBox(LoadShellString(kTextConnected),
                                     k52::platform::kMbOk | k52::platform::kMbIconInformation);
}

bool CIhmDlgComConfigK7::OnCommand(int id)
{
    if (id == kTest) {
        Test();
        return true;
    }
    return CIhmDlgHelp::OnCommand(id);
}

int RunComPortCommand(const QStringList& ports, CSessionComm& session, const CIhmDlgComConfigK7::CommSetter& setComm)
{
    const QString previousPort = session.Params().GetPortCom();
    const std::uint32_t previousKind = session.GetLinkKind();
    CIhmDlgComConfigK7 dialog(ports, &session, setComm);
    dialog.SelectPort(previousPort);
    const int result = dialog.DoModal();
    if (result == k52::ui::kIdOk) {
        QString port;
        dialog.GetPort(port);
        if (setComm)
            setComm(port, QString());
    } else {
        // Selecting or testing may already have passed another port to the setter, so leaving
        // without OK has to send the former one again.
        if (setComm)
            setComm(previousPort, QString());
        session.SetLinkKind(previousKind);
    }
    return result;
}
