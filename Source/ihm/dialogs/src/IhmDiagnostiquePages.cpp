/*
 * Fills three read-only pages of the diagnosis sheet from data the sheet holds: the controller's
 * identity and versions, the application's properties and memory use, and the modem's values. Each
 * page builds its controls in its constructor and writes the texts on its first activation only,
 * so later visits show the same values. The application and modem pages first have the sheet read
 * the program if no read has completed, so the one shown first pays for the transfer. What the
 * pages may show depends on the sheet's flags and on the identified base, which can be null;
 * values that cannot be had read "?".
 */
#include "dialogs/IhmDiagnostiquePages.h"

#include <algorithm>

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlFlexGrid.h"
#include "dev/DevVexa.h"
#include "dialogs/DiagnosticValues.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDiagnostiqueSheet.h"
#include "platform/ui/DataExchange.h"

namespace {
const QString kUnknown = QStringLiteral("?");
constexpr std::uint32_t kTextMateriel = 36297;
constexpr std::uint32_t kTextApplication = 36298;
constexpr std::uint32_t kTextNetwork = 41980;
constexpr std::uint32_t kTextUndescribed = 37120;
constexpr std::uint32_t kTextNoCatalogueNumber = 37121;
constexpr std::uint32_t kTextExtensionsGrid = 36029;
constexpr std::uint32_t kTextNoExtension = 38088;
constexpr std::uint32_t kTextMemoryGrid = 36026;
constexpr std::uint32_t kTextLadderCaption = 36367;
constexpr std::uint32_t kTextLadderLabel = 36368;
constexpr std::uint32_t kTextLadderGrid = 36369;
constexpr std::uint32_t kTextOn = 41586;
constexpr std::uint32_t kTextOff = 41587;
constexpr std::uint32_t kTextYes = 38061;
constexpr std::uint32_t kTextNo = 38049;
// The error code's background.
constexpr char kAmberStyle[] = "QLineEdit { background-color: rgb(255, 128, 0); color: black; }";

// label and value are control ids, while text is the string number of the label. The first two
// numbers may differ, as in {8490, 36028, kRunState}, or be the same, as in {8480, 8480,
// kHardware}.
struct Row {
    int label;
    std::uint32_t text;
    int value;  // 0: a label alone
};

// Label and read-only value pairs, one a line.
void AddRows(CIhmCtrlColorPropertyPage& page, QGridLayout& layout, std::initializer_list<Row> rows)
{
    // Starts below whatever the layout already holds, so successive AddRows and AddGrid calls
    // stack in the order they are made.
    int line = layout.rowCount();
    for (const Row& row : rows) {
        auto* label = new QLabel(LoadShellString(row.text), &page);
        page.SetControl(row.label, label);
        layout.addWidget(label, line, 0);
        // With a value id of 0 the second column stays empty. {8497, 36033, 0} uses this for the
        // caption over a grid.
        if (row.value) {
            auto* value = new QLineEdit(&page);
            value->setReadOnly(true);
            page.SetControl(row.value, value);
            layout.addWidget(value, line, 1);
        }
        ++line;
    }
}

// Puts the grid under the last row and across both columns. The page is its Qt parent and owns it;
// callers find it again by id through Item, so the returned pointer may be ignored.
CIhmCtrlFlexGrid* AddGrid(CIhmCtrlColorPropertyPage& page, QGridLayout& layout, int id)
{
    auto* grid = new CIhmCtrlFlexGrid(&page);
    page.SetControl(id, grid);
    layout.addWidget(grid, layout.rowCount(), 0, 1, 2);
    return grid;
}

// Each column as wide as its widest text, and the grid as wide as its
// columns: a value cut in its middle reads as another value.
void FitColumns(CIhmCtrlFlexGrid& grid)
{
    grid.resizeColumnsToContents();
    // Counts both frame edges, then the columns, then the row header if visible. A frame of 1 with
    // columns of 40, 60 and 50 gives 2 + 150 = 152.
    int width = 2 * grid.frameWidth();
    for (int column = 0; column < grid.columnCount(); ++column)
        width += grid.columnWidth(column);
    if (grid.verticalHeader()->isVisible())
        width += grid.verticalHeader()->width();
    // Only ever raises the minimum, so a wider one set earlier stays.
    grid.setMinimumWidth(std::max(grid.minimumWidth(), width));
}

void SetCell(CIhmCtrlFlexGrid& grid, int row, int col, const QString& text)
{
    grid.SetTextMatrix(row, col, text);
}

// Reads a 16-bit value, low byte first: bytes 0x34, 0x12 give 0x1234. When the second byte would
// lie past the end of the image the result is 0, which a caller cannot tell from a stored 0.
std::uint16_t Word(const std::vector<std::uint8_t>& image, std::size_t offset)
{
    return offset + 1 < image.size() ? static_cast<std::uint16_t>(image[offset] | (image[offset + 1] << 8)) : 0;
}

QString ImageText(const std::vector<std::uint8_t>& image, std::size_t offset, std::size_t length)
{
    return DiagImageText(image.data(), image.size(), offset, length);
}
}  // namespace

// The sheet creates its pages in its own constructor, before it has identified anything, so only
// controls are built here and none of the sheet's data is read. The page keeps a reference to the
// sheet, which must outlive it.
CIhmDiagnostiqueMaterielPage::CIhmDiagnostiqueMaterielPage(CIhmDiagnostiqueSheet& sheet)
    : CIhmCtrlColorPropertyPage(kTemplate, kTextMateriel, &sheet), m_sheet(sheet)
{
    auto* layout = new QGridLayout(this);
    AddRows(*this, *layout,
            {{8486, 36022, kController},
             {8480, 8480, kHardware},
             {8578, 8578, kBoot},
             {8580, 8580, kBootLoader},
             {8487, 36024, kInputs},
             {8488, 36025, kOutputs},
             {36034, 36299, kProgramming},
             {36030, 36030, kSoftware},
             {8490, 36028, kRunState},
             {8491, 36027, kErrorCode},
             {8497, 36033, 0}});
    // A fixed text, not a value read from the controller. Fill replaces it with "?" only when
    // nothing was identified.
    k52::ui::SetControlText(*this, kProgramming, QStringLiteral("FBD"));
    AddGrid(*this, *layout, kExtensions);
}

bool CIhmDiagnostiqueMaterielPage::OnSetActive()
{
    if (!m_filled) {
        m_filled = true;
        Fill();
        // Has to follow Fill, since the widths are measured on the texts in the cells.
        FitColumns(*Item<CIhmCtrlFlexGrid>(kExtensions));
    }
    return true;
}

void CIhmDiagnostiqueMaterielPage::Fill()
{
    auto* grid = Item<CIhmCtrlFlexGrid>(kExtensions);
    // Row 0 and column 0 get no cell text from this method; the two extensions take rows 1 and 2,
    // columns 1 to 4.
    grid->SetCols(5);
    grid->SetRows(3);
    grid->SetFormatString(LoadShellString(kTextExtensionsGrid));
    // Without an identification each value reads "?", the fixed programming text included, and no
    // extension row is written. The return keeps the code below away from an identity that was not
    // obtained.
    if (!m_sheet.m_bIdentified) {
        for (int id : {kRunState, kErrorCode, kController, kHardware, kBoot, kBootLoader, kInputs, kOutputs,
                       kProgramming, kSoftware})
            k52::ui::SetControlText(*this, id, kUnknown);
        return;
    }
    const CIdentiteCible& identity = m_sheet.Identite();
    k52::ui::SetControlText(*this, kRunState, DiagRunStateText(identity.runningState));
    // Passed to DiagErrorCodeText along with the status value. The field takes the amber
    // background if it comes back true, and an empty style sheet otherwise.
    bool amber = false;
    k52::ui::SetControlText(*this, kErrorCode, DiagErrorCodeText(identity.statusValue, amber));
    GetDlgItem(kErrorCode)->setStyleSheet(amber ? QString::fromLatin1(kAmberStyle) : QString());

    const CDevVexa* base = identity.base;
    // Three cases: no base gives "?" in three fields and a message; a base with a catalogue number
    // gives its name and descriptions; a base whose number is 0 gives a message and leaves the
    // three fields blank. The versions and extensions below are filled in all three cases.
    if (!base) {
        for (int id : {kController, kInputs, kOutputs})
            k52::ui::SetControlText(*this, id, kUnknown);
        DiagInform(LoadShellString(kTextUndescribed));
    } else if (base->GetCatalogueNumber() != 0) {
        k52::ui::SetControlText(*this, kController, base->GetName());
        k52::ui::SetControlText(*this, kInputs, base->GetDescription(true));
        k52::ui::SetControlText(*this, kOutputs, base->GetDescription(false));
    } else {
        DiagInform(LoadShellString(kTextNoCatalogueNumber));
    }
    // A communicating controller adds its board's versions.
    const bool board = base && base->IsCommunicating();
    // The summary is addressed by byte offset: hardware at 0, boot at 3, boot loader at 6,
    // software at 9. For a communicating base the board's counterpart lies 12 bytes further on: 3
    // + 12 = 15, 6 + 12 = 18, 9 + 12 = 21. Hardware has no second version. The sheet relies on the
    // same layout when it takes the software's major and minor from bytes 9 and 10.
    const std::uint8_t* versions = identity.baseVersions.data();
    k52::ui::SetControlText(*this, kHardware, DiagVersionText(versions, 0));
    k52::ui::SetControlText(*this, kBoot, DiagVersionText(versions, 3, board ? std::optional(15) : std::nullopt));
    k52::ui::SetControlText(*this, kBootLoader,
                            DiagVersionText(versions, 6, board ? std::optional(18) : std::nullopt));
    k52::ui::SetControlText(*this, kSoftware, DiagVersionText(versions, 9, board ? std::optional(21) : std::nullopt));

    // The summaries are held by reference into the sheet's identity, so nothing is copied and the
    // table must not outlive this call.
    const struct {
        const CDevBase* extension;
        const DevVersionSummary& versions;
    } extensions[] = {{identity.extension2, identity.extension2Versions},
                      {identity.extension3, identity.extension3Versions}};
    int row = 1;
    for (const auto& [extension, summary] : extensions) {
        // A null extension still uses up its row, so extension3 stays on row 2 even when
        // extension2 is absent.
        if (extension) {
            SetCell(*grid, row, 1, extension->GetName());
            // Columns 2, 3 and 4 take offsets 0, 9 and 3: the order on screen is not the byte
            // order.
            SetCell(*grid, row, 2, DiagVersionText(summary.data(), 0));
            SetCell(*grid, row, 3, DiagVersionText(summary.data(), 9));
            SetCell(*grid, row, 4, DiagVersionText(summary.data(), 3));
        } else {
            SetCell(*grid, row, 1, LoadShellString(kTextNoExtension));
            for (int col = 2; col <= 4; ++col)
                SetCell(*grid, row, col, QString());
        }
        ++row;
    }
}

CIhmDiagnostiqueApplicationPage::CIhmDiagnostiqueApplicationPage(CIhmDiagnostiqueSheet& sheet)
    : CIhmCtrlColorPropertyPage(kTemplate, kTextApplication, &sheet), m_sheet(sheet)
{
    auto* layout = new QGridLayout(this);
    AddRows(*this, *layout,
            {{8482, 36003, kProject},
             {8484, 36005, kVersion},
             {8486, 36004, kAuthor},
             {8490, 36032, kCycle},
             {8492, 34318, kWatchdog},
             {8494, 36287, kInputFilter},
             {8488, 36107, kFrontPanel},
             {8497, 36035, kPassword},
             {36031, 36031, 0}});
    AddGrid(*this, *layout, kMemory);
    // These rows and the grid below are hidden at the end of Fill, but must exist: Fill looks them
    // up by id and writes to them first.
    AddRows(*this, *layout, {{kLadderCaption, kTextLadderCaption, 0}, {kLadderLabel, kTextLadderLabel, kLadderValue}});
    AddGrid(*this, *layout, kLadderGrid);
}

bool CIhmDiagnostiqueApplicationPage::OnSetActive()
{
    if (!m_filled) {
        m_filled = true;
        // The sheet may decline to read or the read may fail. Fill runs all the same and shows "?"
        // for what is missing, and as m_filled is already set, the page does not try again.
        if (!m_sheet.m_bApplicationRead)
            m_sheet.ReadApplication();
        Fill();
        FitColumns(*Item<CIhmCtrlFlexGrid>(kMemory));
    }
    return true;
}

void CIhmDiagnostiqueApplicationPage::Fill()
{
    const bool ok = m_sheet.m_bApplicationOk != 0;
    // The bytes indexed directly below rely on the sheet's buffer keeping its fixed kImageBytes
    // size; Word checks its own bounds.
    const std::vector<std::uint8_t>& image = m_sheet.Application();
    const CDevVexa* base = m_sheet.Identite().base;
    auto set = [this](int id, const QString& text) { k52::ui::SetControlText(*this, id, text); };
    // Everything starts as "?" and is replaced only after a good read. The cycle is set apart,
    // because its two parts come from different places: the count from the image, the increment
    // from the base's record. Either can be missing without the other.
    for (int id : {kProject, kVersion, kAuthor, kFrontPanel, kWatchdog, kInputFilter, kPassword})
        set(id, kUnknown);
    if (ok) {
        set(kProject, ImageText(image, diag::kProject, diag::kProjectLength));
        set(kVersion, QStringLiteral("%1.%2").arg(image[diag::kVersion]).arg(image[diag::kVersion + 1]));
        set(kAuthor, ImageText(image, diag::kAuthor, diag::kAuthorLength));
        // Only the low four bits count, and only the value 1 means on: 0x21 gives 1 and shows on,
        // 0x12 gives 2 and shows off.
        const int frontPanel = image[diag::kFrontPanel] & 0x0F;
        set(kFrontPanel, LoadShellString(frontPanel == 1 ? kTextOn : kTextOff));
        set(kWatchdog, DiagWatchdogText(image[diag::kWatchdog]));
        set(kInputFilter, DiagInputFilterText(image[diag::kInputFilter]));
        set(kPassword, LoadShellString(Word(image, diag::kPassword) != 0 ? kTextYes : kTextNo));
    }
    set(kCycle, DiagCycleText(ok ? std::optional<int>(Word(image, diag::kCycleCount)) : std::nullopt,
                              base ? std::optional<int>(static_cast<int>(base->Record().Temps.IncrementCycleBaseK7))
                                   : std::nullopt));
    FillMemory();

    // The other programming language's controls: greyed, then hidden.
    auto* ladder = Item<CIhmCtrlFlexGrid>(kLadderGrid);
    ladder->SetFormatString(LoadShellString(kTextLadderGrid));
    set(kLadderValue, QStringLiteral("    /    "));
    auto* memory = Item<CIhmCtrlFlexGrid>(kMemory);
    memory->SpreadColumns();
    GreyLadderGrid(*ladder, *memory);
    for (int id : {kLadderCaption, kLadderLabel, kLadderValue, kLadderGrid})
        GetDlgItem(id)->hide();
}

// Column 1 takes what the program uses, from the image, and column 2 what the base offers, from
// its record. The two are filled independently, so one can read "?" while the other has numbers.
void CIhmDiagnostiqueApplicationPage::FillMemory()
{
    auto* grid = Item<CIhmCtrlFlexGrid>(kMemory);
    grid->SetCols(3);
    grid->SetRows(6);
    grid->SetFormatString(LoadShellString(kTextMemoryGrid));
    const std::vector<std::uint8_t>& image = m_sheet.Application();
    const CDevVexa* base = m_sheet.Identite().base;
    auto number = [](std::uint64_t value) { return QString::number(value); };
    if (m_sheet.m_bApplicationOk) {
        SetCell(*grid, 1, 1, number(Word(image, 238)));
        // Rows 2 and 3 each add two words, and the pairs interleave: 240 with 244, 242 with 246.
        // The sum is wider than 16 bits, so 40000 + 30000 shows 70000.
        SetCell(*grid, 2, 1, number(std::uint32_t{Word(image, 240)} + Word(image, 244)));
        SetCell(*grid, 3, 1, number(std::uint32_t{Word(image, 242)} + Word(image, 246)));
        SetCell(*grid, 4, 1, number(std::uint32_t{Word(image, 234)} + Word(image, 236)));
        DocSlotList list{};
        QString slotText = kUnknown;
        // The slot count needs the base and a list that could be built; otherwise it stays "?". A
        // list built with no entries shows 0.
        if (base && m_sheet.Orders().ListMetier(list, *base)) {
            std::uint64_t used = 0;
            for (std::size_t i = 0; i < SlotListCount(list); ++i) {
                const DocSlotEntry entry = SlotListEntry(list, i);
                // Bytes 6 and 7 of the entry form its 16-bit share, low byte first: 0x2C, 0x01
                // adds 300.
                used += static_cast<std::uint16_t>(entry[6] | (entry[7] << 8));
            }
            slotText = number(used);
        }
        SetCell(*grid, 5, 1, slotText);
    } else {
        for (int row = 1; row <= 5; ++row)
            SetCell(*grid, row, 1, kUnknown);
    }
    // The capacities need only the base, so they are shown even when the program could not be
    // read.
    if (!base) {
        for (int row = 1; row <= 5; ++row)
            SetCell(*grid, row, 2, kUnknown);
        return;
    }
    const DES_MEM_K7& memory = base->Record().Memoire;
    SetCell(*grid, 1, 2, number(memory.TailleZoneParam));
    // Each pair is added in 64 bits, matching the two words added for the same row in column 1, so
    // a sum cannot wrap.
    SetCell(*grid, 2, 2, number(std::uint64_t{memory.TailleZoneVarIntBit} + memory.TailleZoneVarProgBit));
    SetCell(*grid, 3, 2, number(std::uint64_t{memory.TailleZoneVarIntMot} + memory.TailleZoneVarProgMot));
    SetCell(*grid, 4, 2, number(std::uint64_t{memory.TailleZoneProg} + memory.TailleZoneInit));
    SetCell(*grid, 5, 2, number(memory.NbSlots));
}

CIhmDiagnostiqueGPRSPage::CIhmDiagnostiqueGPRSPage(CIhmDiagnostiqueSheet& sheet)
    : CIhmCtrlColorPropertyPage(kTemplate, kTextNetwork, &sheet), m_sheet(sheet)
{
    auto* layout = new QGridLayout(this);
    AddRows(*this, *layout,
            {{2131, 41900, kPlmn}, {2132, 41901, kSignal}, {2133, 41903, kImei}, {2134, 41904, kMsisdn}});
    // The stretch goes to the row after the last one, which takes the spare height and keeps the
    // four lines together at the top.
    layout->setRowStretch(layout->rowCount(), 1);
}

bool CIhmDiagnostiqueGPRSPage::OnSetActive()
{
    if (!m_filled) {
        m_filled = true;
        if (!m_sheet.m_bApplicationRead)
            m_sheet.ReadApplication();
        Fill();
    }
    return true;
}

void CIhmDiagnostiqueGPRSPage::Fill()
{
    auto set = [this](int id, const QString& text) { k52::ui::SetControlText(*this, id, text); };
    // Asks only that a read was completed, not that its code was good as the application page
    // does. After a read that ended with the no-program code, these fields are still taken from
    // the image.
    if (!m_sheet.m_bApplicationRead) {
        for (int id : {kPlmn, kSignal, kImei, kMsisdn})
            set(id, kUnknown);
        return;
    }
    const std::vector<std::uint8_t>& image = m_sheet.Application();
    set(kPlmn, ImageText(image, diag::kPlmn, diag::kPlmnLength));
    set(kSignal, DiagSignalText(image[diag::kSignal]));
    set(kImei, ImageText(image, diag::kImei, diag::kImeiLength));
    set(kMsisdn, ImageText(image, diag::kMsisdn, diag::kMsisdnLength));
}
