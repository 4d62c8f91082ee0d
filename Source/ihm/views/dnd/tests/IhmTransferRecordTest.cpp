// The transfer record: its bytes as the drag source writes them, the one
// header reader on hostile blocks, and the drop target's routing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <QtEndian>

#include "FrameTestSupport.h"
#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "dnd/IhmDragSource.h"
#include "dnd/IhmDropTarget.h"
#include "dnd/IhmTransfer.h"
#include "fct/FctMacroList.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/IhmDragRect.h"

namespace ihm_transfer_record_test {

constexpr std::uint32_t kWindow = 0x1234;

// Reads byte by byte where needed, so odd offsets such as 19 and 23 are fine.
std::uint32_t U32At(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

// One drag record a frame, and a placeholder frame per masking, as the
// graphics will do it.
struct RecordingTransfer : IIhmSelectionTransfer {
    int masked = 0;
    // The caller owns the new frame, as the interface asks.
    CBaseObjet* CreateFrameFor(CGfxObjet&) override { return new CBaseObjet; }
    void CollectDragRects(CGfxGestSelection&, BaseRect& bounds, CIhmDragRect* drags, int depth) override
    {
        // Kept so that a test can check which depth StartDrag handed through.
        lastDepth = depth;
        bounds = {0, 0, 10, 10};
        if (drags)
            drags->AddRecord();
    }
    void MaskLockedMacros(CGfxGestSelection& selection, IFctDocument*) override
    {
        ++masked;
        // Not deleted here: the drag source has to find it as an added element, take it out and
        // delete it, which the count checks in the tests rely on.
        selection.Add(new CBaseObjet);
    }
    int lastDepth = 0;
};

struct RecordingRunner : IIhmDragRunner {
    QByteArray record;
    int runs = 0;
    void Run(QWidget*, std::unique_ptr<QMimeData> data) override
    {
        ++runs;
        // The data dies with this call, so the bytes are copied out; data without our format
        // leaves an empty record.
        record = TransferRecordOf(data.get()).value_or(QByteArray());
    }
};

// Answers the edit view's kind, which tells its records from those of a source without a view. The
// null document gives UnsoundMacros no graph to compare with, so a copy goes ahead.
struct PaletteView : IIhmDragSourceView {
    std::uint32_t GetSourceKind() const override { return kDndKindEditView; }
    IFctDocument* GetSourceDocument() override { return nullptr; }
};

// Installs the recording hooks for one test. They are global pointers to members of this fixture,
// so the destructor must reset them, or a later test would call into dead objects.
struct TransferFixture : FrameFixture {
    TransferFixture()
    {
        SetSelectionTransfer(&transfer);
        SetDragRunner(&runner);
    }
    ~TransferFixture() override
    {
        SetSelectionTransfer(nullptr);
        SetDragRunner(nullptr);
    }
    RecordingTransfer transfer;
    RecordingRunner runner;
    CIhmDragSource source;
    CGfxGestSelection selection;
};

}  // namespace
using namespace ihm_transfer_record_test;

// Follows one frame through a drag without a view and then through a cut with one, and reads the
// fixed fields back at their byte offsets. After each way out the selection must hold just the
// frame again.
TEST_F(TransferFixture, ARecordCarriesItsLengthHeaderSourceAndDragRectanglesOnlyInDrags)
{
    // Lives on the stack, so neither the selection nor the drag source may delete it.
    CBaseObjet frame;
    selection.Add(&frame);
    ASSERT_EQ(source.StartDrag(selection, nullptr, kWindow, kDragDepthPalette), 1);
    const QByteArray drag = runner.record;
    // 28 bytes are the fixed fields, the least a record can have.
    ASSERT_GE(drag.size(), 28);
    EXPECT_EQ(U32At(drag, 0), static_cast<std::uint32_t>(drag.size()));
    EXPECT_EQ(U32At(drag, 4), 0u);
    EXPECT_EQ(U32At(drag, 8), GetMainWindowToken());
    // The short header fills bytes 12 to 18, which is why the window id follows at 19.
    EXPECT_EQ(drag.mid(12, 7), QByteArray("\x01\x04\x00\x04\x47\x00\x00", 7));
    EXPECT_EQ(U32At(drag, 19), kWindow);
    EXPECT_EQ(U32At(drag, 23), kDndKindPalette);  // no view: the palette's kind
    EXPECT_EQ(static_cast<std::uint8_t>(drag[27]), kTransferDrag);
    EXPECT_EQ(U32At(drag, 28), 0u);  // the drag rectangle list's kind
    EXPECT_EQ(transfer.lastDepth, kDragDepthPalette);
    // The masking placeholder is gone, the frame is back.
    EXPECT_EQ(transfer.masked, 1);
    ASSERT_EQ(selection.GetCount(), 1);
    EXPECT_EQ(selection.Elements().front(), &frame);

    PaletteView view;
    source.SetSourceView(&view);
    // A non-zero anchor lets the checks below tell the zero written into the record from the value
    // put back afterwards.
    selection.SetAnchor({40, 50});
    ASSERT_EQ(source.CopyToClipboard(selection, kWindow, kTransferCut), 1);
    const QByteArray copy = TransferRecordOf(QGuiApplication::clipboard()->mimeData()).value_or(QByteArray());
    ASSERT_GE(copy.size(), 28);
    EXPECT_EQ(U32At(copy, 0), static_cast<std::uint32_t>(copy.size()));
    EXPECT_EQ(U32At(copy, 23), kDndKindEditView);
    EXPECT_EQ(static_cast<std::uint8_t>(copy[27]), kTransferCut);
    EXPECT_EQ(U32At(copy, 28), 0x80000002u);  // the selection follows at once
    CBaseBuffer reader(false, 128);
    // Skips the 28 bytes of fixed fields and the 8 bytes that come before the selection's count
    // and anchor.
    QByteArray body = copy.mid(36);
    reader.Attach(body.data(), static_cast<std::uint32_t>(body.size()));
    std::uint16_t count = 0;
    // Starts at a value the record must not hold, so a read that leaves it alone cannot pass for
    // (0, 0).
    BasePoint anchor{-1, -1};
    reader.ReadWord(count);
    reader.ReadPoint(anchor);
    EXPECT_EQ(anchor, (BasePoint{0, 0}));
    EXPECT_EQ(selection.GetAnchor(), (BasePoint{40, 50}));
    // The view was set, so masking ran here too and its placeholder has to be gone.
    EXPECT_EQ(selection.GetCount(), 1);
    // The selection belongs to the fixture and outlives the local frame, so it must let go of it
    // here.
    selection.RemoveAll();
}

// Uses the overload that takes a plain object: an empty selection still makes a record, while an
// object of another type is refused.
TEST_F(TransferFixture, TheMacroLibraryWritesTheSameRecordWithoutWindow)
{
    CBaseBufferTaille counter(128);
    EXPECT_TRUE(source.WriteDragData(counter, &selection, 0, kTransferCopy));
    CBaseObjet notASelection;
    EXPECT_FALSE(source.WriteDragData(counter, &notASelection, 0, kTransferCopy));
}

// Writes one valid record of 40 bytes, then changes only its length field from case to case. A
// length above the block is cut down to the block, and one below the 28 bytes of fixed fields is
// refused.
TEST(TransferHeader, TheReaderClampsTheRecordsLengthAndRefusesOneBelowItsFields)
{
    CBaseBuffer writer(true, 128);
    // 28 bytes of fixed fields and 12 zero bytes after them, so there is room between the smallest
    // accepted length and the whole block.
    QByteArray record(40, '\0');
    writer.Attach(record.data(), 40);
    writer.WriteDword(40);
    // A non-zero instance field must not keep the record from being accepted.
    writer.WriteDword(7);
    writer.WriteDword(0xCAFE);
    writer.WriteShortHeader();
    writer.WriteDword(kWindow);
    writer.WriteDword(kDndKindPalette);
    writer.WriteByte(kTransferDrag);

    struct Case {
        const char* name;
        std::uint32_t length;
        qsizetype blockSize;
        bool accepted;
        std::uint32_t attached;
    };
    // 27 and 28 lie on either side of the limit; 0xFFFFFF is far beyond the block and must end as
    // 40.
    const Case cases[] = {
        {"exact", 40, 40, true, 40},
        {"claims more than the block", 0xFFFFFF, 40, true, 40},
        {"claims less than its fields", 27, 40, false, 0},
        {"claims just its fields", 28, 40, true, 28},
    };
    for (const Case& c : cases) {
        QByteArray block = record.left(c.blockSize);
        // Overwrites the first four bytes. Asking for writable data detaches the copy, so the
        // shared record stays as it was for the next case.
        qToLittleEndian(c.length, block.data());
        CBaseBuffer stream(false, 128);
        sFctTransferHeader header;
        EXPECT_EQ(ReadTransferHeader(stream, block, header), c.accepted) << c.name;
        // A refused header fills nothing worth checking, so the rest is left out.
        if (!c.accepted)
            continue;
        EXPECT_EQ(stream.GetSize(), c.attached) << c.name;
        EXPECT_EQ(header.mainWindow, 0xCAFEu) << c.name;
        EXPECT_EQ(stream.GetFormatVersion(), 71) << c.name;
        // Has to come second: window, kind and purpose follow directly on what ReadTransferHeader
        // consumed.
        ReadTransferSource(stream, header);
        EXPECT_EQ(header.sourceWindow, kWindow) << c.name;
        EXPECT_EQ(header.sourceKind, kDndKindPalette) << c.name;
        EXPECT_EQ(header.purpose, kTransferDrag) << c.name;
    }

    // Cut inside its fixed fields: refused.
    {
        // Ten bytes hold the size, the instance field and half of the token, while the size still
        // claims 40.
        QByteArray block = record.left(10);
        CBaseBuffer stream(false, 128);
        sFctTransferHeader header;
        EXPECT_FALSE(ReadTransferHeader(stream, block, header));
    }
    // Too short even for its size: the stream throws.
    for (qsizetype size : {qsizetype{0}, qsizetype{3}, qsizetype{4}}) {
        QByteArray block = record.left(size);
        CBaseBuffer stream(false, 128);
        sFctTransferHeader header;
        // A caller has to expect both outcomes: these sizes throw, while the ten bytes above only
        // return false.
        EXPECT_THROW(ReadTransferHeader(stream, block, header), CBaseException) << size;
    }
}

// Covers the MIME type check and the ids: foreign data and a null pointer give no record, our own
// data gives its bytes back unchanged.
TEST(TransferHeader, OnlyOurMimeTypeIsRead)
{
    QMimeData other;
    other.setData(QStringLiteral("application/octet-stream"), QByteArray(40, '\1'));
    EXPECT_FALSE(TransferRecordOf(&other).has_value());
    EXPECT_FALSE(TransferRecordOf(nullptr).has_value());
    auto ours = MakeTransferMimeData(QByteArray("abc"));
    EXPECT_EQ(TransferRecordOf(ours.get()).value_or(QByteArray()), QByteArray("abc"));
    EXPECT_NE(GetMainWindowToken(), 0u);
    const std::uint32_t first = AllocateTransferWindowId();
    EXPECT_NE(first, 0u);
    // Ids come from a counter, so two calls in a row cannot give the same one.
    EXPECT_NE(AllocateTransferWindowId(), first);
}

// Writes two rectangles, reads them back in two format versions, and then lets the count claim
// more than the bytes can hold.
TEST(DragRectRecord, RoundTripsAndRefusesACountBeyondItsBytes)
{
    CIhmDragRect written;
    written.AddRecord();
    written.AddRecord();
    CBaseBufferTaille counter(128);
    written.Serialize(counter);
    QByteArray bytes(static_cast<qsizetype>(counter.GetCount()), '\0');
    CBaseBuffer writer(true, 128);
    writer.Attach(bytes.data(), counter.GetCount());
    written.Serialize(writer);
    // 78 bytes in all: 8 leading bytes, a 2 byte count and 34 bytes for each of the two records.
    EXPECT_EQ(bytes.size(), 8 + 2 + 2 * 34);

    CIhmDragRect read;
    CBaseBuffer reader(false, 128);
    // No header is read here, so the version that steers the reading is set by hand.
    reader.SetFormatVersion(71);
    // Serialize writes the 8 leading bytes but does not read them back, so the reader starts
    // behind them at the count.
    reader.Attach(bytes.data() + 8, static_cast<std::uint32_t>(bytes.size() - 8));
    read.Serialize(reader);
    ASSERT_EQ(read.Records().size(), 2u);
    EXPECT_TRUE(read.Records()[0]->IsFirstDraw());

    // Format 39 carries two more bytes after the records.
    QByteArray old = bytes.mid(8) + QByteArray(2, '\0');
    CIhmDragRect older;
    CBaseBuffer oldReader(false, 128);
    oldReader.SetFormatVersion(39);
    oldReader.Attach(old.data(), static_cast<std::uint32_t>(old.size()));
    older.Serialize(oldReader);
    // Nothing left over shows that the two extra bytes were consumed; otherwise whatever follows
    // in a real record would be read two bytes off.
    EXPECT_EQ(oldReader.GetBytesLeft(), 0u);

    QByteArray hostile = bytes.mid(8);
    // The count is now the first word. 65535 records of 34 bytes would need 2228190 bytes, and
    // only 68 follow.
    qToLittleEndian<std::uint16_t>(0xFFFF, hostile.data());
    CIhmDragRect refused;
    CBaseBuffer hostileReader(false, 128);
    hostileReader.Attach(hostile.data(), static_cast<std::uint32_t>(hostile.size()));
    EXPECT_THROW(refused.Serialize(hostileReader), CBaseException);
    // The refusal must not leave half a list behind.
    EXPECT_TRUE(refused.Records().empty());
}

namespace ihm_transfer_record_test {
// Logs the order of the handler calls and what came with them. Enter notes whether the data
// carried our format, and the answer can be changed between events to play a refusal.
struct RecordingDrops : IIhmDropHandler {
    std::vector<std::string> calls;
    std::uint32_t keys = 0;
    std::uint32_t answer = kDropEffectCopy;
    std::uint32_t OnDragEnter(const QMimeData* data, std::uint32_t keyState, QPoint) override
    {
        calls.push_back(TransferRecordOf(data) ? "enter ours" : "enter other");
        keys = keyState;
        return answer;
    }
    std::uint32_t OnDragOver(std::uint32_t keyState, QPoint) override
    {
        calls.push_back("over");
        keys = keyState;
        return answer;
    }
    void OnDragLeave() override { calls.push_back("leave"); }
    bool OnDrop(const QMimeData* data, std::uint32_t effect, QPoint point) override
    {
        calls.push_back("drop");
        // A copy, because the data belongs to the queued call and goes with it.
        dropped = TransferRecordOf(data).value_or(QByteArray());
        droppedEffect = effect;
        droppedAt = point;
        return true;
    }
    QByteArray dropped;
    std::uint32_t droppedEffect = kDropEffectNone;
    QPoint droppedAt;
};
}  // namespace

// Sends hand-made events straight to the window, so the filter is tested without a desktop drag.
TEST_F(FrameFixture, TheDropTargetHandsDragEventsToItsWindowsHandlers)
{
    QWidget window;
    RecordingDrops drops;
    CIhmDropTarget target;
    ASSERT_TRUE(target.Register(&window, &drops));
    // Already registered, so the second call must fail and leave the first registration working.
    EXPECT_FALSE(target.Register(&window, &drops));
    EXPECT_TRUE(window.acceptDrops());

    auto data = MakeTransferMimeData(QByteArray(30, '\0'));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // 1 + 8 + 4 = 13: the button and both modifiers end up in one value.
    EXPECT_EQ(drops.keys, kKeyLeftButton | kKeyControl | kKeyShift);

    // Refusing from here on: the move still reaches the handler, but the event must come back
    // ignored.
    drops.answer = kDropEffectNone;
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::AltModifier);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_FALSE(move.isAccepted());
    // 1 + 0x20 = 0x21, with nothing left over from the enter event.
    EXPECT_EQ(drops.keys, kKeyLeftButton | kKeyAlt);

    QDropEvent drop(QPointF(6, 6), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // The drop's work comes from the loop, once the drag is over.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(drops.calls, (std::vector<std::string>{"enter ours", "over", "drop"}));

    target.Revoke();
    EXPECT_FALSE(window.acceptDrops());
}

// The desktop delivers a drop inside its drag loop, which does not survive a
// window that the drop's work may run (a wizard, a question): the drop is
// taken at once and handed over with its record, effect and point once the
// loop runs again, after the drag's data is gone. A target revoked or gone
// meanwhile hands nothing over.
TEST_F(FrameFixture, TheDropTargetHandsADropOverOnceTheDragIsOver)
{
    QWidget window;
    RecordingDrops drops;
    // On the heap, so the test can destroy the target while a drop is still waiting.
    auto target = std::make_unique<CIhmDropTarget>();
    ASSERT_TRUE(target->Register(&window, &drops));
    const QByteArray record(30, 'r');
    // The drag's data lives as long as its loop: this call.
    const auto drag = [&](Qt::DropAction action, QPoint at) {
        auto data = MakeTransferMimeData(record);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::NoButton, Qt::NoModifier);
        // Sets the action apart from the proposed one, so the moved case fails if the effect is
        // read only after the proposed action was accepted.
        drop.setDropAction(action);
        QCoreApplication::sendEvent(&window, &drop);
        return drop.isAccepted();
    };

    const struct Case {
        const char* name;
        Qt::DropAction action;
        std::uint32_t effect;
    } cases[] = {{"moved", Qt::MoveAction, kDropEffectMove}, {"copied", Qt::CopyAction, kDropEffectCopy}};
    for (const Case& c : cases) {
        drops.calls.clear();
        EXPECT_TRUE(drag(c.action, {7, 8})) << c.name;
        // The drop is accepted by now, but OnDrop must not have run: only the posted events below
        // may bring it.
        EXPECT_EQ(drops.calls, std::vector<std::string>{"enter ours"}) << c.name << ": dropped inside the drag";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(drops.calls, (std::vector<std::string>{"enter ours", "drop"})) << c.name;
        // The drag's own data is gone by now, so equal bytes prove that the target made its own
        // copy.
        EXPECT_EQ(drops.dropped, record) << c.name;
        EXPECT_EQ(drops.droppedEffect, c.effect) << c.name;
        EXPECT_EQ(drops.droppedAt, QPoint(7, 8)) << c.name;
    }

    drops.calls.clear();
    drag(Qt::MoveAction, {7, 8});
    // Comes between the drop and its queued call. The call still runs, but finds the window and
    // handler cleared and does nothing.
    target->Revoke();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(drops.calls, std::vector<std::string>{"enter ours"}) << "dropped on a revoked target";

    // Revoke leaves the target ready for use, so the same object can register again.
    ASSERT_TRUE(target->Register(&window, &drops));
    drops.calls.clear();
    drag(Qt::MoveAction, {7, 8});
    // Here the queued call itself is dropped, since its context object no longer exists.
    target.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(drops.calls, std::vector<std::string>{"enter ours"}) << "dropped on a target gone";
}
