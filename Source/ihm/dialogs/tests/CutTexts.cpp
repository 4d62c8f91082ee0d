/*
 * Looks through a laid-out window for widgets whose text does not fit, or that stick out of their
 * parent, and turns the findings into readable lines. ShowLaidOut comes first, since the search
 * compares real sizes with needed ones and those are settled only after layout. FindCutTexts then
 * hands the window to a Finder, which picks a measure for each widget by its type and gathers the
 * cuts in one list. DescribeCutTexts formats that list, and an empty string means nothing was cut.
 */
#include "CutTexts.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>

namespace {

// A mnemonic's '&' takes no room; "&&" shows one.
QString Shown(QString text)
{
    // The doubled ampersands are parked as a control character while the single ones are removed,
    // then put back as one. "&Save && quit" becomes "Save & quit"; without the detour both kinds
    // would vanish.
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

QString Name(const QWidget& widget)
{
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        name += u' ' + widget.objectName();
    return name;
}

// Starts at the parent, so a scroll area is not counted as lying inside itself, and stops before
// the window.
bool InsideScrollArea(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* up = widget.parentWidget(); up && up != &window; up = up->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(up))
            return true;
    return false;
}

// Meant for a single Run, which moves the list out. It keeps a reference to the window, which must
// outlive it.
class Finder {
public:
    explicit Finder(QWidget& window) : m_window(window) {}

    std::vector<CutText> Run()
    {
        Check(m_window);
        // findChildren goes down through all levels. isVisibleTo asks whether a child would show
        // if the window did, so widgets on a hidden page are left out.
        for (QWidget* child : m_window.findChildren<QWidget*>())
            if (child->isVisibleTo(&m_window))
                Check(*child);
        return std::move(m_cuts);
    }

private:
    void Add(const QWidget& widget, const QString& text, int needed, int room)
    {
        // An exact fit is not a cut.
        if (needed > room)
            m_cuts.push_back({Name(widget), text, needed, room});
    }

    void Check(QWidget& widget)
    {
        // A child that is itself a window has screen coordinates, and content inside a scroll area
        // may rightly be larger than its view, so neither is held to the parent's rectangle.
        if (&widget != &m_window && !widget.isWindow() && !InsideScrollArea(widget, m_window)) {
            const QWidget* parent = widget.parentWidget();
            // QRect::right() is the last pixel inside, hence the + 1: at x 90 with a width of 20
            // it is 109, so 110 px are needed. The entry is pushed directly instead of through
            // Add, because a widget that sticks out at the top, left or bottom may have a right
            // edge that fits.
            const QRect inParent(widget.pos(), widget.size());
            if (parent && !parent->rect().contains(inParent))
                m_cuts.push_back({Name(widget), QStringLiteral("sticks out of %1").arg(Name(*parent)),
                                  inParent.right() + 1, parent->width()});
        }
        if (auto* label = qobject_cast<QLabel*>(&widget))
            CheckLabel(*label);
        else if (auto* box = qobject_cast<QCheckBox*>(&widget))
            Add(*box, Shown(box->text()), box->sizeHint().width(), box->width());
        else if (auto* radio = qobject_cast<QRadioButton*>(&widget))
            Add(*radio, Shown(radio->text()), radio->sizeHint().width(), radio->width());
        else if (auto* button = qobject_cast<QPushButton*>(&widget))
            CheckPushButton(*button);
        else if (auto* group = qobject_cast<QGroupBox*>(&widget))
            Add(*group, Shown(group->title()),
                group->fontMetrics().horizontalAdvance(Shown(group->title())) + 2 * kTitleMargin, group->width());
        else if (auto* combo = qobject_cast<QComboBox*>(&widget))
            CheckCombo(*combo);
        else if (auto* tabs = qobject_cast<QTabBar*>(&widget))
            Add(*tabs, QStringLiteral("tabs"), tabs->sizeHint().width(), tabs->width());
        else if (auto* header = qobject_cast<QHeaderView*>(&widget))
            CheckHeader(*header);
        else if (auto* tree = qobject_cast<QTreeView*>(&widget))
            CheckColumns(*tree, tree->header(), [tree](int c) { return tree->columnWidth(c); });
        else if (auto* table = qobject_cast<QTableView*>(&widget))
            CheckColumns(*table, table->horizontalHeader(), [table](int c) { return table->columnWidth(c); });
    }

    void CheckLabel(const QLabel& label)
    {
        // An empty label has nothing to cut, and one with a picture is not measured as text.
        if (label.text().isEmpty() || !label.pixmap().isNull())
            return;
        if (!label.wordWrap()) {
            Add(label, label.text(), label.sizeHint().width(), label.width());
            return;
        }
        // A wrapped text needs its height at the label's width, and its
        // longest word on one line.
        Add(label, label.text(), label.heightForWidth(label.width()), label.height());
        int longestWord = 0;
        // The width alone is checked here because wrapping cannot break a word: a label may be
        // tall enough and still clip a long one. The mnemonic marks are taken out first so that
        // they add no width.
        for (const QString& word : Shown(label.text()).split(QRegularExpression(QStringLiteral("\\s+"))))
            longestWord = std::max(longestWord, label.fontMetrics().horizontalAdvance(word));
        Add(label, label.text(), longestWord, label.contentsRect().width());
    }

    void CheckPushButton(const QPushButton& button)
    {
        const QString text = Shown(button.text());
        // A button with neither caption nor picture tells nothing of what it does.
        if (text.isEmpty() && button.icon().isNull())
            m_cuts.push_back({Name(button), QStringLiteral("a button with no caption and no picture"), 1, 0});
        if (text.isEmpty())
            return;
        // The style's least button width is room, not a need of the text.
        // A button as wide as its own size hint shows its label whole: a
        // button that is not a default one has no default frame to leave
        // room for, and its hint asks for less than the margins on both sides.
        const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
        // The 4 px are the gap between picture and caption.
        const int icon = button.icon().isNull() ? 0 : button.iconSize().width() + 4;
        // With a caption of 60 px, a picture of 16 and margins of 6, needed is 60 + 20 + 12 = 92.
        // If the size hint is only 88, then 88 is what counts.
        const int needed = button.fontMetrics().horizontalAdvance(text) + icon + 2 * margin;
        Add(button, text, std::min(needed, button.sizeHint().width()), button.width());
    }

    void CheckCombo(const QComboBox& combo)
    {
        if (combo.currentText().isEmpty())
            return;
        // The text has only the edit field, not the whole width, as the arrow and frame take their
        // share. The style works that field out from the option, so it must know whether the box
        // is editable and framed. Only the current entry is measured, not the rest of the list.
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        option.editable = combo.isEditable();
        option.frame = combo.hasFrame();
        const QRect field =
            combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
        Add(combo, combo.currentText(), combo.fontMetrics().horizontalAdvance(combo.currentText()), field.width());
    }

    void CheckHeader(const QHeaderView& header)
    {
        if (header.orientation() != Qt::Horizontal)
            return;
        // A header may have no model yet; the loop condition then skips all sections.
        const QAbstractItemModel* model = header.model();
        for (int section = 0; model && section < header.count(); ++section) {
            // A section of no width is hidden on purpose.
            if (header.isSectionHidden(section) || header.sectionSize(section) == 0)
                continue;
            const QString text = model->headerData(section, Qt::Horizontal).toString();
            if (!text.isEmpty())
                Add(header, text, header.sectionSizeHint(section), header.sectionSize(section));
        }
    }

    // Takes the width as a callable because columnWidth belongs to QTreeView and QTableView
    // separately, not to their common base.
    template <typename Width>
    void CheckColumns(const QAbstractItemView& view, const QHeaderView* header, Width width)
    {
        if (!header || !view.model())
            return;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column) || width(column) == 0)
                continue;
            // Measures the cells; the caption only names the column here, since CheckHeader
            // measures the header itself.
            Add(view, QStringLiteral("column %1 %2").arg(column).arg(view.model()->headerData(column, Qt::Horizontal).toString()),
                view.sizeHintForColumn(column), width(column));
        }
    }

    // Added on both sides of a group title, so 8 px in all.
    static constexpr int kTitleMargin = 4;
    QWidget& m_window;
    std::vector<CutText> m_cuts;
};

}  // namespace

// Expects a window already laid out, otherwise the widgets still have provisional sizes.
std::vector<CutText> FindCutTexts(QWidget& window)
{
    return Finder(window).Run();
}

std::string DescribeCutTexts(const std::vector<CutText>& cuts)
{
    std::string lines;
    // One line per cut, such as: QLabel title "Name": needs 80 px, has 60.
    for (const CutText& cut : cuts)
        lines += QStringLiteral("%1 \"%2\": needs %3 px, has %4\n")
                     .arg(cut.widget, cut.text)
                     .arg(cut.needed)
                     .arg(cut.room)
                     .toStdString();
    return lines;
}

// The first pass handles the show and resize events, the posted layout requests are then delivered
// to all receivers, and the last pass handles what those layouts caused in turn. Measuring earlier
// could report cuts that the layout would still remove.
void ShowLaidOut(QWidget& window)
{
    window.show();
    QApplication::processEvents();
    // Layouts post their work: settle until the window stops changing.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
}
