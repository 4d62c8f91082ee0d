/*
 * Shows a block's numeric output values in a grid and lets the user type replacements for them.
 * The grid is built from the attached block when the dialog initialises; a timer then copies the
 * live values into the unmarked rows, while a marked row keeps its text. Starting an edit marks
 * the row, and a failed check at the end of the edit unmarks it, so the next tick brings the live
 * value back. StoreValues copies the marked rows into the value block. Grid row r shows output
 * m_outputs[r - 1], row 0 being the header.
 */
#include "param/IhmValeurFbd.h"

#include <limits>

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "app/OstraneApp.h"
#include "app/RessourcePictures.h"
#include "fct/FctBase.h"
#include "platform/MessageBox.h"

namespace {

constexpr std::uint32_t kTextMark = 36507;    // "Modif"
constexpr std::uint32_t kTextOutputs = 38194; // "Sorties"
constexpr std::uint32_t kTextValue = 34260;   // "Valeur"
constexpr std::uint32_t kPictureUnmarked = 736;
constexpr std::uint32_t kPictureMarked = 737;
constexpr int kMarkSize = 13;
constexpr int kDefaultRefresh = 100;
// The place the template gives the grid (276 x 143 dialog units).
constexpr int kGridWidth = 414;
constexpr int kGridHeight = 232;

bool IsNumericOutput(std::int32_t kind)
{
    return kind != 1 && kind != 2;
}

// The check-box pictures of the resources, else a drawn box.
QImage MarkPicture(bool marked)
{
    if (const CBaseRessources* ressources = GetBaseRessources()) {
        const QImage image = CRessourcePictures(*ressources).LoadBitmapById(marked ? kPictureMarked : kPictureUnmarked);
        if (!image.isNull())
            return image;
    }
    QImage image(kMarkSize, kMarkSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawRect(0, 0, kMarkSize - 1, kMarkSize - 1);
    if (marked) {
        painter.drawLine(3, 6, 5, 9);
        painter.drawLine(5, 9, 10, 3);
    }
    return image;
}

}  // namespace

// The result goes to QTimer::start, so it counts milliseconds; without an application object it is
// 100.
int ValueRefreshPeriod()
{
    COstraneApp* app = GetOstraneApp();
    return app ? app->Documents().GetMonitorRefreshPeriod() : kDefaultRefresh;
}

// Checks every character before it computes anything. Empty text gives 0, a lone minus is refused,
// and so is a plus sign or a space, since neither is a digit.
bool ParseTypedValue(const QString& text, std::int64_t& value)
{
    value = 0;
    const bool negative = text.startsWith(u'-');
    const QString digits = negative ? text.mid(1) : text;
    if (negative && digits.isEmpty())
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    // Keeps value * 10 + 9 inside 64 bits. Longer digit strings stop at this bound, which is still
    // far beyond any 32-bit limit, so CheckRows reports them as out of range and not as malformed.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    for (const QChar c : digits) {
        if (value > kLargest) {
            value = kLargest;
            break;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    if (negative)
        value = -value;
    return true;
}

CIhmValeurFbd::CIhmValeurFbd(QWidget* parent) : CIhmValeurPropPage(kTemplate, parent), m_grid(new CGridCtrl(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 3, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setFixedSize(kGridWidth, kGridHeight);
    SetControl(kGrid, m_grid);
    m_grid->SetImages(MarkPicture(false), MarkPicture(true));
    // The mark must be set before typing starts: OnTimer rewrites the value cell of each unmarked
    // row and would replace the text being edited.
    m_grid->onBeginEdit = [this](int row, int column) {
        if (column == kColumnValue && row >= 1 && !IsMarked(row))
            SetMarked(row, true);
    };
    m_grid->onEndEdit = [this](int row, int column) {
        if (column == kColumnValue && row >= 1 && !CheckRows())
            SetMarked(row, false);
    };
    // Marking by a click freezes the value shown at that moment; unmarking gives the row back to
    // the timer.
    m_grid->onCellSelected = [this](int row, int column) {
        if (column == kColumnMark && row >= 1)
            SetMarked(row, !IsMarked(row));
    };
    connect(&m_timer, &QTimer::timeout, this, &CIhmValeurFbd::OnTimer);
}

void CIhmValeurFbd::OnInitDialog()
{
    CIhmValeurPropPage::OnInitDialog();
    BuildGrid();
    m_timer.start(ValueRefreshPeriod());
}

void CIhmValeurFbd::BuildGrid()
{
    // Outputs of kinds 1 and 2 get no row, so row and output numbers can drift apart: if output 1
    // of three is skipped, m_outputs is {0, 2} and row 2 shows output 2.
    m_outputs.clear();
    if (m_block)
        for (int i = 0; i < m_block->GetOutputCount(); ++i)
            if (IsNumericOutput(m_block->GetOutputKind(i)))
                m_outputs.push_back(i);
    // The first row is the header, as the grid kit of the pages has it.
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setColumnCount(4);
    m_grid->setRowCount(1 + static_cast<int>(m_outputs.size()));
    // The vertical scroll bar is permanently shown, so its width is taken off first. With a
    // 16-pixel bar, w is 398 and the columns are 49, 244 and 97 pixels, 390 in all, which leaves
    // no need for sideways scrolling.
    const int w = kGridWidth - m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_grid->setColumnWidth(0, 0);
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnWidth(kColumnMark, w / 8);
    m_grid->setColumnWidth(kColumnLabel, 5 * w / 8 - 4);
    m_grid->setColumnWidth(kColumnValue, 2 * w / 8 - 2);
    m_grid->setRowHeight(0, kHeaderHeight);
    m_grid->SetItemText(0, 0, QStringLiteral("#"));
    m_grid->SetItemText(0, kColumnMark, LoadShellString(kTextMark));
    m_grid->SetItemText(0, kColumnLabel, LoadShellString(kTextOutputs));
    m_grid->SetItemText(0, kColumnValue, LoadShellString(kTextValue));
    for (int column = 0; column < 4; ++column) {
        m_grid->SetItemReadOnly(0, column);
        m_grid->item(0, column)->setTextAlignment(column == 0 ? Qt::AlignLeft : Qt::AlignCenter);
    }
    for (int r = 1; r <= static_cast<int>(m_outputs.size()); ++r) {
        const int output = m_outputs[r - 1];
        m_grid->SetItemImage(r, kColumnMark, 0);
        m_grid->SetItemReadOnly(r, kColumnMark);
        QString label;
        m_block->GetOutputLabel(output, label);
        m_grid->SetItemText(r, kColumnLabel, label);
        m_grid->SetItemReadOnly(r, kColumnLabel);
        m_grid->SetItemText(r, kColumnValue, QString::number(m_block->GetPinValue(output, kPinGroupOutput)));
    }
}

// The mark lives in the cell's image number alone: 0 and 1 follow the order of the two pictures
// given to SetImages.
bool CIhmValeurFbd::IsMarked(int row) const
{
    return m_grid->GetItemImage(row, kColumnMark) == 1;
}

void CIhmValeurFbd::SetMarked(int row, bool marked)
{
    m_grid->SetItemImage(row, kColumnMark, marked ? 1 : 0);
    m_grid->viewport()->update();
}

void CIhmValeurFbd::OnTimer()
{
    if (!m_block)
        return;
    for (int r = 1; r <= static_cast<int>(m_outputs.size()); ++r)
        if (!IsMarked(r))
            m_grid->SetItemText(r, kColumnValue,
                                QString::number(m_block->GetPinValue(m_outputs[r - 1], kPinGroupOutput)));
    m_grid->viewport()->update();
}

// Reads all rows, marked or not, and stops at the first bad one, so at most one message appears
// per call. The comparison is made in 64 bits: a typed 3000000000 is seen as too large and does
// not wrap to a negative number.
bool CIhmValeurFbd::CheckRows()
{
    for (int r = 1; r <= static_cast<int>(m_outputs.size()); ++r) {
        std::int64_t value = 0;
        if (!ParseTypedValue(m_grid->GetItemText(r, kColumnValue), value)) {
            k52::platform::AppMessageBox(LoadShellString(kTextNotInteger), k52::platform::kMbOk);
            return false;
        }
        std::int32_t low = 0;
        std::int32_t high = 0;
        m_block->GetOutputRange(m_outputs[r - 1], low, high);
        if (value < low || value > high) {
            k52::platform::AppMessageBox(RangeMessage(kTextRange, low, high), k52::platform::kMbOk);
            m_grid->SetFocusedModified(r, kColumnValue);
            return false;
        }
    }
    return true;
}

int CIhmValeurFbd::CheckParams()
{
    // A page that was never opened, or has no block, has nothing to check and is accepted.
    if (!IsInitialised() || !m_block)
        return 1;
    return CheckRows() ? 1 : 0;
}

void CIhmValeurFbd::OnOK()
{
    m_timer.stop();
}

void CIhmValeurFbd::OnCancel()
{
    m_timer.stop();
    CIhmValeurPropPage::OnCancel();
}

// Entries of unmarked rows keep what the caller put there. The narrowing to 32 bits keeps the
// number because CheckRows has held it within the output's 32-bit range.
void CIhmValeurFbd::StoreValues(OutputValueBlock& values)
{
    if (!IsInitialised())
        return;
    for (int r = 1; r <= static_cast<int>(m_outputs.size()); ++r) {
        const int output = m_outputs[r - 1];
        std::int64_t value = 0;
        if (IsMarked(r) && output < kInstanceMaxOutputs && ParseTypedValue(m_grid->GetItemText(r, kColumnValue), value))
            values.Entries[output].Val = static_cast<std::int32_t>(value);
    }
}
