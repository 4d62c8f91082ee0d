/*
 * Implements four small dialogs: a list of texts with an optional question, a report of entries,
 * the renaming of a tab, and the choice between text and wire for a link. The constructors build
 * the widgets and register them under control numbers; OnInitDialog fills in captions and data
 * later, so members such as the question or the tab have to be set in between. Answers come back
 * as the code given to EndDialog and, in the two dialogs with input, in the members that
 * DoDataExchange transfers.
 */
#include "dialogs/SmallDialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "app/OstraneApp.h"
#include "platform/ui/DataExchange.h"
#include "shell/TextFields.h"

using k52::ui::kIdCancel;
using k52::ui::kIdOk;

namespace {
QString Text(std::uint32_t number)
{
    return LoadShellString(number);
}

// Control numbers of the templates.
constexpr int kListBox = 1247;
constexpr int kHeader = 1252;
constexpr int kQuestion = 1253;
constexpr int kYes = 1254;
constexpr int kNo = 1255;
constexpr int kReportList = 8261;
constexpr int kTabName = 36603;
constexpr int kTabTooltip = 36604;
constexpr int kLinkText = 1047;
constexpr int kTextRadio = 2153;
constexpr int kWireRadio = 2143;
}  // namespace

CIhmDlgListBox::CIhmDlgListBox(const QStringList& texts, QWidget* parent)
    : k52::ui::Dialog(kTemplate, parent), m_texts(texts)
{
    // Done before the dialog is built, as a splash screen still showing could cover it.
    if (COstraneApp* app = GetOstraneApp())
        app->HideSplashScreen();
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(this);
    header->setWordWrap(true);
    auto* list = new QListWidget(this);
    // The entries appear in sorted order, not in the order of m_texts.
    list->setSortingEnabled(true);
    auto* question = new QLabel(this);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(this);
    auto* yes = new QPushButton(this);
    auto* no = new QPushButton(this);
    layout->addWidget(header);
    layout->addWidget(list);
    layout->addWidget(question);
    buttons->addStretch();
    for (QPushButton* button : {ok, yes, no})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    SetControl(kHeader, header);
    SetControl(kListBox, list);
    SetControl(kQuestion, question);
    SetControl(kIdOk, ok);
    SetControl(kYes, yes);
    SetControl(kNo, no);
}

bool CIhmDlgListBox::OnInitDialog()
{
    k52::ui::Dialog::OnInitDialog();
    k52::ui::SetControlText(*this, kIdOk, Text(36060));
    // The texts go by position: title, header, then the list entries, and any of them may be
    // missing. {"T", "H", "b", "a"} gives title T, header H and a list showing a, then b.
    if (!m_texts.isEmpty())
        setWindowTitle(m_texts.at(0));
    if (m_texts.size() > 1)
        k52::ui::SetControlText(*this, kHeader, m_texts.at(1));
    auto* list = Item<QListWidget>(kListBox);
    for (qsizetype i = 2; i < m_texts.size(); ++i)
        list->addItem(m_texts.at(i));
    // A question number of 0 makes this a plain notice with OK alone. Any other number shows the
    // question, with Yes and No in place of OK.
    const bool asks = m_question != 0;
    k52::ui::SetControlText(*this, kYes, Text(38061));
    k52::ui::SetControlText(*this, kNo, Text(38049));
    if (asks)
        k52::ui::SetControlText(*this, kQuestion, Text(m_question));
    for (int id : {kYes, kNo, kQuestion})
        GetDlgItem(id)->setVisible(asks);
    GetDlgItem(kIdOk)->setVisible(!asks);
    // Enter answers as OK would, and OK is hidden while Yes stands for it.
    if (asks)
        Item<QPushButton>(kYes)->setDefault(true);
    return true;
}

bool CIhmDlgListBox::OnCommand(int id)
{
    // Yes and No end with the codes of OK and Cancel, so the caller tests the same result as for
    // any dialog.
    if (id == kYes) {
        EndDialog(kIdOk);
        return true;
    }
    if (id == kNo) {
        EndDialog(kIdCancel);
        return true;
    }
    return k52::ui::Dialog::OnCommand(id);
}

CIhmDlgListeFonctionSuppr::CIhmDlgListeFonctionSuppr(QWidget* parent) : k52::ui::Dialog(kTemplate, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(this);
    header->setWordWrap(true);
    auto* report = new QTreeWidget(this);
    report->setRootIsDecorated(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    layout->addWidget(header);
    layout->addWidget(report);
    layout->addWidget(ok, 0, Qt::AlignRight);
    SetControl(kHeader, header);
    SetControl(kReportList, report);
    SetControl(kIdOk, ok);
}

bool CIhmDlgListeFonctionSuppr::OnInitDialog()
{
    k52::ui::Dialog::OnInitDialog();
    setWindowTitle(Text(36268));
    k52::ui::SetControlText(*this, kHeader, Text(37065));
    auto* report = Item<QTreeWidget>(kReportList);
    QStringList columns;
    if (m_showNumber)
        columns << Text(38098);
    columns << Text(37228);
    report->setHeaderLabels(columns);
    if (m_showNumber)
        report->setColumnWidth(0, 100);
    // The description is column 1 behind the number column and column 0 without it, and its width
    // has to go to the right one.
    report->setColumnWidth(m_showNumber ? 1 : 0, 450);
    for (const QString& entry : m_entries) {
        // An entry holds two fields parted by a line feed: "12\nTimer" gives the number 12 and the
        // description Timer.
        QString number, description;
        ExtractField(entry, u'\n', 0, number, false);
        ExtractField(entry, u'\n', 1, description, false);
        auto* row = new QTreeWidgetItem(report);
        // Without the number column the one column shows the description.
        row->setText(0, m_showNumber ? number : description);
        if (m_showNumber)
            row->setText(1, description);
    }
    return true;
}

CIhmDlgOngletRenommer::CIhmDlgOngletRenommer(QWidget* parent) : k52::ui::Dialog(kTemplate, parent)
{
    auto* layout = new QGridLayout(this);
    auto* nameLabel = new QLabel(this);
    auto* tooltipLabel = new QLabel(this);
    auto* name = new QLineEdit(this);
    auto* tooltip = new QLineEdit(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(this);
    layout->addWidget(nameLabel, 0, 0);
    layout->addWidget(name, 0, 1);
    layout->addWidget(tooltipLabel, 1, 0);
    layout->addWidget(tooltip, 1, 1);
    layout->addWidget(ok, 2, 0);
    layout->addWidget(cancel, 2, 1);
    SetControl(36601, nameLabel);
    SetControl(36602, tooltipLabel);
    SetControl(kTabName, name);
    SetControl(kTabTooltip, tooltip);
    SetControl(kIdOk, ok);
    SetControl(kIdCancel, cancel);
    // Connected after the controls are registered, because CheckName finds both the name field and
    // OK by their numbers.
    connect(name, &QLineEdit::textChanged, this, [this] { CheckName(); });
}

void CIhmDlgOngletRenommer::SetTab(int id, const QString& name, const QString& tooltip)
{
    // To be called before the dialog opens. The id lets CheckName tell this tab from the others
    // when it looks for a name already taken.
    m_tabId = id;
    m_name = name;
    m_tooltip = tooltip;
}

bool CIhmDlgOngletRenommer::OnInitDialog()
{
    k52::ui::Dialog::OnInitDialog();
    setWindowTitle(Text(36600));
    k52::ui::SetControlText(*this, 36601, Text(36601));
    k52::ui::SetControlText(*this, 36602, Text(36602));
    k52::ui::SetControlText(*this, kIdCancel, Text(36016));
    // An empty name leaves the field's text unchanged and so sends no textChanged; this call gives
    // OK its right state in that case too.
    CheckName();
    return true;
}

void CIhmDlgOngletRenommer::DoDataExchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Text(exchange, kTabName, m_name);
    // Each limit is checked right after its own field is transferred, so on a save it applies to
    // what was just typed.
    k52::ui::DDV_MaxChars(exchange, m_name, kMaxName);
    k52::ui::DDX_Text(exchange, kTabTooltip, m_tooltip);
    k52::ui::DDV_MaxChars(exchange, m_tooltip, kMaxTooltip);
}

void CIhmDlgOngletRenommer::CheckName()
{
    // Read from the control and not from m_name, which follows the typing only at the next save.
    const QString name = k52::ui::ControlText(*this, kTabName);
    bool enabled = !name.isEmpty();
    for (const UserTab& tab : m_userTabs)
        if (tab.id != m_tabId && tab.name == name)
            enabled = false;
    GetDlgItem(kIdOk)->setEnabled(enabled);
}

CIhmDlgTextLien::CIhmDlgTextLien(QWidget* parent) : k52::ui::Dialog(kTemplate, parent)
{
    auto* layout = new QGridLayout(this);
    auto* textRadio = new QRadioButton(this);
    auto* wireRadio = new QRadioButton(this);
    auto* edit = new QLineEdit(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(this);
    layout->addWidget(textRadio, 0, 0);
    layout->addWidget(edit, 0, 1);
    layout->addWidget(wireRadio, 1, 0);
    layout->addWidget(ok, 2, 0);
    layout->addWidget(cancel, 2, 1);
    SetControl(kTextRadio, textRadio);
    SetControl(kWireRadio, wireRadio);
    SetControl(kLinkText, edit);
    SetControl(kIdOk, ok);
    SetControl(kIdCancel, cancel);
    // The field is watched for focus, because entering it counts as choosing the text mode.
    edit->installEventFilter(this);
}

bool CIhmDlgTextLien::OnInitDialog()
{
    setWindowTitle(Text(36007));
    k52::ui::SetControlText(*this, kTextRadio, Text(36008));
    k52::ui::SetControlText(*this, kWireRadio, Text(41908));
    k52::ui::SetControlText(*this, kIdCancel, Text(36016));
    k52::ui::Dialog::OnInitDialog();
    // Comes after the base call has filled the controls. In wire mode the focus must stay out of
    // the edit field, or the event filter would switch the mode to text.
    GetDlgItem(m_mode == kModeText ? kLinkText : kWireRadio)->setFocus();
    return false;
}

void CIhmDlgTextLien::DoDataExchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Text(exchange, kLinkText, m_text);
    // m_mode is the position of the checked button in this list, so the order has to match the
    // values of kModeText and kModeWire. A negative value, for no button, is taken as text.
    k52::ui::DDX_Radio(exchange, {kTextRadio, kWireRadio}, m_mode);
    if (m_mode < 0)
        m_mode = kModeText;
}

bool CIhmDlgTextLien::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GetDlgItem(kLinkText) && event->type() == QEvent::FocusIn) {
        // Sets the mode first and then refreshes the controls, which checks the text button. The
        // event still goes on to the base, so the field takes the focus as usual.
        m_mode = kModeText;
        UpdateData(false);
    }
    return k52::ui::Dialog::eventFilter(watched, event);
}

bool CIhmDlgTextLien::OnCommand(int id)
{
    if (id == kTextRadio || id == kWireRadio) {
        // The save must come before setFocus: gaining the focus makes the event filter write
        // m_text back into the field, and text not yet saved would be lost.
        UpdateData(true);
        auto* edit = Item<QLineEdit>(kLinkText);
        if (m_mode == kModeText) {
            edit->setFocus();
            edit->selectAll();
        } else {
            // Moves the cursor to the end and drops the selection, undoing the selectAll of the
            // text mode.
            edit->end(false);
        }
        return true;
    }
    return k52::ui::Dialog::OnCommand(id);
}

void CIhmDlgTextLien::OnOK()
{
    UpdateData(true);
    // A wire needs no text. In text mode an empty field keeps the dialog open and puts the cursor
    // back there.
    if (m_mode == kModeWire || !m_text.isEmpty()) {
        EndDialog(kIdOk);
        return;
    }
    GetDlgItem(kLinkText)->setFocus();
}
