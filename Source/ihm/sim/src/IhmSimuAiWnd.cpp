#include "sim/IhmSimuAiWnd.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "base/BaseUserInteraction.h"
#include "controls/ColorRef.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmStatics.h"
#include "dev/DevVexa.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctFbdInAna.h"

namespace {

constexpr std::uint32_t kTextOutput = 41351;
constexpr std::uint32_t kTextNoInput = 37656;
constexpr COLORREF kBlue = 0xA65700;  // red in the low byte: (0, 87, 166)
constexpr COLORREF kRed = 0x0000FF;
// The input number is the low byte of the block's first parameter.
constexpr int kParamInput = 0;
constexpr int kScrollBarWidth = 16;
constexpr int kMinimumLeft = 10;
constexpr int kMaximumLeft = 290;
constexpr int kScaleRow = 38;
constexpr int kPhysicalRow = 56;
constexpr int kNumericRow = 74;

// A text of the panel: white, over the panel's gradient or its own colour.
template <typename Label>
Label* Text(QWidget* parent, const QRect& place)
{
    auto* label = new Label(parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

// --- one panel ----------------------------------------------------------------------

CIhmSimuAiSlider::CIhmSimuAiSlider(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setObjectName(QStringLiteral("565"));
    m_group = Text<CTransparentStatic>(this, {4, 0, kWidth - 8, 16});
    m_group->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_slider = new CIhmSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("2238"));
    m_slider->setGeometry(kMinimumLeft, 18, kMaximumLeft - kMinimumLeft + 20, 20);
    m_slider->setRange(0, kPositions);
    m_slider->setPageStep(100);
    m_slider->SetColor(0xFFFFFF);
    // Three rows under the slider: the physical scale's bounds (and the
    // trigger) under its ends, the physical value after its unit, the
    // numeric value between its bounds after "Output".
    m_physicalMin = Text<CTransparentStatic>(this, {kMinimumLeft, kScaleRow, 40, 14});
    m_physicalMax = Text<CTransparentStatic>(this, {kMaximumLeft, kScaleRow, 40, 14});
    m_trigger = Text<CTransparentStatic>(this, {kMinimumLeft, kScaleRow, 40, 14});
    m_unit = Text<CTransparentStatic>(this, {4, kPhysicalRow, 150, 14});
    m_physical = Text<CIhmEdit>(this, {160, kPhysicalRow, 60, 14});
    m_output = Text<CTransparentStatic>(this, {4, kNumericRow, 60, 14});
    m_output->setText(LoadResString(kTextOutput));
    m_numericMin = Text<CTransparentStatic>(this, {kMinimumLeft + 60, kNumericRow, 50, 14});
    m_numericMax = Text<CTransparentStatic>(this, {kMaximumLeft, kNumericRow, 40, 14});
    m_numeric = Text<CIhmEdit>(this, {160, kNumericRow, 60, 14});
    // The texts follow the thumb as it moves; the window, the slider's
    // listener, writes the value.
    connect(m_slider, &QSlider::valueChanged, this, &CIhmSimuAiSlider::UpdateTexts);
}

void CIhmSimuAiSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CGfxPictoMaker maker;
    maker.SetStyle(1);
    maker.DrawGradient(0, 0, width(), height(), &painter);
}

void CIhmSimuAiSlider::SetBlock(CFctBaseInAna* block, const QString& label)
{
    m_block = block;
    m_group->setText(label.toUpper());
    AnalogScale scale;
    if (block) {
        block->GetPhysicalScale(scale.physicalMin, scale.physicalMax, scale.trigger, scale.numericMin,
                                scale.numericMax, scale.unit);
        block->SetPositionRange(0, kPositions);
    }
    SetScale(scale);
}

void CIhmSimuAiSlider::SetScale(const AnalogScale& scale)
{
    m_scale = scale;
    m_unit->setText(scale.unit);
    m_physicalMin->setText(QString::number(scale.physicalMin));
    m_physicalMax->setText(QString::number(scale.physicalMax));
    m_trigger->setText(QString::number(scale.trigger));
    m_numericMin->setText(QString::number(scale.numericMin));
    m_numericMax->setText(QString::number(scale.numericMax));
    // The trigger stands over its place on the scale; equal bounds leave it
    // at the minimum.
    const int span = scale.physicalMax - scale.physicalMin;
    const int left = m_physicalMin->x();
    const int x = span != 0 ? scale.trigger * 100 / span * (m_physicalMax->x() - left) / 100 + left : left;
    m_trigger->move(x, m_trigger->y());
    m_trigger->setVisible(scale.trigger > 0);
    if (scale.trigger > 0)
        m_numericMin->move(x, m_numericMin->y());
    UpdateTexts(GetPosition());
}

void CIhmSimuAiSlider::SetPosition(int position)
{
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(position);
    UpdateTexts(position);
}

int CIhmSimuAiSlider::GetPosition() const
{
    return m_slider->value();
}

void CIhmSimuAiSlider::UpdateTexts(int position)
{
    // What the program reads: the block's scaling of the raw value the
    // position forces. Without a block, the scale's line.
    AnalogSliderReading reading;
    if (m_block) {
        reading = m_block->ReadingAt(position);
    } else {
        reading.physical = PhysicalValueAt(m_scale, position, kPositions);
        reading.value = NumericValueAt(m_scale, reading.physical, reading.belowTrigger);
    }
    m_physical->setText(QString::asprintf("%02.2f", reading.physical));
    m_numeric->setText(QString::number(reading.value));
    m_numeric->SetBackColor(reading.belowTrigger ? kRed : kBlue);
    m_numeric->update();
}

QString CIhmSimuAiSlider::PhysicalText() const { return m_physical->text(); }
QString CIhmSimuAiSlider::NumericText() const { return m_numeric->text(); }
QColor CIhmSimuAiSlider::NumericColour() const { return ColorRefToQColor(m_numeric->GetBackColor()); }
bool CIhmSimuAiSlider::IsTriggerShown() const { return !m_trigger->isHidden(); }

// --- the window ---------------------------------------------------------------------

CIhmSimuAiWnd::CIhmSimuAiWnd(QWidget* parent)
    : QWidget(parent), m_view(new QWidget(this)), m_scroll(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("359"));
    m_view->setObjectName(QStringLiteral("19000"));
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: ScrollBy(-kLineStep); break;
        case QAbstractSlider::SliderSingleStepSub: ScrollBy(kLineStep); break;
        case QAbstractSlider::SliderPageStepAdd: ScrollBy(-kPageStep); break;
        case QAbstractSlider::SliderPageStepSub: ScrollBy(kPageStep); break;
        case QAbstractSlider::SliderToMinimum: MoveView(0); break;
        case QAbstractSlider::SliderToMaximum: MoveView(-m_range); break;
        case QAbstractSlider::SliderMove: ScrollToThumb(m_scroll->sliderPosition()); break;
        default: break;
        }
    });
}

void CIhmSimuAiWnd::Clear()
{
    for (CIhmSimuAiSlider* panel : m_panels)
        delete panel;
    m_panels.clear();
    m_slots.clear();
    delete m_message;
}

void CIhmSimuAiWnd::FillFromProgram(CIhmProjetDoc& document)
{
    std::vector<Input> inputs;
    const CDevVexa* controller = document.GetController();
    if (document.GetProgramType() == static_cast<int>(kDocProgramFbd) && controller) {
        if (auto* program = dynamic_cast<CFctGestFonction*>(document.GetBlockList())) {
            for (CBaseObjet* element : program->Elements()) {
                auto* block = dynamic_cast<CFctBase*>(element);
                auto* analog = dynamic_cast<CFctBaseInAna*>(element);
                if (!block || !analog || std::find(kTypes.begin(), kTypes.end(), block->GetType()) == kTypes.end())
                    continue;
                // The configured input's channel, the one the block's slider
                // writes and reads; the session never changes it. A base
                // input counts from the base's first analogue input, an
                // extension's from the extension's first terminal. A block
                // on no analogue input (on no terminal) has none: its slider
                // holds the block's output instead.
                int channel = controller->AnalogChannelOf(block->GetParamValue(kParamInput) & 0xFF);
                if (channel < 0)
                    channel = CFctBaseInAna::kNoInputWord;
                QString label = block->GetCommentText();
                if (label.isEmpty())
                    label = block->GetName();
                inputs.push_back({analog, label.section(u'-', 0, 0), channel});
            }
        }
    }
    // A ladder program has nothing simulable here: the message too.
    Fill(inputs);
}

void CIhmSimuAiWnd::Fill(const std::vector<Input>& inputs)
{
    m_offset = 0;
    Clear();
    if (inputs.empty()) {
        m_view->hide();
        // White on the window's black, as the panels' texts.
        m_message = new CTransparentStatic(this);
        m_message->setText(LoadResString(kTextNoInput));
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setGeometry(0, 0, 310, 40);
        m_message->show();
        ApplySizeLimits(m_message->width());
        return;
    }
    // Every simulable input gets its panel, beyond 48 too.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Input& input = inputs[i];
        auto* panel = new CIhmSimuAiSlider(m_view);
        panel->SetBlock(input.analog, input.label);
        const int position = input.analog ? input.analog->ReadSliderPosition(input.channel) : 0;
        panel->SetPosition(position);
        panel->move(0, static_cast<int>(i) * (CIhmSimuAiSlider::kHeight + 1));
        panel->show();
        panel->Slider()->SetListener(this);
        m_panels.push_back(panel);
        m_slots.push_back({input.analog, input.channel, position});
    }
    m_view->resize(CIhmSimuAiSlider::kWidth, ContentHeight());
    m_view->show();
    ApplySizeLimits(CIhmSimuAiSlider::kWidth + kScrollBarWidth);
    resizeEvent(nullptr);
    update();
}

void CIhmSimuAiWnd::RefreshSliders()
{
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        CFctBaseInAna* analog = m_slots[i].analog;
        if (!analog)
            continue;
        m_slots[i].written = analog->ReadSliderPosition(m_slots[i].channel);
        m_panels[i]->SetPosition(m_slots[i].written);
    }
}

void CIhmSimuAiWnd::PollSliders()
{
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        const int position = m_panels[i]->GetPosition();
        if (position == m_slots[i].written)
            continue;
        m_slots[i].written = position;
        m_panels[i]->UpdateTexts(position);
        if (CFctBaseInAna* analog = m_slots[i].analog)
            analog->ForceSliderPosition(position, m_slots[i].channel);
    }
}

// The user sizes the window only in height, from the panels it shows at
// first to all of them.
void CIhmSimuAiWnd::ApplySizeLimits(int width)
{
    setMinimumSize(width, VisibleHeight());
    setMaximumSize(width, ContentHeight());
    resize(width, VisibleHeight());
}

void CIhmSimuAiWnd::CentreOn(const QWidget& frame)
{
    QRect placed = frameGeometry();
    placed.moveCenter(QRect(frame.mapToGlobal(QPoint(0, 0)), frame.size()).center());
    move(placed.topLeft());
}

int CIhmSimuAiWnd::ContentHeight() const
{
    if (m_message)
        return m_message->height();
    return PanelCount() * (CIhmSimuAiSlider::kHeight + 1) - 1;
}

int CIhmSimuAiWnd::VisibleHeight() const
{
    if (m_message)
        return m_message->height();
    return PanelCount() < 4 ? ContentHeight() : 3 * CIhmSimuAiSlider::kHeight + 2;
}

int CIhmSimuAiWnd::ScrollRange() const
{
    return m_range;
}

void CIhmSimuAiWnd::resizeEvent(QResizeEvent*)
{
    const int oldRange = m_range;
    m_range = std::max(0, ContentHeight() - height());
    m_scroll->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    m_scroll->setRange(0, m_range);
    m_scroll->setVisible(m_range > 0);
    if (oldRange != 0 && oldRange != m_range)
        MoveView(static_cast<int>(static_cast<std::int64_t>(m_offset) * m_range / oldRange));
}

void CIhmSimuAiWnd::MoveView(int offset)
{
    m_offset = std::clamp(offset, -m_range, 0);
    m_scroll->setValue(-m_offset);
    m_view->move(-1, m_offset);
}

void CIhmSimuAiWnd::ScrollBy(int delta)
{
    MoveView(m_offset + delta);
}

void CIhmSimuAiWnd::ScrollToThumb(int position)
{
    MoveView(-3 * (position / 3));
}

void CIhmSimuAiWnd::wheelEvent(QWheelEvent* event)
{
    // A turn towards the user pages down, away from the user pages up.
    ScrollBy(event->angleDelta().y() < 0 ? -kPageStep : kPageStep);
}

void CIhmSimuAiWnd::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}
