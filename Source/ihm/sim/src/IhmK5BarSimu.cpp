#include "sim/IhmK5BarSimu.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>

#include "base/BaseUserInteraction.h"
#include "controls/IhmK7Button.h"
#include "controls/IhmSpinButton.h"
#include "toolbars/ToolbarPictures.h"

namespace {

constexpr std::uint32_t kTextCycles = 34198;
constexpr std::uint32_t kTextPeriod = 34199;
// The pictures of the buttons, in the buttons' order.
constexpr std::uint32_t kButtonPictures[] = {42195, 42196, 42197, 42198, 42199};
constexpr std::uint32_t kButtonFlags = 0x40006;
constexpr int kButtonSpacing = 34;
constexpr int kBarWidth = 260;
constexpr int kEditX = 170;
constexpr int kEditWidth = 48;
constexpr int kSpinWidth = 16;
constexpr int kControlHeight = 22;
constexpr unsigned kCmdAnalogInputs = 2064;
constexpr unsigned kCmdPause = 1295;
constexpr unsigned kCmdPowerCut = 1298;
constexpr int kColourBands = 7;
constexpr int kDebugging = 1;
constexpr int kFunctionBlocks = 2;

// Rows outside debugging and in debugging (-1: no row).
struct RowEntry {
    int id;
    int row;
    int debugRow;
};
constexpr RowEntry kRows[] = {
    {1201, 0, 0}, {1203, 0, 0}, {1176, 0, 0}, {1202, 1, -1}, {1205, 1, -1}, {1177, 1, -1},
    {1295, 2, 1}, {1298, 2, 1}, {2063, 2, 1}, {2065, 2, 1}, {2064, 2, 1},
};

// The tooltip: the command text after its first line feed, else all of it.
QString Tooltip(unsigned command)
{
    const QString text = LoadResString(command);
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    return lineFeed < 0 ? text : text.mid(lineFeed + 1);
}

}  // namespace

CIhmK5BarSimu::CIhmK5BarSimu()
{
    setObjectName(QStringLiteral("103"));
    setMinimumWidth(kBarWidth);
    setAutoFillBackground(false);
}

void CIhmK5BarSimu::InitControls(std::function<void(unsigned)> command)
{
    const QString whiteText = QStringLiteral("color: white; background: transparent;");
    m_periodLabel = new QLabel(LoadResString(kTextPeriod), this);
    m_cyclesLabel = new QLabel(LoadResString(kTextCycles), this);
    // The labels read whole: the fields stand right of the longer one.
    int labelWidth = kEditX - 6;
    for (QLabel* label : {m_periodLabel.data(), m_cyclesLabel.data()}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStyleSheet(whiteText);
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    }
    const int editX = labelWidth + 6;
    for (QLabel* label : {m_periodLabel.data(), m_cyclesLabel.data()})
        label->setGeometry(2, 0, labelWidth, kControlHeight);
    setMinimumWidth(std::max(kBarWidth, editX + kEditWidth + kSpinWidth + 4));
    const QString editStyle = QStringLiteral("color: white; background: %1;").arg(SchemeColour(kColourBands).name());
    m_periodEdit = new QLineEdit(this);
    m_cyclesEdit = new QLineEdit(this);
    m_periodSpin = new CIhmSpinButton(this);
    m_cyclesSpin = new CIhmSpinButton(this);
    const struct {
        QLineEdit* edit;
        CIhmSpinButton* spin;
        int editId;
        int spinId;
        std::int32_t minimum, maximum, position;
        std::vector<SpinAccel> accel;
    } spins[] = {
        {m_periodEdit, m_periodSpin, kPeriodEdit, kPeriodSpin, 100, 2000, 100, {{0, 100}, {1, 200}, {3, 300}}},
        {m_cyclesEdit, m_cyclesSpin, kCyclesEdit, kCyclesSpin, 1, 255, 10, {{0, 1}, {1, 10}}},
    };
    for (const auto& s : spins) {
        s.edit->setObjectName(QString::number(s.editId));
        s.spin->setObjectName(QString::number(s.spinId));
        s.edit->setStyleSheet(editStyle);
        s.edit->setGeometry(editX, 0, kEditWidth, kControlHeight);
        s.spin->setGeometry(editX + kEditWidth, 0, kSpinWidth, kControlHeight);
        s.spin->SetBuddy(s.edit);
        s.spin->SetRange32(s.minimum, s.maximum);
        s.spin->SetPos(s.position);
        s.spin->SetAccel(s.accel);
        // A value typed or stepped is the setting at once; once the field
        // is left it shows the value in use, within the range.
        connect(s.edit, &QLineEdit::textChanged, this, [this] {
            if (!m_refreshing && m_changed)
                m_changed();
        });
        QPointer<CIhmSpinButton> spin(s.spin);
        connect(s.edit, &QLineEdit::editingFinished, this, [spin] {
            if (spin)
                spin->SetPos(spin->ReadBuddyPos());
        });
    }
    m_periodLabel->setObjectName(QString::number(kPeriodLabel));
    m_cyclesLabel->setObjectName(QString::number(kCyclesLabel));

    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const unsigned id = kButtons[i];
        auto* button = new CIhmK7Button;
        const QString path = ToolbarPicturePath(kButtonPictures[i]);
        if (path.isEmpty()
            || !button->CreateWithFile(this, {0, 0, 0, 0}, static_cast<int>(id), path, Tooltip(id), kButtonFlags))
            button->CreateWithText(this, {0, 0, 33, 33}, static_cast<int>(id), Tooltip(id), Tooltip(id), kButtonFlags);
        button->setObjectName(QString::number(id));
        button->resize(button->FullSize());
        // Created at the left edge, then moved right: 34 pixels apart.
        button->move(1 + kButtonSpacing * static_cast<int>(i), 0);
        if (command)
            connect(button, &QAbstractButton::clicked, this, [command, id] { command(id); });
        m_buttons[i] = button;
    }
    RecalcLayout();
}

QWidget* CIhmK5BarSimu::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

CIhmSpinButton* CIhmK5BarSimu::Spin(int id) const
{
    return id == kPeriodSpin ? m_periodSpin.data() : id == kCyclesSpin ? m_cyclesSpin.data() : nullptr;
}

int CIhmK5BarSimu::GetSimulationSettings(int* period, int* cycles) const
{
    // As typed: the field may not have been left yet.
    if (period && m_periodSpin)
        *period = m_periodSpin->ReadBuddyPos();
    if (cycles && m_cyclesSpin)
        *cycles = m_cyclesSpin->ReadBuddyPos();
    return 1;
}

void CIhmK5BarSimu::RefreshSpins()
{
    // The session's own values coming back are no change of the person's.
    const QScopedValueRollback refreshing(m_refreshing, true);
    if (m_periodSpin && m_source.period)
        m_periodSpin->SetPos(m_source.period());
    if (m_cyclesSpin && m_source.cycles)
        m_cyclesSpin->SetPos(m_source.cycles());
}

void CIhmK5BarSimu::SetMode(int mode, int programType)
{
    m_mode = mode;
    RefreshSpins();
    if (programType != kFunctionBlocks)
        return;
    ShowControl(static_cast<int>(kCmdAnalogInputs), true);
    const bool debugging = mode == kDebugging;
    for (const int id : {kCyclesSpin, kCyclesLabel, kCyclesEdit})
        ShowControl(id, !debugging);
    for (CIhmK7Button* button : m_buttons) {
        if (!button)
            continue;
        const unsigned id = static_cast<unsigned>(button->objectName().toUInt());
        if (id == kCmdPause || id == kCmdPowerCut)
            button->setEnabled(!debugging);
        if (id == kCmdPause && !debugging)
            button->SetCheck(0);
    }
}

void CIhmK5BarSimu::ShowControl(int id, bool show)
{
    if (QWidget* control = Control(id))
        control->setVisible(show);
    RecalcLayout();
}

int CIhmK5BarSimu::RowOf(int id) const
{
    for (const RowEntry& entry : kRows)
        if (entry.id == id)
            return m_mode == kDebugging ? entry.debugRow : entry.row;
    return -1;
}

int CIhmK5BarSimu::RecalcLayout()
{
    int highest = 0;
    for (const RowEntry& entry : kRows) {
        const int row = RowOf(entry.id);
        highest = std::max(highest, row);
        QWidget* control = Control(entry.id);
        if (!control || row < 0 || control->isHidden())
            continue;
        control->move(control->x(), row * kRowHeight + (kRowHeight - control->height()) / 2);
    }
    m_defaultHeight = (highest + 1) * kRowHeight;
    setFixedHeight(m_defaultHeight);
    update();
    return highest + 1;
}

void CIhmK5BarSimu::UpdateButton(unsigned command, bool enabled, bool checked)
{
    for (CIhmK7Button* button : m_buttons) {
        if (button && button->objectName().toUInt() == command) {
            button->setEnabled(enabled);
            // The button draws its pressed picture while checked: a paused
            // simulation shows its pause button held down.
            if (button->GetCheck() != (checked ? 1 : 0))
                button->SetCheck(checked ? 1 : 0);
        }
    }
}

void CIhmK5BarSimu::WatchBar(QWidget* bar, std::function<void()> closed)
{
    m_bar = bar;
    m_closed = std::move(closed);
    if (bar)
        bar->installEventFilter(this);
}

bool CIhmK5BarSimu::eventFilter(QObject* watched, QEvent* event)
{
    // A close comes from the person (the bar's close box, the desktop's);
    // the program hides the bar without one (a print preview, a mode
    // change), which says nothing of whether the person wants it.
    if (watched == m_bar && event->type() == QEvent::Close && m_closed)
        m_closed();
    return QWidget::eventFilter(watched, event);
}

namespace {

// `colour` taken `share` of the way to white. Unlike QColor::lighter, which
// scales and so leaves black black, it lightens every colour of a scheme.
QColor TowardsWhite(const QColor& colour, double share)
{
    const auto mix = [share](float channel) { return channel + (1.0f - channel) * static_cast<float>(share); };
    return QColor::fromRgbF(mix(colour.redF()), mix(colour.greenF()), mix(colour.blueF()));
}

}  // namespace

// The bar's colour, with the spin rows on banded ground: the scheme's colour
// is black, and the bands keep the rows apart on it.
void CIhmK5BarSimu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor ground = SchemeColour(kColourBands);
    painter.fillRect(rect(), ground);
    const int spinRows = m_mode == kDebugging ? 1 : 2;
    for (int row = 0; row < spinRows; ++row) {
        QLinearGradient band(0, row * kRowHeight, 0, row * kRowHeight + kRowHeight - 1);
        band.setColorAt(0, TowardsWhite(ground, 0.28));
        band.setColorAt(1, TowardsWhite(ground, 0.12));
        painter.fillRect(QRect(0, row * kRowHeight, width(), kRowHeight - 1), band);
    }
}
