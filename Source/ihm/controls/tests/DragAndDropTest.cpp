// The drag-and-drop mix-in: which source may drop on which target, and the
// reading of a dropped record's header.
#include <gtest/gtest.h>

#include <QtEndian>

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "controls/IhmDragAndDrop.h"
#include "dnd/IhmTransfer.h"
#include "fct/FctServices.h"
#include "base/BaseUserInteraction.h"

namespace {

// Records the boxes shown, by their text (the text's number here).
struct RecordingInteraction : IBaseUserInteraction {
    QStringList shown;
    // The number comes back as text, so a box whose message is loaded by its resource number is
    // recorded as that number, such as "37188".
    QString LoadResString(uint32_t number) override { return QString::number(number); }
    // Answering OK at once lets the code under test run on without a person at the screen.
    int MessageBoxText(const QString& text, uint32_t) override
    {
        shown << text;
        return kBaseIdOk;
    }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
};

// Four different handles, so that a rule comparing the source window with the carrier's own, its
// edit or its clone window can match one of them at most.
constexpr std::uint32_t kOwnWindow = 500;
constexpr std::uint32_t kEditWindow = 600;
constexpr std::uint32_t kCloneWindow = 601;
constexpr std::uint32_t kOtherWindow = 700;

// An inert document. The drop rules are given its address to tell "a document is active" from
// "none is"; Carrier answers with the same edit and clone windows whatever document it is handed.
struct NoDocument : IFctDocument {
    int GetMode() const override { return 0; }
    int GetProgramType() const override { return 0; }
    CFctModeFonc* GetModeFonc() override { return nullptr; }
    void SetCompiledImageStale() override {}
    bool IsImporting() const override { return false; }
    bool IsBusy() const override { return false; }
    bool SetBusy(bool) override { return false; }
    IFctBlockList* GetBlockList() override { return nullptr; }
    void SetParamsSent(bool) override {}
    void ProcessMonitorData() override {}
    void InvalidateMonitorValues(int) override {}
    void RedrawViews() override {}
    void RebuildAnalogInputSliders() override {}
    void RefreshBlockListView() override {}
    IFctMonitor* GetMonitor() override { return nullptr; }
    std::uint8_t* GetLoaderImageBuffer() override { return nullptr; }
    const void* GetControllerRecord() override { return nullptr; }
};

// Fixes the answers the mix-in asks of its host control, so the outcome of a drop depends on the
// target kind, the document and the source fields that the test sets.
class Carrier : public CIhmDragAndDrop {
public:
    explicit Carrier(std::uint32_t kind) : m_kind(kind) {}
    std::uint32_t GetWindowHandle() override { return kOwnWindow; }
    std::uint32_t GetTargetKind() override { return m_kind; }
    IFctDocument* GetActiveDocument() override { return document; }
    std::uint32_t GetDocumentEditWindow(IFctDocument*) override { return kEditWindow; }
    std::uint32_t GetDocumentCloneWindow(IFctDocument*) override { return kCloneWindow; }
    // Not owned. Null means that no document is active.
    IFctDocument* document = nullptr;

private:
    std::uint32_t m_kind;
};

// Builds the 40 bytes of a dragged record: length, a zero dword, the main window token, the short
// header, then source window, source kind and purpose. The bytes after these stay zero.
QByteArray Record(std::uint8_t formatVersion)
{
    QByteArray block(40, '\0');
    CBaseBuffer writer(true, 128);
    // The writer works straight in the block's memory, so the block must already have its full
    // size and must not be reallocated while writing.
    writer.Attach(block.data(), 40);
    // The length is the first dword. The tests below overwrite it to make a record claim more or
    // less than it holds.
    writer.WriteDword(40);
    writer.WriteDword(0);
    // The token of this very process, which is what makes IsSourceOurs() true after reading.
    writer.WriteDword(GetMainWindowToken());
    writer.WriteShortHeader();
    writer.WriteDword(kEditWindow);
    writer.WriteDword(kDndKindEditView);
    writer.WriteByte(kTransferDrag);
    // Patched last, because the header written above would otherwise overwrite the version the
    // caller asked for.
    block[16] = static_cast<char>(formatVersion);
    return block;
}

}  // namespace

TEST(DragAndDrop, WhoMayDropWhere)
{
    NoDocument document;
    // The effect each case starts with. A row expecting kUnchanged therefore says that an accepted
    // drop leaves the caller's effect at move, while a refusal sets it to 0 and some pairs turn it
    // into a copy.
    constexpr std::uint32_t kUnchanged = kDropEffectMove;
    struct Case {
        const char* name;
        std::uint32_t target;
        std::uint32_t sourceKind;
        std::uint32_t sourceWindow;
        // False gives the source a main window token one higher than ours, as if the drag came
        // from another process where window handles may repeat.
        bool ours;
        std::uint8_t purpose;
        bool withDocument;
        int accepted;
        std::uint32_t effect;
    };
    // Neighbouring rows mostly differ in one condition. The supervision view takes a drag from its
    // edit view with purpose 0x80 but not with 0x82, and refuses window 700 while a document is
    // active but accepts it as a copy when there is none.
    const Case cases[] = {
        {"no source window", kDndKindEditView, kDndKindEditView, 0, true, 0x80, true, 0, 0},
        {"no source kind", kDndKindMacroView, 0, kEditWindow, true, 0x80, true, 0, 0},
        {"edit from edit", kDndKindEditView, kDndKindEditView, kEditWindow, true, 0x80, true, 1, kUnchanged},
        {"edit from supervision", kDndKindEditView, kDndKindSupervisionView, kOtherWindow, true, 0x80, true, 0, 0},
        {"edit from palette copies", kDndKindEditView, kDndKindPalette, kOtherWindow, true, 0x80, true, 1,
         kDropEffectCopy},
        {"supervision from itself", kDndKindSupervisionView, kDndKindSupervisionView, kOwnWindow, true, 0x80, true, 1,
         kUnchanged},
        {"supervision from another supervision", kDndKindSupervisionView, kDndKindSupervisionView, kOtherWindow, true,
         0x80, true, 0, 0},
        {"supervision: same id from another process", kDndKindSupervisionView, kDndKindSupervisionView, kOwnWindow,
         false, 0x80, true, 0, 0},
        {"supervision from its edit view", kDndKindSupervisionView, kDndKindEditView, kEditWindow, true, 0x80, true, 1,
         kDropEffectCopy},
        {"supervision from its clone", kDndKindSupervisionView, kDndKindCloneView, kCloneWindow, true, 0x81, true, 1,
         kDropEffectCopy},
        {"supervision from its edit view, cut", kDndKindSupervisionView, kDndKindEditView, kEditWindow, true, 0x82,
         true, 0, 0},
        {"supervision from another document", kDndKindSupervisionView, kDndKindEditView, kOtherWindow, true, 0x80,
         true, 0, 0},
        {"supervision without document", kDndKindSupervisionView, kDndKindEditView, kOtherWindow, true, 0x80, false,
         1, kDropEffectCopy},
        {"supervision from palette", kDndKindSupervisionView, kDndKindPalette, kOtherWindow, true, 0x80, true, 0, 0},
        {"supervision from macro view", kDndKindSupervisionView, kDndKindMacroView, kOtherWindow, true, 0x80, true,
         1, kUnchanged},
        {"clone from supervision", kDndKindCloneView, kDndKindSupervisionView, kOtherWindow, true, 0x82, true, 1,
         kUnchanged},
        {"macro view from palette", kDndKindMacroView, kDndKindPalette, kOtherWindow, true, 0x80, true, 1,
         kUnchanged},
        {"palette from edit", kDndKindPalette, kDndKindEditView, kEditWindow, true, 0x80, true, 1, kUnchanged},
    };
    for (const Case& c : cases) {
        // A new carrier for each row, so no source field is left over from the row before.
        Carrier carrier(c.target);
        carrier.document = c.withDocument ? &document : nullptr;
        *carrier.GetSourceKind() = c.sourceKind;
        *carrier.GetSourceWindow() = c.sourceWindow;
        *carrier.GetSourceMainWindow() = c.ours ? GetMainWindowToken() : GetMainWindowToken() + 1;
        // Reset for each row because CanAccept changes it through the reference.
        std::uint32_t effect = kUnchanged;
        EXPECT_EQ(carrier.CanAccept(effect, c.purpose), c.accepted) << c.name;
        EXPECT_EQ(effect, c.effect) << c.name;
    }
}

TEST(DragAndDrop, ReadsTheHeaderOfADroppedRecord)
{
    RecordingInteraction ui;
    // The interaction is registered globally and points to a local object, so it has to be
    // withdrawn before the test returns.
    SetBaseUserInteraction(&ui);
    Carrier carrier(kDndKindEditView);

    // Version 71 is read and 72 is refused, which pins the newest format accepted.
    QByteArray good = Record(71);
    CBaseBuffer stream(false, 128);
    EXPECT_EQ(carrier.ReadDropData(good, stream), 1);
    EXPECT_EQ(*carrier.GetSourceMainWindow(), GetMainWindowToken());
    EXPECT_TRUE(carrier.IsSourceOurs());
    // A readable record must not disturb the user with a box.
    EXPECT_TRUE(ui.shown.empty());

    QByteArray newer = Record(72);
    CBaseBuffer newerStream(false, 128);
    EXPECT_EQ(carrier.ReadDropData(newer, newerStream), 0);
    // Refusing a newer format is told to the user, with exactly one box so far.
    EXPECT_EQ(ui.shown, QStringList{"37188"});

    QByteArray longer = Record(71);
    // The record claims 5000 bytes but brings 40. It is still read, and the stream is cut to the
    // bytes really there, so later reads cannot run past the block.
    qToLittleEndian<std::uint32_t>(5000, longer.data());
    CBaseBuffer longerStream(false, 128);
    EXPECT_EQ(carrier.ReadDropData(longer, longerStream), 1);
    EXPECT_EQ(longerStream.GetSize(), 40u);

    QByteArray shorter = Record(71);
    // A claimed length of 20 ends before the fields do: the dwords and the purpose byte take 21
    // bytes even without the short header. The record is refused by the return value, not by an
    // exception.
    qToLittleEndian<std::uint32_t>(20, shorter.data());
    CBaseBuffer shorterStream(false, 128);
    EXPECT_EQ(carrier.ReadDropData(shorter, shorterStream), 0);

    // Four bytes hold the length and nothing else. Here the reading fails with an exception
    // instead of returning 0, so callers have to handle both outcomes.
    QByteArray truncated = Record(71).left(4);
    CBaseBuffer truncatedStream(false, 128);
    EXPECT_THROW(carrier.ReadDropData(truncated, truncatedStream), CBaseException);
    SetBaseUserInteraction(nullptr);
}
