// The diagram view base, driven headless in a sub-window of the real main
// frame: sheet and state, its record, drawing, mouse, keys, edit commands,
// the clipboard round trip, drag and drop with its feedback, and hostile
// records.
#include <gtest/gtest.h>

#include <functional>

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QtEndian>
#include <QDir>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>

#include "FlushedFrame.h"
#include "FrameTestSupport.h"
#include "GfxTestSupport.h"
#include "app/ShellObjects.h"
#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "shell/ProgramFolders.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "doc/DocGraph.h"
#include "doc/DocHosts.h"
#include "doc/DocProgramConfig.h"
#include "doc/IhmProjetDoc.h"
#include "doc/DocTargetHosts.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"
#include "fct/FctBaseFonction.h"
#include "fct/FctGfx.h"
#include "fct/FctGraphe.h"
#include "fct/blocks/FctFbdDisplay.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctServices.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxConnexionValue.h"
#include "gfx/GfxFactory.h"
#include "gfx/GfxFonction.h"
#include "gfx/IhmMasque.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxNote.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/CursorJump.h"
#include "gfx/GfxLoader.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxShapes.h"
#include "gfx/GfxWizard.h"
#include "views/IhmBaseView.h"
#include "controls/IhmCtrlColorEdit.h"

#include <QPointer>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace ihm_base_view_test {

// Texts are their numbers, so that a test reads which message was shown.
class NumberTexts : public IBaseUserInteraction {
public:
    // Gives the number's entry in `formats` when a test has put one there, otherwise "#" and the
    // number: 37201 comes back as "#37201". The drawing failure test reads that very string in its
    // log, and Shown() counts messages by it.
    QString LoadResString(uint32_t number) override
    {
        const auto found = formats.find(number);
        return found != formats.end() ? found->second : QStringLiteral("#%1").arg(number);
    }
    // Texts a test wants with their fields.
    std::map<uint32_t, QString> formats;
    // Records the text and answers 1 at once, so no test waits on a dialog. The box type is
    // dropped: two messages that differ by their buttons alone look the same to a test.
    int MessageBoxText(const QString& text, uint32_t boxType) override
    {
        shown.push_back(text);
        (void)boxType;
        return 1;
    }
    // Deleted functions are not recorded, so a list shown this way adds nothing to `shown` and
    // cannot upset the message counts.
    void ShowDeletedFunctions(const QStringList&, bool) override {}
    // The messages in the order shown. They pile up during a test, so a test that counts one
    // number again either clears the list or compares with the count taken before.
    std::vector<QString> shown;
};

// The steps the view opens and closes, by name.
class RecordingUndo : public IDocUndo {
public:
    // A cancelled step stays in the list, closed as well as cancelled. Tests can thus tell "no
    // step was opened" from "a step was opened and given up".
    struct Step {
        std::uint32_t name;
        bool closed = false;
        bool cancelled = false;
    };
    void Reset() override { steps.clear(); }
    int BeginStep(std::uint32_t name) override
    {
        // A step asked for while another is open is refused with -1 and leaves no entry, so what a
        // nested operation does falls within the outer step and StepNames() shows one name for it.
        if (open >= 0)
            return -1;
        steps.push_back({name});
        // The position handed out is the index of the new entry: with two steps already recorded
        // the third gets 2. EndStep must get this same value back.
        open = static_cast<int>(steps.size()) - 1;
        return open;
    }
    bool EndStep(int position, bool cancel) override
    {
        // `at` throws for a position outside the list. The -1 of a refused BeginStep becomes a
        // huge index here, so code that closes a step it never got fails its test instead of
        // passing unseen.
        steps.at(static_cast<size_t>(position)).closed = true;
        steps.at(static_cast<size_t>(position)).cancelled = cancel;
        // Closing frees the slot for the next BeginStep, whether the step was kept or cancelled.
        open = -1;
        return true;
    }
    bool IsStepOpen() const override { return open >= 0; }
    // No restoring is ever under way here, so the view under test behaves as for a user's own
    // edits.
    bool IsRestoring() const override { return false; }
    // Tests clear this list directly to count from zero. That is sound between gestures, when no
    // step is open; an open step's position would no longer find its entry in EndStep.
    std::vector<Step> steps;
    int open = -1;
};

// A plain diagram view of the edit kind that draws from its first update.
class TestView : public CIhmBaseView {
public:
    // The kind is set in the constructor, before AddView puts the view in a frame and runs its
    // first update, so that update already sees the right kind.
    explicit TestView(std::uint32_t kind = kViewEdit)
    {
        SetKind(kind);
    }
    // The base does its own first update before drawing is switched on. Without the switch the
    // pixel tests would find nothing of the sheet's objects: one of them turns it off again and
    // sees the red shape vanish.
    void OnInitialUpdate() override
    {
        CIhmBaseView::OnInitialUpdate();
        SetDrawEnabled(true);
    }
};

// Records the drag's data instead of running the platform's loop, and
// plays the drop on a target view when one is given.
struct PlayingRunner : IIhmDragRunner {
    // Null means record only: Run keeps the bytes and returns. Tests use that to get a drag's
    // record, which they then play by hand through OnDragEnter, OnDragOver and OnDrop, intact or
    // altered.
    CIhmBaseView* target = nullptr;
    // In the target's viewport coordinates, as Client() gives them, and not in document
    // coordinates.
    QPoint dropAt;
    // The keys held during the whole played drag. They go to enter and over as an argument and to
    // the drop through the target's key state; kKeyControl turns a move inside the view into a
    // copy.
    std::uint32_t keys = 0;
    QByteArray record;
    // Counts the drags started, with or without a target. A click in place must leave it at 0.
    int runs = 0;
    // Holds the answer of the last OnDrop. Run does not reset it when the target refuses earlier,
    // so a test sets it to false before a second drag, or it would read the result of the first.
    bool dropped = false;
    // Plays the drag from start to end inside the call: enter, over, drop, each step taken when
    // the one before accepted. The data belongs to this call and goes at its end, which is why the
    // bytes are copied to `record` first.
    void Run(QWidget*, std::unique_ptr<QMimeData> data) override
    {
        ++runs;
        // Data that carries no transfer record leaves an empty array, not the record of an earlier
        // drag.
        record = TransferRecordOf(data.get()).value_or(QByteArray());
        if (!target)
            return;
        // The target may refuse here already, as it does for a copy of terminals. Neither over nor
        // drop follows then, and `dropped` keeps its value.
        const std::uint32_t effect = target->OnDragEnter(data.get(), keys, dropAt);
        if (effect == kDropEffectNone)
            return;
        // The effect of this call, not the one of the enter, decides whether a drop takes place
        // and is what OnDrop receives.
        const std::uint32_t over = target->OnDragOver(keys, dropAt);
        if (over != kDropEffectNone) {
            *target->GetKeyState() = keys;
            dropped = target->OnDrop(data.get(), over, dropAt);
        }
    }
};

// The sheet of a new test view: 1000 units wide (121 to 1121) and 700 high (22 to 722). Tests
// place input terminals against its left edge, at left minus their width, and output terminals at
// its right.
constexpr BaseRect kBaseViewSheet{121, 22, 1121, 722};

// A project document whose mode a test sets, without starting a session.
class ModeDoc : public CIhmProjetDoc {
public:
    using CIhmProjetDoc::CIhmProjetDoc;
    // Takes the mode from the field, so a test switches to simulation by an assignment. The view
    // is not told: a test that needs it to follow calls UpdateForMode as well.
    int GetMode() const override { return mode; }
    // A forcing has the document take the monitored data first.
    void ProcessMonitorData() override
    {
        // Counted before the base does its work. The value box test reads the count as the sign
        // that a click forced a value: 1 for a click on the link, 0 beside it.
        ++monitorDataTaken;
        CIhmProjetDoc::ProcessMonitorData();
    }
    int mode = kDocModeEdition;
    int monitorDataTaken = 0;
};

// The common ground of the view tests: message texts, an undo recorder, a document, the main frame
// and one edit view with the sheet above. Gestures go in through Click and Drag, results come out
// through Selected, StepNames, Shown and ShownOf. The services it installs are global, so the
// destructor takes them out again.
struct ViewFixture : FrameFixture {
    NumberTexts texts;
    // Not owned: the document holds the history. The pointer is good as long as `doc` lives.
    RecordingUndo* undo = nullptr;
    std::unique_ptr<CIhmProjetDoc> doc;
    // The same object as `doc`, seen as its own type so that tests reach `mode` and
    // `monitorDataTaken`. It owns nothing.
    ModeDoc* modeDoc = nullptr;
    std::unique_ptr<CIhmMainFrame> frame;
    // Belongs to its sub-window, and this to the frame, so it goes with `frame` and must not be
    // deleted on its own.
    TestView* view = nullptr;
    QMdiSubWindow* window = nullptr;
    // Registered by address as the drag runner, so the view's drags end up in its Run instead of a
    // platform loop that would wait for a real mouse.
    PlayingRunner runner;

    // The order matters: texts and creators first, then the document, made active before the frame
    // and its view exist, since these work on the active document. The view comes last, into a
    // frame already created.
    ViewFixture()
    {
        SetBaseUserInteraction(&texts);
        RegisterGfxListCreators();
        RegisterGfxObjectCreators();
        auto history = std::make_unique<RecordingUndo>();
        // The plain pointer is taken before the history moves into the document; afterwards
        // `history` is empty.
        undo = history.get();
        auto made = std::make_unique<ModeDoc>(nullptr, std::move(history));
        // Taken while `made` still has the derived type; the move into `doc` leaves it empty.
        modeDoc = made.get();
        doc = std::move(made);
        SetActiveProjetDoc(doc.get());
        SetDragRunner(&runner);
        frame = MakeFrame();
        frame->OnCreate();
        frame->SetActiveChildSource({});
        view = AddView(kViewEdit);
        // The view's parent frame is its MDI sub-window. Tests compare it with the active
        // sub-window and activate it again after opening others.
        window = qobject_cast<QMdiSubWindow*>(view->GetParentFrame());
    }
    // The frame goes first, and with it the views, while the document they refer to still lives.
    // The document stops being the active one before it is destroyed, and the texts go last so
    // that a message shown on the way still finds its receiver.
    ~ViewFixture() override
    {
        frame.reset();
        SetDragRunner(nullptr);
        SetActiveProjetDoc(nullptr);
        doc.reset();
        SetBaseUserInteraction(nullptr);
    }

    // Opens a further view in the same frame and makes its window the active one. The fixture's
    // own view is then inactive, which some tests want and others undo with
    // setActiveSubWindow(window).
    TestView* AddView(std::uint32_t kind)
    {
        auto* made = new TestView(kind);
        // The sub-window takes the view over as its widget, so deleting the sub-window deletes the
        // view too; two tests close a view that way.
        QMdiSubWindow* sub = frame->MdiArea()->addSubWindow(made);
        frame->resize(900, 700);
        frame->show();
        sub->resize(640, 480);
        sub->show();
        // Activated explicitly: selection frames in an edit view are drawn for the active window
        // alone.
        frame->MdiArea()->setActiveSubWindow(sub);
        made->OnInitialUpdate();
        // Set after the first update, so the sheet is the known one whatever that update chose.
        // The coordinates in the tests rely on it.
        made->SetSheetRect(kBaseViewSheet, false);
        return made;
    }

    // A filled rectangle shape (passable in the mask) at a place.
    CGfxCarre* AddShape(BaseRect r, std::uint32_t fill = 0x0000FF, CIhmBaseView* in = nullptr)
    {
        // The creator takes a corner and a size, the tests a rectangle: {300, 100, 340, 140}
        // becomes the place {300, 100} and the size {40, 40}.
        CGfxCarre* shape = CreateGfxCarre({r.left, r.top}, {r.right - r.left, r.bottom - r.top}, false, true, 1,
                                          0x000000, fill, 0);
        // Without a view of its own choice the shape goes to the fixture's view.
        CIhmBaseView* into = in ? in : view;
        into->Objects().Add(shape);
        // As the view's own placing does: the list alone asks for no repaint.
        into->InvalidateObject(shape);
        return shape;
    }
    // A graphic that blocks its cells, as a block graphic does.
    TestGraphic* AddBlock(BaseRect r)
    {
        // A graphic of the block kind without a program block behind it. Its cells are occupied in
        // the mask, so neighbours stop at it, alignments onto it are refused and the sheet cannot
        // be cut through it.
        auto* block = new TestGraphic(BaseKind::kGfxFonction, r);
        view->Objects().Add(block);
        return block;
    }
    CGfxPlotES* AddTerminal(BasePoint at)
    {
        // `at` is the top left corner. For a place at the left edge the caller subtracts kWidth
        // itself, so that the terminal's right side touches the sheet.
        CGfxPlotES* terminal = CreateGfxPlotES(at, {CGfxPlotES::kWidth, CGfxPlotES::kHeight});
        view->Objects().Add(terminal);
        return terminal;
    }

    // From document to viewport coordinates, through the view's own zoom and scroll. Tests name
    // places in the document and stay right when the view is scrolled.
    QPoint Client(BasePoint doc) const
    {
        const BasePoint c = view->DocToClientPoint(doc, 1);
        return {c.x, c.y};
    }
    // Press and release at one point, sent as real mouse events to the viewport. The pointer does
    // not travel, so no drag starts and the click selects.
    void Click(BasePoint doc, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view->Viewport(), Qt::LeftButton, modifiers, Client(doc));
    }
    // A press, a move past the drag distance (the drag runs there), a release.
    void Drag(BasePoint doc, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The press picks the object, the move of 30 pixels both ways goes past the drag distance,
        // and the runner plays the whole drop inside that OnMouseMove. Where the object lands is
        // set by runner.dropAt, not by these 30 pixels; the release then finds the gesture over.
        QTest::mousePress(view->Viewport(), Qt::LeftButton, modifiers, Client(doc));
        view->OnMouseMove(Qt::LeftButton, modifiers, Client(doc) + QPoint(30, 30));
        QTest::mouseRelease(view->Viewport(), Qt::LeftButton, modifiers, Client(doc) + QPoint(30, 30));
    }
    // The selection holds frames, not the objects themselves, so each frame is asked for the
    // object it follows. Elements that are no such frame are skipped. The order is that of the
    // selection, and tests compare it.
    std::vector<CGfxObjet*> Selected()
    {
        std::vector<CGfxObjet*> selected;
        for (CBaseObjet* element : view->Selection().Elements())
            if (auto* frame = dynamic_cast<CGfxSelection*>(element))
                selected.push_back(frame->GetFollower());
        return selected;
    }
    // The names of the steps still in the recorder, cancelled ones included, oldest first.
    std::vector<std::uint32_t> StepNames()
    {
        std::vector<std::uint32_t> names;
        for (const auto& step : undo->steps)
            names.push_back(step.name);
        return names;
    }
    // Counts texts equal to "#" and the number. A number to which a test gave a text in `formats`
    // is not found this way; such a test compares the texts themselves.
    int Shown(std::uint32_t number) const
    {
        return static_cast<int>(std::count(texts.shown.begin(), texts.shown.end(), QStringLiteral("#%1").arg(number)));
    }
    // The view as its window last flushed it, once the loop has painted the
    // updates asked for (of `within`, in the viewport's coordinates).
    QImage ShownOf(CIhmBaseView& of, QRect within = {})
    {
        // Updates asked for are painted when the events are handled. Without this the frame read
        // next could be the one before the change.
        QCoreApplication::processEvents();
        return FlushedFrame(*of.Viewport(), within);
    }
    QImage ShownOf(QRect within = {}) { return ShownOf(*view, within); }
    // Looks at one point of the whole painted viewport. The point must lie within the visible part
    // of the sheet, as an image has no colour to give outside itself.
    QColor PixelAt(BasePoint doc) { return ShownOf().pixelColor(Client(doc)); }
    // The area of the document about `r` in the viewport's coordinates.
    QRect ClientArea(BaseRect r, int margin = 10) const
    {
        // Maps two opposite corners and widens the result, by 10 pixels unless told otherwise, so
        // that a selection frame drawn just outside the object still falls within the compared
        // area.
        const QPoint topLeft = Client({r.left, r.top});
        const QPoint bottomRight = Client({r.right, r.bottom});
        return QRect(topLeft, bottomRight).normalized().adjusted(-margin, -margin, margin, margin);
    }
    // Another view's window beside the test's, covering none of it.
    void PutBeside(CIhmBaseView& other)
    {
        // QRect's topRight is the last column inside the rectangle; one pixel further is the first
        // free one. The other window thus hides nothing of the first, and a changed image comes
        // from the drawing, not from an overlap.
        other.GetParentFrame()->move(window->geometry().topRight() + QPoint(1, 0));
    }
};

}  // namespace ihm_base_view_test
using namespace ihm_base_view_test;

// --- sheet and state --------------------------------------------------------------------

TEST_F(ViewFixture, TheSheetIsClampedItsSizeCarriesTheMarginsAndTheFontsFollowTheZoom)
{
    // The rectangle given to SetSheetRect and the one the grid holds afterwards.
    struct Case {
        BaseRect asked;
        BaseRect kept;
    };
    // One limit at a time: at most 21000 units each way, at least 490 wide and 350 high. The left
    // and top stay, the right or bottom gives way: a sheet from 121 to 221 is 100 wide and becomes
    // 121 to 611. The last case lies within the limits and stays as it is.
    const Case cases[] = {
        {{121, 22, 121 + 22000, 522}, {121, 22, 121 + 21000, 522}},
        {{121, 22, 221, 522}, {121, 22, 121 + 490, 522}},
        {{121, 22, 1121, 22 + 30000}, {121, 22, 1121, 22 + 21000}},
        {{121, 22, 1121, 122}, {121, 22, 1121, 22 + 350}},
        {{121, 22, 1121, 522}, {121, 22, 1121, 522}},
    };
    for (const Case& c : cases) {
        view->SetSheetRect(c.asked, false);
        EXPECT_EQ(view->GetGrille()->GetRect(), c.kept);
    }
    // Follows from the last case above: the right edge 1121 and 100 units more, the bottom edge
    // 522 and 50 more. The size counts from the document's origin, not from the sheet's corner.
    EXPECT_EQ(view->GetSheetSize(), (BasePoint{1221, 572}));

    // Pairs of zoom level and text size in tenths of a point: level 1 asks for 2.4 points, level 9
    // for 16. The fixed font does not follow the zoom and keeps its 15 pixels.
    const std::pair<int, int> fonts[] = {{1, 24}, {2, 48}, {3, 56}, {5, 80}, {9, 160}};
    for (auto [level, tenths] : fonts) {
        view->SetZoomLevel(level);
        EXPECT_EQ(view->GetTextFont().tenthsOfPoint, tenths) << level;
        EXPECT_EQ(view->GetFixedFont().pixelSize(), 15) << level;
        EXPECT_EQ(view->GetFixedFont().family(), QStringLiteral("Vav1"));
    }

    // A state other than idle tells the document that an interaction is in progress, and the reset
    // takes that back.
    view->SetEditState(kEditRubberBand);
    EXPECT_TRUE(doc->IsInteractionInProgress());
    view->ResetEditState();
    EXPECT_FALSE(doc->IsInteractionInProgress());
}

// --- the view record ----------------------------------------------------------------------

namespace {
// Serializes twice: first into a buffer that merely counts, then into one attached to an array of
// exactly that size. Both passes must write the same bytes, or the second would not fit the array.
QByteArray Stored(CIhmBaseView& view)
{
    CBaseBufferTaille counter(128);
    view.Serialize(counter);
    QByteArray bytes(static_cast<qsizetype>(counter.GetCount()), '\0');
    CBaseBuffer writer(true, 128);
    // The writer works directly in the memory of `bytes`, which must therefore keep its size until
    // the second pass is over.
    writer.Attach(bytes.data(), counter.GetCount());
    view.Serialize(writer);
    return bytes;
}
}  // namespace

TEST_F(ViewFixture, TheViewRecordKeepsPlacementListsAndSheetAndSkipsWhatItDoesNotKnow)
{
    AddShape({200, 100, 260, 140});
    view->SetSheetRect({121, 22, 1421, 622}, false);
    const QByteArray record = Stored(*view);
    // The parts that must be there: a header of 8 bytes, the placement's length word of 4 and its
    // 44 bytes, three list numbers of 4 bytes each, and at least one byte of the sheet's record.
    ASSERT_GT(record.size(), 8 + 4 + 44 + 12 + 1);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData()), kViewEdit);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData() + 8), 44u);
    // 56 is 8 for the header, 4 for the length and 44 for the placement: the place of the first
    // list number, which is that of the object list.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData() + 56), view->Objects().GetId());

    // Read back the way the loader does: header consumed, then post-load.
    struct Case {
        const char* name;
        QByteArray placement;
        std::uint8_t version;
        bool placed;
    };
    // The length word together with the 44 bytes it announces, cut out so that each case can put
    // another placement in front of the rest.
    const QByteArray placement = record.mid(8, 48);
    // A length word of 8 and then 8 bytes, 12 in all. The reader must pass over exactly what the
    // word announces, or it would take the list numbers from the wrong place.
    QByteArray odd = QByteArray(4, '\0') + QByteArray(8, 'x');
    qToLittleEndian<std::uint32_t>(8, odd.data());
    const Case cases[] = {
        {"44 bytes", placement, 71, true},
        {"another length is skipped", odd, 71, false},
        {"version 39 carries two more bytes", placement + QByteArray(2, '\0'), 39, true},
    };
    for (const Case& c : cases) {
        // The loader has consumed the 8 header bytes before the view reads, so the body starts at
        // the placement. What follows byte 56 is the same in the three cases.
        QByteArray body = c.placement + record.mid(56);
        TestView loaded;
        CBaseBuffer stream(false, 128);
        // The version decides how many bytes belong to the placement: 39 has two more than 71, and
        // the third case supplies them.
        stream.SetFormatVersion(c.version);
        stream.Attach(body.data(), static_cast<std::uint32_t>(body.size()));
        loaded.Serialize(stream);
        EXPECT_EQ(loaded.GetSavedPlacement() != nullptr, c.placed) << c.name;
        // The number after the placement comes out right only when the reader stopped at the
        // correct byte, so this checks the skipping as well.
        EXPECT_EQ(loaded.GetLoadedListId(), view->Objects().GetId()) << c.name;
        // The sheet's own record has another layout in old streams.
        if (c.version > 39) {
            EXPECT_EQ(loaded.GetGrille()->GetRect(), (BaseRect{121, 22, 1421, 622})) << c.name;
        }
    }

    // A view outside any frame writes nothing.
    TestView orphan;
    // The counting buffer shows that the refusal comes before the first byte, so nothing half
    // written can follow from it.
    CBaseBufferTaille counter(128);
    EXPECT_FALSE(orphan.Serialize(counter));
    EXPECT_EQ(counter.GetCount(), 0u);
}

TEST_F(ViewFixture, PostLoadTakesTheListsInOrderAndStopsAtTheFirstWrongOne)
{
    // The table of loaded objects is shared by the whole process. It is emptied before and after,
    // so that numbers 11 and 12 mean the objects of this test and nothing stays for the next.
    ResetLoadContextForTests();
    auto* objects = new CGfxGestObjet;
    CGfxCarre* shape = CreateGfxCarre({200, 100}, {40, 40}, false, true, 1, 0, 0xFF, 0);
    objects->Add(shape);
    auto* wrong = new CGfxGestObjet;  // where a selection belongs
    // Objects are entered under the numbers which the record is made to name below, as the loader
    // would have done while it read them.
    RegisterLoadedObject(11, objects);
    RegisterLoadedObject(12, wrong);
    // Without the 8 header bytes the three list numbers, at 56, 60 and 64 of the record, lie at
    // 48, 52 and 56 of the body.
    QByteArray body = Stored(*view).mid(8);
    qToLittleEndian<std::uint32_t>(11, body.data() + 48);
    qToLittleEndian<std::uint32_t>(12, body.data() + 52);
    // Nothing is entered under 13. PostLoad has to stop at 12, whose object has the wrong type for
    // a selection, and does not get this far.
    qToLittleEndian<std::uint32_t>(13, body.data() + 56);
    TestView loaded;
    CBaseBuffer stream(false, 128);
    stream.SetFormatVersion(71);
    stream.Attach(body.data(), static_cast<std::uint32_t>(body.size()));
    loaded.Serialize(stream);
    loaded.PostLoad(stream);
    // The first list was of the right type and was taken, with its shape in it. The failure at the
    // second does not undo that.
    ASSERT_EQ(loaded.Objects().GetCount(), 1);
    EXPECT_EQ(loaded.Objects().GetHead(), shape);
    EXPECT_EQ(loaded.Selection().GetCount(), 0);
    EXPECT_EQ(FindLoadedObject(12), wrong);  // left to the loader
    ResetLoadContextForTests();
}

// --- drawing --------------------------------------------------------------------------------

TEST_F(ViewFixture, DrawingShowsOutsideSheetObjectsInOrderAndTheSelectionOnlyInTheActiveFrame)
{
    AddShape({300, 100, 400, 200}, 0x0000FF);  // red (COLORREF)
    // Covers the red one from 350 to 400 across and 150 to 200 down. The point {375, 175} lies in
    // that overlap and shows which of the two was drawn last.
    CGfxCarre* top = AddShape({350, 150, 450, 250}, 0xFF0000);  // blue, later: over the red
    EXPECT_EQ(PixelAt({50, 300}), QColor(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(PixelAt({320, 120}), QColor(255, 0, 0));
    EXPECT_EQ(PixelAt({375, 175}), QColor(0, 0, 255));

    // The grid shows its lines when on (every two pitches, left of the node).
    view->OnToggleGrid();
    // Both states of the grid are read at this one point, so the change from grey to white comes
    // from the toggle and not from a different place.
    const BasePoint line{kBaseViewSheet.left + 43, kBaseViewSheet.top + 200};
    EXPECT_EQ(PixelAt(line), QColor(225, 226, 228));
    view->OnToggleGrid();
    EXPECT_EQ(PixelAt(line), QColor(255, 255, 255));

    // A frame around the selected shape, drawn only while the frame is active.
    const QRect around = ClientArea(top->Rect());
    // The area around the shape is kept without a mark first; every later picture in this part is
    // compared with this one or with the marked one.
    const QImage unselected = ShownOf(around);
    // Marks the shape without a mouse event, so nothing but the selection frame differs between
    // the two pictures.
    view->AddSelectionMark(top);
    const QImage selected = ShownOf(around);
    EXPECT_NE(selected, unselected);
    // The new window takes the activation away from the test's view, whose selection stays as it
    // is but is no longer drawn.
    PutBeside(*AddView(kViewNone));  // another window becomes active
    EXPECT_EQ(ShownOf(around), unselected);
    frame->MdiArea()->setActiveSubWindow(window);
    EXPECT_EQ(ShownOf(around), selected);

    view->SetDrawEnabled(false);
    view->Viewport()->update();  // the switch alone asks for no paint
    EXPECT_NE(PixelAt({320, 120}), QColor(255, 0, 0));
}

// --- mouse ----------------------------------------------------------------------------------

TEST_F(ViewFixture, ClicksSelectShiftTogglesTerminalsReplaceBlocksAndTheRubberBandSelects)
{
    // Two shapes 60 units apart, so that a rubber band can enclose one without touching the other.
    CGfxCarre* a = AddShape({300, 100, 340, 140});
    CGfxCarre* b = AddShape({400, 100, 440, 140});
    CGfxPlotES* terminal = AddTerminal({kBaseViewSheet.left - CGfxPlotES::kWidth, 300});
    Click({310, 110});
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{a}));
    EXPECT_EQ(runner.runs, 0);  // a click in place drags nothing
    // Shift adds the clicked object at the end of the selection, and the same click once more
    // takes it out again.
    Click({410, 110}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{a, b}));
    Click({410, 110}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{a}));
    // 20 units left of the sheet lies on the terminal. Even with Shift the shape does not stay
    // selected beside it: terminals and other objects are not collected together by clicks.
    Click({kBaseViewSheet.left - 20, 310}, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{terminal}));

    // Rubber band: without Shift it replaces, with Shift it adds.
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client({280, 90}));
    // The press fell on the empty sheet, so it starts a selection rectangle instead of a drag.
    EXPECT_EQ(view->GetEditState(), kEditRubberBand);
    QTest::mouseMove(view->Viewport(), Client({360, 160}));
    // The rubber band is the overlay's shape 0. It lives in the overlay and not in the object
    // list, and the release clears it.
    EXPECT_NE(view->Overlay().Find(0), nullptr);
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client({360, 160}));
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{a}));
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    EXPECT_TRUE(view->Overlay().IsEmpty());
    // From {380, 90} to {460, 160} the rectangle encloses the second shape alone. Shift keeps the
    // first one selected and puts the second behind it.
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::ShiftModifier, Client({380, 90}));
    QTest::mouseMove(view->Viewport(), Client({460, 160}));
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::ShiftModifier, Client({460, 160}));
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{a, b}));
}

// An input or output block sits over its terminal, which comes first in
// the list: the click that sets the block's value in simulation, selects
// and erases is the block's, not the terminal's.
TEST_F(ViewFixture, AClickOnABlockOverItsTerminalIsTheBlocks)
{
    // A block that writes down the value changes a click asks of it. Setting the value is the
    // block's part of a click, so an entry proves that the block and not the terminal received it.
    struct ValueBlock : TestGraphic {
        using TestGraphic::TestGraphic;
        void ApplyValueChange(int32_t value, int mode) override { changes.push_back({value, mode}); }
        std::vector<std::pair<int32_t, int>> changes;
    };
    // The terminal's right side touches the left edge of the sheet.
    const BasePoint corner{kBaseViewSheet.left - CGfxPlotES::kWidth, 300};
    AddTerminal(corner);
    // The block leaves the first 12 units of the terminal uncovered. A click at 30 from the corner
    // meets both, one at 5 meets the terminal alone.
    auto* block = new ValueBlock(BaseKind::kGfxFonction, {corner.x + 12, corner.y, corner.x + 55, corner.y + 43});
    view->Objects().Add(block);
    Click({corner.x + 30, corner.y + 20});
    // The change is asked for in edition too, with the document's mode handed along: one entry of
    // value 0 and the edition mode.
    EXPECT_EQ(block->changes, (std::vector<std::pair<int32_t, int>>{{0, kDocModeEdition}}));
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{block}));
    // Beside the block the terminal alone takes the click.
    Click({corner.x + 5, corner.y + 20});
    // Still the one entry of the first click: the click beside the block did not reach it.
    EXPECT_EQ(block->changes.size(), 1u);
    const std::vector<CGfxObjet*> terminalOnly = Selected();
    ASSERT_EQ(terminalOnly.size(), 1u);
    EXPECT_EQ(terminalOnly.front()->GetKind(), gfxkind::kPlotES);

    // Selected by a click and erased, the block goes and its terminal stays.
    Click({corner.x + 30, corner.y + 20});
    // The clicks before are of no interest here; what is counted from now on is the step of the
    // erasing.
    undo->steps.clear();
    view->EraseSelection();
    // The terminal lies beneath the block and shares most of its place, yet the erasing goes by
    // what is selected and not by the place.
    EXPECT_FALSE(view->Objects().Find(block));
    EXPECT_TRUE(view->Objects().Find(terminalOnly.front()));
    ASSERT_EQ(undo->steps.size(), 1u);
    EXPECT_FALSE(undo->steps[0].cancelled);
}

// A frame drawn first and a block placed in it later: the list draws the
// block over the frame, and the click is the block's. Of two drawings the
// one drawn on top takes it; beside the block the frame is still there.
TEST_F(ViewFixture, AClickTakesTheObjectDrawnOnTopOfAFreeDrawing)
{
    CGfxCarre* frameShape = AddShape({300, 100, 600, 400});
    // Lies wholly inside the frame and comes after it in the list. The point {420, 220} is in
    // both, {320, 120} in the frame alone.
    auto* block = new TestGraphic(BaseKind::kGfxFonction, {400, 200, 443, 243});
    view->Objects().Add(block);
    Click({420, 220});
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{block}));
    Click({320, 120});
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{frameShape}));

    // Added last, so drawn over the large frame. The same rule is tried here between two free
    // drawings, where no block takes precedence.
    CGfxCarre* inner = AddShape({500, 300, 560, 360});
    Click({520, 320});
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{inner}));
}

TEST_F(ViewFixture, TheSheetEdgeZonesResizeOneStepPerMoveAndRefuseWhatWouldCutAnObject)
{
    // A lower sheet than the fixture's, so that its bottom edge at 522 can be reached with the
    // mouse.
    view->SetSheetRect({121, 22, 1121, 522}, false);
    struct Zone {
        BasePoint at;
        int zone;
    };
    // The points lie 9 units outside the edge they belong to: the right edge gives zone 2, the
    // bottom edge 6 and the corner 8.
    const Zone zones[] = {{{1121 + 9, 522 - 12}, 2}, {{621, 522 + 9}, 6}, {{1121 + 9, 522 + 9}, 8}};
    for (const Zone& z : zones) {
        // The zone is chosen at the press and gone at the release, so each round starts from 0.
        QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(z.at));
        EXPECT_EQ(view->GetSheetResizeZone(), z.zone) << z.zone;
        QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(z.at));
        EXPECT_EQ(view->GetSheetResizeZone(), 0);
    }

    // Its right side at 1000 is the limit: the sheet may shrink to 1100, where the strip given up
    // is empty, but not to 950, which would cut through the block.
    AddBlock({900, 100, 1000, 200});
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client({1121 + 5, 300}));
    // The moves are given to the view directly, as points may lie beyond what the window shows.
    // Each one changes the sheet at once, so the result is read while the button is still down.
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client({1200, 300}));
    EXPECT_EQ(view->GetGrille()->GetRect().right, 1200);  // growing always goes
    EXPECT_EQ(view->GetEditState(), kEditResizingSheet);
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client({1100, 300}));
    EXPECT_EQ(view->GetGrille()->GetRect().right, 1100);  // an empty band goes
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client({950, 300}));
    EXPECT_EQ(view->GetGrille()->GetRect().right, 1100);  // over the block: refused
    view->OnLButtonUp(Qt::NoModifier, Client({950, 300}));
    // Without the block nothing but the smallest width can refuse the second part's move.
    view->Objects().RemoveAll();

    view->SetSheetRect({121, 22, 1121, 522}, false);
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client({1121 + 5, 300}));
    // 121 + 490 is 611. SetSheetRect allows a sheet of exactly 490, but the drag asks for more
    // than that, so the right edge stays at 1121 and not at the last allowed place.
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client({121 + 490, 300}));
    EXPECT_EQ(view->GetGrille()->GetRect().right, 1121);  // exactly 490 wide: refused
    view->OnLButtonUp(Qt::NoModifier, Client({611, 300}));
}

TEST_F(ViewFixture, AutoscrollAcceleratesAfterFourStillSteps)
{
    // 3000 units each way are far more than the window shows, which gives the scroll bars a range.
    // The check that follows makes sure of it.
    view->SetSheetRect({121, 22, 3121, 3022}, false);
    ASSERT_GT(view->VerticalBar()->maximum(), 0);
    // 20 pixels below the viewport, the same point for each call: the growth comes from the number
    // of calls, not from the distance.
    const QPoint below(100, view->Viewport()->height() + 20);
    std::vector<int> steps;
    for (int i = 0; i < 7; ++i)
        steps.push_back(view->AutoScroll(below));
    // The first four calls scroll by nothing, from the fifth on by one step. The counter, not the
    // clock, makes the delay.
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(view->AutoScroll({100, 100}), 0);
    // A point inside the viewport puts the counter back to 1, so the next time the pointer leaves,
    // the four still steps begin again.
    EXPECT_EQ(view->GetAutoScrollCounter(), 1);
}

TEST_F(ViewFixture, TheContextMenuFollowsTheObjectAndTheMode)
{
    CGfxCarre* shape = AddShape({300, 100, 340, 140});
    // These three are never put on the sheet: an object handed to ContextMenuFor need not be in
    // the list, its kind and the mode settle the answer.
    TestGraphic pin(BaseKind::kGfxConnexion, {});
    TestGraphic link(BaseKind::kGfxLien, {});
    TestGraphic block(BaseKind::kGfxFonction, {});
    struct Case {
        CGfxObjet* object;
        int mode;
        int menu;
    };
    // The same object gives different menus by mode: the shape 8 in mode 3 and 0 in mode 2, the
    // link 2 and 14. Null stands for the empty sheet and has a menu of its own in both.
    const Case cases[] = {
        {shape, 3, 8}, {shape, 2, 0}, {&block, 2, 13}, {&pin, 3, 0}, {&pin, 1, 14},
        {&link, 3, 2}, {&link, 2, 14}, {nullptr, 3, 6}, {nullptr, 2, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->ContextMenuFor(c.object, c.mode), c.menu) << c.mode;
    // A selected shape gets menu 5 where the unselected one got 8.
    view->AddSelectionMark(shape);
    EXPECT_EQ(view->ContextMenuFor(shape, 3), 5);
    // With the wiring mode off, the link's menu in mode 3 changes from 2 to 16.
    view->SetWiringMode(false);
    EXPECT_EQ(view->ContextMenuFor(&link, 3), 16);

    int menu = 0;
    QObject::connect(view, &CIhmBaseView::ContextMenuRequested, [&menu](int m, QPoint) { menu = m; });
    // Answers for the popup that nothing was chosen. A real menu would run its own loop here and
    // wait for the user.
    frame->SetPopupRunner([](QMenu&, const QPoint&) { return nullptr; });
    QTest::mouseClick(view->Viewport(), Qt::RightButton, Qt::NoModifier, Client({700, 400}));
    // The whole way from the mouse event to the signal gives the number that ContextMenuFor gives
    // for null in mode 3.
    EXPECT_EQ(menu, 6);
    EXPECT_EQ(view->Selection().GetCount(), 0);
}

// --- keys -----------------------------------------------------------------------------------

TEST_F(ViewFixture, HeldArrowsMoveInGrowingStepsTerminalsOnlyVerticallyAndDeleteOpensAnEmptyStep)
{
    // Pairs of the repeat count and the step in document units. The step grows in stages and not
    // with each repeat: the 3rd and 4th press both move by 6, the 5th and 7th by 8, the 21st by
    // 14.
    const std::pair<int, int> steps[] = {{1, 2}, {2, 4}, {3, 6}, {4, 6}, {5, 8}, {7, 8}, {8, 10}, {13, 12}, {21, 14}};
    for (auto [n, s] : steps)
        EXPECT_EQ(CIhmBaseView::ArrowStep(n), s) << n;

    CGfxCarre* shape = AddShape({300, 100, 340, 140});
    view->AddSelectionMark(shape);
    std::vector<int> moves;
    int x = shape->Rect().left;
    for (int i = 0; i < 8; ++i) {
        // Presses without a release between them count as one held key. The moves written down are
        // differences from the place before, 2, 4, 6, 6, 8, 8, 8 and 10, together 52 units.
        QTest::keyPress(view, Qt::Key_Right, Qt::NoModifier);
        moves.push_back(shape->Rect().left - x);
        x = shape->Rect().left;
    }
    QTest::keyRelease(view, Qt::Key_Right);
    EXPECT_EQ(moves, (std::vector<int>{2, 4, 6, 6, 8, 8, 8, 10}));
    // The release ends the manual action that the held key kept open in the document.
    EXPECT_FALSE(doc->IsManualAction());
    // Released: the next press starts again with 2.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(shape->Rect().top, 102);
    EXPECT_EQ(StepNames().back(), viewtext::kUndoMove);

    // Two arrows held: one diagonal move in one step.
    undo->steps.clear();
    const BaseRect before = shape->Rect();
    QTest::keyPress(view, Qt::Key_Left);
    // While Left is still down, Up arrives as a second direction, and the shape ends higher and
    // further left than before.
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyRelease(view, Qt::Key_Left);
    EXPECT_LT(shape->Rect().top, before.top);
    EXPECT_LT(shape->Rect().left, before.left);

    // A terminal moves only up and down. An output takes the key's step;
    // an input, which reading the program back puts on a grid node again,
    // goes to the node nearest the step, at least the next one that way.
    const struct {
        const char* what;
        bool input;
        int top;
        Qt::Key key;
        int movedTo;
    } terminals[] = {
        {"an input on a node, down", true, 297, Qt::Key_Down, 308},
        {"an input on a node, up", true, 297, Qt::Key_Up, 286},
        {"an input off the grid, down", true, 300, Qt::Key_Down, 308},
        {"an input off the grid, up", true, 300, Qt::Key_Up, 297},
        {"an output, down", false, 300, Qt::Key_Down, 302},
        {"an output, up", false, 300, Qt::Key_Up, 298},
    };
    for (const auto& each : terminals) {
        SCOPED_TRACE(each.what);
        view->ClearSelection(true, nullptr);
        // Inputs sit left of the sheet's left edge, outputs right of its right edge.
        CGfxPlotES* terminal = AddTerminal({each.input ? kBaseViewSheet.left - CGfxPlotES::kWidth : kBaseViewSheet.right,
                                            each.top});
        // The last argument makes the terminal an input or an output; that choice decides whether
        // the vertical move goes to a grid node.
        terminal->Init(0, 0, {}, each.input);
        view->AddSelectionMark(terminal);
        const BaseRect t = terminal->Rect();
        // First the forbidden direction, from which the rectangle must come back the same, then
        // the vertical key.
        QTest::keyClick(view, Qt::Key_Right);
        EXPECT_EQ(terminal->Rect(), t);
        QTest::keyClick(view, each.key);
        EXPECT_EQ(terminal->Rect().left, t.left);
        // The nodes are 11 apart here: 286, 297, 308. An input at 300 going down would reach 302,
        // whose nearest node 297 lies behind it, so it goes on to 308. Going up it would reach 298
        // and takes 297. An output simply moves by 2.
        EXPECT_EQ(terminal->Rect().top, each.movedTo);
        view->ClearSelection(true, nullptr);
        // Taken out of the list before it is deleted, so the list holds no dead pointer and the
        // next case has the edge to itself.
        view->Objects().Remove(terminal);
        delete terminal;
    }

    view->ClearSelection(true, nullptr);
    undo->steps.clear();
    // Nothing is selected. The step is opened before it is known whether there is something to
    // erase, so the recorder has an entry.
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(undo->steps.size(), 1u);
    EXPECT_EQ(undo->steps[0].name, viewtext::kUndoErase);
    EXPECT_TRUE(undo->steps[0].closed);
    // Nothing went: the history offers nothing to undo.
    EXPECT_TRUE(undo->steps[0].cancelled);
}

TEST_F(ViewFixture, ABlockStopsAtItsNeighbour)
{
    // Ends at 352, and the neighbour begins at 363: a gap of 11 units.
    TestGraphic* moving = AddBlock({308, 99, 352, 143});
    AddBlock({363, 99, 407, 143});
    view->AddSelectionMark(moving);
    // Each click is released, so each starts again with the first step of 2. Six of them make 12,
    // one more than the gap, and only the neighbour can keep the block short of 363.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(view, Qt::Key_Right);
    }
    EXPECT_LT(moving->Rect().right, 363);
    // The block did move before it stopped; a block that refused every move would pass the other
    // check too.
    EXPECT_GT(moving->Rect().left, 308);
}

// A move that moves nothing closes its step cancelled, so the history
// offers nothing to undo: an arrow on a block against its neighbour or on a
// block bound to its terminal, an alignment of frames already aligned or
// refused for their overlap. A move that moves something keeps its step.
TEST_F(ViewFixture, AMoveThatMovesNothingLeavesNoStep)
{
    // A gesture and whether it changes the place of some object. The expected state of the step
    // follows from that alone.
    struct Case {
        const char* what;
        std::function<void()> gesture;
        bool moves;
    };
    // Its right side and the neighbour's left are both at 352, so no step to the right is
    // possible, while the left is free.
    TestGraphic* hemmed = AddBlock({308, 99, 352, 143});
    AddBlock({352, 99, 396, 143});
    TestGraphic* bound = AddBlock({308, 300, 352, 344});
    // Tells the mask that the block hangs on its terminal. The arrow then leaves it where it is,
    // though the cells around it are free.
    bound->maskKind = gfxmask::kBoundInputOnTerminal;
    // The two shapes share their left side at 500, but their right sides are 540 and 560. Aligning
    // left therefore changes nothing and aligning right does.
    CGfxCarre* upper = AddShape({500, 100, 540, 140});
    CGfxCarre* lower = AddShape({500, 200, 560, 240});
    TestGraphic* first = AddBlock({700, 100, 760, 140});
    // Overlaps the first block across, from 710 to 760. Brought to the same top the two would
    // cover each other, which blocks may not.
    TestGraphic* second = AddBlock({710, 200, 770, 240});
    // Replaces the selection. The order of the list is the order of marking.
    const auto select = [this](std::initializer_list<CGfxObjet*> objects) {
        view->ClearSelection(true, nullptr);
        for (CGfxObjet* object : objects)
            view->AddSelectionMark(object);
    };
    // The cases share the objects and run in this order: the left alignment has to come before the
    // right one, which moves a shape and ends the common left side.
    const Case cases[] = {
        {"an arrow toward the neighbour", [&] { select({hemmed}); QTest::keyClick(view, Qt::Key_Right); }, false},
        {"an arrow on a block bound to its terminal", [&] { select({bound}); QTest::keyClick(view, Qt::Key_Down); },
         false},
        {"an arrow away from the neighbour", [&] { select({hemmed}); QTest::keyClick(view, Qt::Key_Left); }, true},
        {"an alignment of frames already aligned",
         [&] { select({upper, lower}); view->OnAlign(viewcmd::kAlignLeft); }, false},
        {"an alignment refused for the overlap",
         [&] { select({first, second}); view->OnAlign(viewcmd::kAlignTop); }, false},
        {"an alignment that moves", [&] { select({upper, lower}); view->OnAlign(viewcmd::kAlignRight); }, true},
    };
    // Compares the rectangles of all objects on the sheet and not just the selected ones, so a
    // move of a bystander would be noticed as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BaseRect> before;
        for (CBaseObjet* element : view->Objects().Elements())
            before.push_back(AsGfx(element)->Rect());
        undo->steps.clear();
        c.gesture();
        std::vector<BaseRect> after;
        for (CBaseObjet* element : view->Objects().Elements())
            after.push_back(AsGfx(element)->Rect());
        EXPECT_EQ(after != before, c.moves);
        // One step is opened whether or not something moves. What differs is how it is closed:
        // cancelled when the rectangles are the same as before.
        ASSERT_EQ(StepNames(), std::vector<std::uint32_t>{viewtext::kUndoMove});
        EXPECT_TRUE(undo->steps[0].closed);
        EXPECT_EQ(undo->steps[0].cancelled, !c.moves);
    }
}

// --- edit commands --------------------------------------------------------------------------

TEST_F(ViewFixture, AlignAndDistributeMoveWhatMayMoveAndSayWhatMayNot)
{
    // Two blocks whose aligned places overlap: one message, nothing moved.
    TestGraphic* a = AddBlock({200, 100, 260, 140});
    // Shares the stretch from 210 to 260 with the first block. With both tops at 100 they would
    // overlap, so the alignment is refused as a whole.
    TestGraphic* b = AddBlock({210, 200, 270, 240});
    view->AddSelectionMark(a);
    view->AddSelectionMark(b);
    view->OnAlign(viewcmd::kAlignTop);
    // One message for the whole command, not one for each block.
    EXPECT_EQ(Shown(viewtext::kOverlap), 1);
    EXPECT_EQ(b->Rect().top, 200);
    // Shapes may overlap: left alignment moves the second.
    view->ClearSelection(true, nullptr);
    CGfxCarre* s1 = AddShape({400, 300, 440, 340});
    CGfxCarre* s2 = AddShape({500, 400, 540, 440});
    view->AddSelectionMark(s1);
    view->AddSelectionMark(s2);
    view->OnAlign(viewcmd::kAlignLeft);
    // The first marked shape is the reference and keeps its place, the second comes to it.
    EXPECT_EQ(s2->Rect().left - s1->Rect().left, 0);
    view->OnAlign(viewcmd::kAlignRight);
    // Off the sheet: the first is the reference at the sheet's edge.
    view->ClearSelection(true, nullptr);
    CGfxCarre* edge = AddShape({kBaseViewSheet.left + 2, 500, kBaseViewSheet.left + 42, 540});
    // 100 units wide. The reference ends at 163, so aligned on the right this shape would begin at
    // 63, left of the sheet's edge at 121, and the command is refused.
    CGfxCarre* wide = AddShape({600, 600, 700, 640});
    view->AddSelectionMark(edge);
    view->AddSelectionMark(wide);
    view->OnAlign(viewcmd::kAlignRight);
    EXPECT_EQ(Shown(viewtext::kOffGrid), 1);
    EXPECT_EQ(wide->Rect().left, 600);

    // Distribute 0-10, 30-40, 100-110 (relative to 300): the middle to 50-60.
    view->ClearSelection(true, nullptr);
    undo->steps.clear();
    CGfxCarre* d1 = AddShape({300, 650, 310, 660});
    CGfxCarre* d2 = AddShape({330, 650, 340, 660});
    CGfxCarre* d3 = AddShape({400, 650, 410, 660});
    // Marked in the order third, first, second. The distribution has to go by the places of the
    // shapes and not by the order of marking.
    for (CGfxObjet* d : {static_cast<CGfxObjet*>(d3), static_cast<CGfxObjet*>(d1), static_cast<CGfxObjet*>(d2)})
        view->AddSelectionMark(d);
    // The outer two stay. From 300 to 410 there are 110 units, the three shapes take 30, and 80
    // remain for two gaps of 40: the middle one goes from 330 to 350.
    view->OnDistribute(viewcmd::kDistributeHorizontal);
    ASSERT_EQ(undo->steps.size(), 1u);
    EXPECT_EQ(undo->steps[0].name, viewtext::kUndoDistribute);
    EXPECT_FALSE(undo->steps[0].cancelled);
    // Frames keep a margin around the shapes; the gap between frames is 40.
    const BaseRect f1 = view->FindFrameOf(d1)->Rect();
    const BaseRect f2 = view->FindFrameOf(d2)->Rect();
    const BaseRect f3 = view->FindFrameOf(d3)->Rect();
    // Compared on the frames, which are equally wide around equally wide shapes, so equal gaps
    // between frames mean equal gaps between the shapes.
    EXPECT_EQ(f2.left - f1.right, f3.left - f2.right);

    // Touching outer frames: 37017 and a cancelled step.
    view->ClearSelection(true, nullptr);
    undo->steps.clear();
    // The three shapes touch: 300 to 320, 320 to 330, 330 to 340. No room is left between the
    // outer two that could be shared out.
    CGfxCarre* t1 = AddShape({300, 690, 320, 700});
    CGfxCarre* t2 = AddShape({320, 690, 330, 700});
    CGfxCarre* t3 = AddShape({330, 690, 340, 700});
    for (CGfxObjet* t : {static_cast<CGfxObjet*>(t1), static_cast<CGfxObjet*>(t2), static_cast<CGfxObjet*>(t3)})
        view->AddSelectionMark(t);
    view->OnDistribute(viewcmd::kDistributeHorizontal);
    EXPECT_EQ(Shown(viewtext::kBadDistribution), 1);
    ASSERT_EQ(undo->steps.size(), 1u);
    EXPECT_TRUE(undo->steps[0].cancelled);
}

TEST_F(ViewFixture, GroupsMergeUngroupGivesFramesBackAndTheDrawingOrderKeepsRelativeOrder)
{
    CGfxCarre* a = AddShape({200, 100, 240, 140});
    CGfxCarre* b = AddShape({300, 100, 340, 140});
    CGfxCarre* c = AddShape({400, 100, 440, 140});
    CGfxCarre* d = AddShape({500, 100, 540, 140});
    view->AddSelectionMark(a);
    view->AddSelectionMark(b);
    view->OnGroup();
    view->ClearSelection(true, nullptr);
    view->AddSelectionMark(c);
    view->AddSelectionMark(d);
    view->OnGroup();
    EXPECT_EQ(view->Groups().GetCount(), 2);
    // Both groups selected (clicking a member selects its group) and grouped.
    view->ClearSelection(true, nullptr);
    // The rectangle encloses the four shapes, yet the selection counts two: a group enters it as
    // one element, however many members it has.
    view->SelectInRect({150, 50, 600, 200}, true);
    EXPECT_EQ(view->Selection().GetCount(), 2);
    view->OnGroup();
    // Grouping two groups makes one with four members, not a group that contains groups. That is
    // why one Ungroup is enough to give the four shapes back.
    EXPECT_EQ(view->Groups().GetCount(), 1);
    EXPECT_EQ(view->Selection().GetCount(), 1);
    view->OnUngroup();
    EXPECT_EQ(view->Groups().GetCount(), 0);
    // The members stay selected after the group is gone, each with a frame of its own.
    EXPECT_EQ(view->Selection().GetCount(), 4);
    EXPECT_EQ(StepNames(), (std::vector<std::uint32_t>{viewtext::kUndoGroup, viewtext::kUndoGroup,
                                                       viewtext::kUndoGroup, viewtext::kUndoUngroup}));

    // Back: c and d go to the head, keeping c before d.
    view->ClearSelection(true, nullptr);
    // Marked in the reverse of their drawing order. Back and Front must go by the list and keep c
    // before d all the same.
    view->AddSelectionMark(d);
    view->AddSelectionMark(c);
    view->OnFrontBack(viewcmd::kBack);
    // A copy of the list's order: the head is drawn first and lies at the bottom, the tail lies on
    // top.
    std::vector<CBaseObjet*> order(view->Objects().Elements().begin(), view->Objects().Elements().end());
    EXPECT_EQ(order, (std::vector<CBaseObjet*>{c, d, a, b}));
    view->OnFrontBack(viewcmd::kFront);
    order.assign(view->Objects().Elements().begin(), view->Objects().Elements().end());
    // With the same two still selected, Front brings them to the tail and restores the order of
    // the beginning.
    EXPECT_EQ(order, (std::vector<CBaseObjet*>{a, b, c, d}));
}

TEST_F(ViewFixture, EraseKeepsTerminalsSelectAllFallsBackOnTerminalsAndEnablingNeedsTheEditingFlag)
{
    CGfxCarre* shape = AddShape({300, 100, 340, 140});
    CGfxPlotES* terminal = AddTerminal({kBaseViewSheet.left - CGfxPlotES::kWidth, 300});
    view->AddSelectionMark(shape);
    // A shape and a terminal in one selection, put together by hand, as clicks would not allow it.
    view->AddSelectionMark(terminal);
    view->EraseSelection();
    EXPECT_FALSE(view->Objects().Find(shape));
    // The terminal is passed over and keeps its mark. Something else did go, so the step is kept.
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{terminal}));
    EXPECT_EQ(StepNames(), (std::vector<std::uint32_t>{viewtext::kUndoErase}));
    EXPECT_FALSE(undo->steps[0].cancelled);
    // The terminal alone is never erased, and leaves no step to undo.
    view->EraseSelection();
    EXPECT_TRUE(view->Objects().Find(terminal));
    ASSERT_EQ(undo->steps.size(), 2u);
    EXPECT_TRUE(undo->steps[1].cancelled);

    view->ClearSelection(true, nullptr);
    // At this point the terminal is the sheet's one object. With nothing else to take, Select All
    // takes it.
    view->OnSelectAll();
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{terminal}));

    view->ClearSelection(true, nullptr);
    CGfxCarre* a = AddShape({400, 100, 440, 140});
    CGfxCarre* b = AddShape({500, 100, 540, 140});
    view->AddSelectionMark(a);
    view->AddSelectionMark(b);
    // Asks for the state anew at each call, so a change of the selection or of the flag shows
    // without further ado.
    const auto enabled = [this](unsigned command) { return frame->Commands().State(command).enabled; };
    EXPECT_TRUE(enabled(viewcmd::kAlignLeft));
    EXPECT_TRUE(enabled(viewcmd::kGroup));
    // Two selected shapes are enough to align or group but not to distribute, which needs one
    // between the outer two.
    EXPECT_FALSE(enabled(viewcmd::kDistributeHorizontal));
    frame->SetEditingCommandsEnabled(false);
    EXPECT_FALSE(enabled(viewcmd::kAlignLeft));
    EXPECT_FALSE(enabled(viewcmd::kGroup));
    // The grid is a matter of display and does not depend on the editing flag.
    EXPECT_TRUE(enabled(viewcmd::kGrid));
}

// --- the clipboard and paste ------------------------------------------------------------------

TEST_F(ViewFixture, CopyAndPasteRoundTripThroughTheClipboardRecordSteppingThePastePoint)
{
    CGfxCarre* shape = AddShape({300, 100, 340, 140});
    view->AddSelectionMark(shape);
    // A value no gesture would give, so that the check further down shows whether the copy changed
    // the anchor.
    view->Selection().SetAnchor({5, 6});
    // Through the command table of the frame, which has to lead to the active view, and not by
    // calling the view.
    frame->Commands().Execute(viewcmd::kCopy);
    const QByteArray record =
        TransferRecordOf(QGuiApplication::clipboard()->mimeData()).value_or(QByteArray());
    ASSERT_GT(record.size(), 36);
    // The record's head, as the checks here read it: its whole length at 0, the window handle of
    // the source at 19, the source view's kind at 23, the way of transfer in byte 27 and the kind
    // of the content at 28. Other tests change records at these offsets.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData()), static_cast<std::uint32_t>(record.size()));
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData() + 19), view->GetWindowHandle());
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData() + 23), kViewEdit);
    EXPECT_EQ(static_cast<std::uint8_t>(record[27]), kTransferCopy);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(record.constData() + 28), BaseKind::kGfxGestSelection);
    EXPECT_EQ(view->Selection().GetAnchor(), (BasePoint{5, 6}));

    std::vector<BaseRect> pasted;
    for (int i = 0; i < 3; ++i) {
        frame->Commands().Execute(viewcmd::kPaste);
        // After a paste the selection consists of the new object, so its place can be read from
        // there.
        ASSERT_EQ(Selected().size(), 1u) << i;
        pasted.push_back(Selected().front()->Rect());
        EXPECT_NE(Selected().front(), shape);
    }
    EXPECT_EQ(view->Objects().GetCount(), 4);
    // The paste point goes on by the same distance each time. Without it the copies would lie
    // exactly over each other and look like one.
    EXPECT_EQ(pasted[1].left - pasted[0].left, pasted[2].left - pasted[1].left);
    EXPECT_GT(pasted[1].left, pasted[0].left);
    EXPECT_EQ(pasted[0].right - pasted[0].left, 40);
    // Three pastes are three steps: each can be undone by itself.
    EXPECT_EQ(StepNames(),
              (std::vector<std::uint32_t>{viewtext::kUndoPaste, viewtext::kUndoPaste, viewtext::kUndoPaste}));
    for (const auto& step : undo->steps)
        EXPECT_FALSE(step.cancelled);

    // Cut: the record, then the shape goes.
    view->ClearSelection(true, nullptr);
    view->AddSelectionMark(shape);
    frame->Commands().Execute(viewcmd::kCut);
    EXPECT_FALSE(view->Objects().Find(shape));
    // The fallback of 28 zero bytes makes index 27 valid even when the clipboard has no record.
    // The test then fails on the value instead of reading outside the array.
    EXPECT_EQ(static_cast<std::uint8_t>(
                  TransferRecordOf(QGuiApplication::clipboard()->mimeData()).value_or(QByteArray(28, '\0'))[27]),
              kTransferCut);
}

TEST_F(ViewFixture, APasteBeyondTheSheetWidensItAndAnEmptyClipboardCancelsTheStep)
{
    // The clipboard belongs to the application and may still hold what an earlier test copied.
    QGuiApplication::clipboard()->clear();
    frame->Commands().Execute(viewcmd::kPaste);
    ASSERT_EQ(undo->steps.size(), 1u);
    EXPECT_TRUE(undo->steps[0].cancelled);

    // 900 units wide on a sheet of 1000. Pasted near {400, 200} it reaches to about 1300, beyond
    // the edge at 1121, and the sheet has to follow.
    CGfxCarre* wide = AddShape({200, 100, 1100, 140});
    view->AddSelectionMark(wide);
    view->OnEditCopy();
    view->SetPastePoint({400, 200});
    view->OnEditPaste();
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_GE(view->GetGrille()->GetRect().right, Selected().front()->Rect().right);
}

TEST_F(ViewFixture, HostileRecordsAreRefusedWithTheirTextAndInsertNothing)
{
    CGfxCarre* shape = AddShape({300, 100, 340, 140});
    view->AddSelectionMark(shape);
    view->OnEditCopy();
    // A sound record from the view itself. The cases spoil one thing each, so a refusal can be put
    // down to that one change.
    const QByteArray good = TransferRecordOf(QGuiApplication::clipboard()->mimeData()).value_or(QByteArray());
    ASSERT_GT(good.size(), 60);
    view->ClearSelection(true, nullptr);

    struct Case {
        const char* name;
        QByteArray record;
    };
    QByteArray bigSize = good;
    // The length word claims far more than there is. The case also cuts 10 bytes off, so the claim
    // is wrong in both ways.
    qToLittleEndian<std::uint32_t>(0x7FFFFFFF, bigSize.data());
    QByteArray unknownKind = good;
    qToLittleEndian<std::uint32_t>(0x4ABCDEF0, unknownKind.data() + 28);
    // The selection's member list: header, owner id, then its count.
    QByteArray hugeCount = good;
    // Makes sure that the member list's header is where the next line counts from. 8 header bytes
    // and 4 of the owner's number lead from 51 to the count at 63.
    ASSERT_EQ(qFromLittleEndian<std::uint32_t>(good.constData() + 51), BaseKind::kSerialiseList);
    qToLittleEndian<std::uint16_t>(0xFFFF, hugeCount.data() + 63);
    QByteArray newer = good;
    // Byte 16 holds the format version. 72 is one more than the 71 the record tests above read.
    newer[16] = 72;
    QByteArray viewRecord = good;  // a record that names our own view's kind
    qToLittleEndian<std::uint32_t>(kViewEdit, viewRecord.data() + 28);
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"size beyond its block", bigSize.left(good.size() - 10)},
        {"unknown kind", unknownKind},
        {"count beyond the bytes", hugeCount},
        {"newer format", newer},
        {"too short for its header", good.left(12)},
        {"a view's record", viewRecord},
    };
    // Taken after the selection was cleared, since frames count as objects too. A record given up
    // halfway has to free what it had already made, or the count grows.
    const std::size_t live = CBaseObjet::GetLiveObjectCount();
    for (const Case& c : cases) {
        texts.shown.clear();
        undo->steps.clear();
        // The clipboard takes the data over, hence the release.
        QGuiApplication::clipboard()->setMimeData(MakeTransferMimeData(c.record).release());
        view->OnEditPaste();
        // The one object is the shape that was copied. A refused paste adds nothing, not even the
        // part read before the fault.
        EXPECT_EQ(view->Objects().GetCount(), 1) << c.name;
        EXPECT_EQ(view->Selection().GetCount(), 0) << c.name;
        EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), live) << c.name;
        ASSERT_EQ(undo->steps.size(), 1u) << c.name;
        EXPECT_TRUE(undo->steps[0].cancelled) << c.name;
    }
}

// --- drag and drop ----------------------------------------------------------------------------

TEST_F(ViewFixture, ADragInsideTheViewMovesCtrlCopiesAndAnotherViewsDropActivatesItsFrame)
{
    CGfxCarre* shape = AddShape({300, 100, 340, 140});
    // The view is source and target at once, which makes the drop a move.
    runner.target = view;
    // A click in place selects and drags nothing.
    runner.dropAt = Client({500, 300});
    Click({310, 110});
    EXPECT_EQ(runner.runs, 0);
    EXPECT_EQ(shape->Rect().left, 300);
    EXPECT_TRUE(undo->steps.empty());
    // Starts at a point of the shape; the runner carries it to {500, 300}.
    Drag({310, 110});
    ASSERT_TRUE(runner.dropped);
    EXPECT_EQ(view->Objects().GetCount(), 1);
    EXPECT_NE(shape->Rect().left, 300);  // moved by point - anchor, snapped
    EXPECT_EQ(StepNames().back(), viewtext::kUndoMove);

    runner.dropped = false;
    // With Ctrl the same gesture leaves the shape where it is and adds a second one. The step is
    // then named for a drop and not for a move.
    runner.keys = kKeyControl;
    // The first drag has moved the shape, so its place is read again before it is taken up a
    // second time.
    const BasePoint at = shape->GetTopLeft();
    Drag({at.x + 5, at.y + 5});
    ASSERT_TRUE(runner.dropped);
    EXPECT_EQ(view->Objects().GetCount(), 2);
    EXPECT_EQ(StepNames().back(), viewtext::kUndoDrop);

    // A drop from another view lands and activates the target's frame.
    TestView* other = AddView(kViewEdit);
    other->Objects().RemoveAll();
    // Opening the second view made its window the active one. Without this the last check would
    // prove nothing.
    EXPECT_NE(frame->MdiArea()->activeSubWindow(), window);
    runner.target = view;
    runner.keys = 0;
    runner.dropped = false;
    CGfxCarre* elsewhere = AddShape({300, 300, 340, 340}, 0xFF, other);
    other->ClearSelection(true, nullptr);
    other->AddSelectionMark(elsewhere);
    // StartDrag is called directly here, without the mouse press that would set the anchor. The
    // drop places the objects by their distance from it, so it is set by hand.
    other->Selection().SetAnchor({300, 300});
    other->GetDragSource()->StartDrag(other->Selection(), other, other->GetWindowHandle(), kDragDepthView);
    ASSERT_TRUE(runner.dropped);
    EXPECT_EQ(view->Objects().GetCount(), 3);
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), window);
}

// A record whose head reads but whose objects are cut short or damaged
// drops nothing, says why, and leaves no step to undo.
TEST_F(ViewFixture, ADropWhoseObjectsCannotBeReadPlacesNothingAndLeavesNoStep)
{
    CGfxCarre* shape = AddShape({300, 100, 340, 140});
    view->AddSelectionMark(shape);
    view->Selection().SetAnchor({300, 100});
    // The runner keeps the record and plays nothing; the drops are made by hand below with the
    // damaged versions.
    runner.target = nullptr;
    view->GetDragSource()->StartDrag(view->Selection(), view, view->GetWindowHandle(), kDragDepthView);
    const QByteArray good = runner.record;
    ASSERT_FALSE(good.isEmpty());
    // The shape's own record comes last: its kind code becomes one no
    // object has.
    QByteArray unknownKind = good;
    std::uint8_t kind[4];
    qToLittleEndian<std::uint32_t>(gfxkind::kCarre, kind);
    // The last place where the four bytes of the shape's kind occur. An earlier match would belong
    // to something before the shape's own record.
    const qsizetype lastKind = good.lastIndexOf(QByteArray(reinterpret_cast<const char*>(kind), 4));
    ASSERT_GT(lastKind, 0);
    qToLittleEndian<std::uint32_t>(0x4ABCDEF0, unknownKind.data() + lastKind);
    struct Case {
        const char* name;
        QByteArray record;
    };
    const Case cases[] = {{"cut short", good.left(good.size() - 12)}, {"an unknown kind", unknownKind}};
    view->ClearSelection(true, nullptr);
    // Frames of the selection are gone by now. A shape read and then thrown away has to leave this
    // count as it was.
    const std::size_t live = CBaseObjet::GetLiveObjectCount();
    for (const Case& c : cases) {
        texts.shown.clear();
        undo->steps.clear();
        auto data = MakeTransferMimeData(c.record);
        const QPoint at = Client({500, 300});
        // The damage lies behind the head, so enter and over still accept the record. The failure
        // comes at the drop, after its step has been opened.
        ASSERT_NE(view->OnDragEnter(data.get(), kKeyControl, at), kDropEffectNone) << c.name;
        const std::uint32_t effect = view->OnDragOver(kKeyControl, at);
        ASSERT_NE(effect, kDropEffectNone) << c.name;
        EXPECT_FALSE(view->OnDrop(data.get(), effect, at)) << c.name;
        EXPECT_FALSE(texts.shown.empty()) << c.name << ": the reason is shown";
        EXPECT_EQ(view->Objects().GetCount(), 1) << c.name;
        EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), live) << c.name;
        // The step was opened before the objects were read. It has to be closed as cancelled,
        // since an open one would refuse the next operation's step.
        ASSERT_EQ(undo->steps.size(), 1u) << c.name;
        EXPECT_EQ(undo->steps[0].name, viewtext::kUndoDrop) << c.name;
        EXPECT_TRUE(undo->steps[0].cancelled) << c.name;
    }
}

// A locked macro travels as a "*SYW*" text: the drop removes it and says so.
// A drop of nothing else placed nothing: it leaves no step to undo and the
// drag is refused, as a paste of it leaves none.
TEST_F(ViewFixture, DroppedPlaceholdersOfProtectedMacrosGoAndADropOfNothingElseLeavesNoStep)
{
    CGfxTexte* placeholder =
        CreateGfxTexte({300, 100}, {60, 40}, QStringLiteral("*SYW*"), false, true, 1, 0x000000, 0xFFFFFF);
    view->Objects().Add(placeholder);
    CGfxCarre* shape = AddShape({400, 100, 440, 140});
    runner.target = view;
    runner.keys = kKeyControl;  // a copy inside the view: a drop of the record
    runner.dropAt = Client({500, 300});
    // What is dragged and which kinds are on the sheet afterwards as new objects. An empty list of
    // kinds stands for a drop that is refused.
    struct Dropping {
        const char* dragged;
        std::vector<CGfxObjet*> selected;
        std::vector<std::uint32_t> droppedKinds;
    };
    const Dropping droppings[] = {{"the placeholder alone", {placeholder}, {}},
                                  {"the placeholder and a shape", {placeholder, shape}, {gfxkind::kCarre}}};
    for (const Dropping& d : droppings) {
        view->ClearSelection(true, nullptr);
        for (CGfxObjet* graphic : d.selected)
            view->AddSelectionMark(graphic);
        // The cases share one view and its lists are not cleared between them, so objects,
        // messages and steps are compared with their numbers before the drag.
        const int objects = view->Objects().GetCount();
        const int warnings = Shown(viewtext::kProtectedMacroCopy);
        const std::size_t steps = undo->steps.size();
        runner.dropped = false;
        // {310, 110} lies on the placeholder, which is part of the selection in both cases, so the
        // drag takes the whole selection along.
        Drag({310, 110});
        const bool placed = !d.droppedKinds.empty();
        EXPECT_EQ(runner.dropped, placed) << d.dragged;
        EXPECT_EQ(Shown(viewtext::kProtectedMacroCopy), warnings + 1) << d.dragged;
        std::vector<std::uint32_t> kinds;
        // What was dropped is the selection afterwards. The placeholder must not be in it, nor may
        // an old frame remain when nothing was placed.
        for (CGfxObjet* dropped : Selected())
            kinds.push_back(dropped->GetKind());
        EXPECT_EQ(kinds, d.droppedKinds) << d.dragged;
        EXPECT_EQ(view->Objects().GetCount(), objects + static_cast<int>(d.droppedKinds.size())) << d.dragged;
        ASSERT_EQ(undo->steps.size(), steps + 1) << d.dragged;
        EXPECT_EQ(undo->steps.back().name, viewtext::kUndoDrop) << d.dragged;
        EXPECT_TRUE(undo->steps.back().closed) << d.dragged;
        EXPECT_EQ(undo->steps.back().cancelled, !placed) << d.dragged;
    }
}

TEST_F(ViewFixture, TheDropFeedbackIsRedOffTheSheetAndOverABlockAndTerminalsKeepToTheirEdge)
{
    view->SetSheetRect({121, 22, 611, 372}, false);  // all of it in the window
    CGfxCarre* shape = AddShape({300, 100, 340, 140});
    AddBlock({450, 250, 510, 310});
    view->AddSelectionMark(shape);
    view->Selection().SetAnchor({300, 100});
    // Gives the record of the shape alone; the drag over the sheet is then played step by step,
    // with a look at the screen after each.
    runner.target = nullptr;
    view->GetDragSource()->StartDrag(view->Selection(), view, view->GetWindowHandle(), kDragDepthView);
    auto data = MakeTransferMimeData(runner.record);
    ASSERT_NE(view->OnDragEnter(data.get(), 0, Client({300, 100})), kDropEffectNone);
    const CIhmRect* rect = view->GetDragRects()->Records().front();
    // No outline has been drawn yet, so there is none to take away at the first move.
    EXPECT_TRUE(rect->IsFirstDraw());
    ShownOf();  // on the screen before the first outline

    struct Case {
        const char* name;
        BasePoint at;
        bool valid;
    };
    // The dragged shape is 40 by 40. At {400, 350} it would reach down to 390 while the sheet ends
    // at 372. At {460, 260} it lies over the block, which a shape may do and a block may not.
    const Case cases[] = {
        {"inside", {400, 200}, true},
        {"a corner off the sheet", {400, 350}, false},
        {"back inside", {420, 220}, true},
        {"a shape may go over a block's cells", {460, 260}, true},
    };
    for (const Case& c : cases) {
        const std::uint32_t effect = view->OnDragOver(0, Client(c.at));
        EXPECT_EQ(effect != kDropEffectNone, c.valid) << c.name;
        // The outline is the overlay's shape 1, the rubber band being shape 0.
        const k52::ui::FeedbackShape* outline = view->Overlay().Find(1);
        ASSERT_NE(outline, nullptr) << c.name;
        EXPECT_EQ(outline->invalid, !c.valid) << c.name;
        EXPECT_EQ(outline->thickness, 3);
        // One pixel in from the corner lies within the line, which is 3 pixels thick. Looking at
        // the painted window checks the colour itself and not just the flag.
        const QColor edge = ShownOf().pixelColor(outline->rect.topLeft() + QPoint(1, 1));
        EXPECT_EQ(edge == QColor(255, 0, 0), !c.valid) << c.name;
    }
    view->OnDragLeave();
    // Leaving takes the outline away. No drop follows that could do it.
    EXPECT_TRUE(view->Overlay().IsEmpty());

    // A block may not land on another block's cells.
    CIhmRect blockRect;
    // The same size as the block on the sheet and of the block kind, for which occupied cells
    // count.
    TestGraphic probe(BaseKind::kGfxFonction, {0, 0, 60, 60});
    blockRect.AddObjectRect(&probe);
    BaseRect onBlock{450, 250, 510, 310};
    BasePoint offset{};
    // Answers 1 for a place that is not allowed and 0 for a free one. Here the probe would cover
    // the block exactly.
    EXPECT_EQ(blockRect.IsPlaceInvalid(BaseKind::kGfxFonction, &view->Objects(), view->GetGrille(), onBlock, offset,
                                       false),
              1);
    BaseRect free{200, 200, 260, 260};
    EXPECT_EQ(blockRect.IsPlaceInvalid(BaseKind::kGfxFonction, &view->Objects(), view->GetGrille(), free, offset,
                                       false),
              0);

    // An input terminal slides on the left edge whatever the point.
    CIhmRect terminal;
    // 55 wide and 43 high, the size the outline must keep wherever it slides.
    TestGraphic input(BaseKind::kGfxObjet, {0, 300, 55, 343});
    input.maskKind = 0x10000;
    terminal.AddObjectRect(&input);
    const BasePoint delta{400, 33};
    // The pointer asks for 400 units to the right and 33 down. The sideways part is ignored, as
    // the checks on 121 and 121 - 55 show, and the top is brought to a grid step.
    terminal.DrawFeedback(&view->Objects(), &delta, 0, view->GetGrille());
    EXPECT_EQ(terminal.GetDrawnOutline().rect.right, 121);
    EXPECT_EQ(terminal.GetDrawnOutline().rect.left, 121 - 55);
    EXPECT_EQ(terminal.GetDrawnOutline().rect.top % view->GetGrille()->GetStep(), 0);
}

// --- links ------------------------------------------------------------------------------------

namespace {
// The three graphics belong to the view's object list; this merely keeps them together for the
// test.
struct LinkedPins {
    CGfxConnexion* out;
    CGfxConnexion* in;
    CGfxLien* link;
};
}  // namespace

TEST_F(ViewFixture, LinksMarkByClickAndThePinGesturesCheckTheMarkedLinks)
{
    std::vector<QPoint> jumps;
    // Replaces the real cursor, which a test cannot rely on, and writes down where it would have
    // gone.
    k52::ui::SetCursorMover([&jumps](QPoint p) {
        jumps.push_back(p);
        return false;  // as on Wayland: the gesture goes on
    });
    // Pins first, then the link between them, and its route when all three are on the sheet. The
    // output is at 300, the input at 500, on the same height.
    const auto makeLink = [this](int y) {
        CGfxConnexion* out = CreateGfxConnexion(0, 0, 0, {6, 6}, {300, y});
        CGfxConnexion* in = CreateGfxConnexion(1, 0, 0, {6, 6}, {500, y});
        view->Objects().Add(out);
        view->Objects().Add(in);
        CGfxLien* link = CreateGfxLien(out, in, false);
        view->Objects().Add(link);
        link->Route(0);
        return LinkedPins{out, in, link};
    };
    LinkedPins first = makeLink(200);
    LinkedPins second = makeLink(400);
    BasePoint a{}, b{};
    ASSERT_TRUE(first.link->GetSegment(first.link->GetSegmentCount() / 2, a, b));
    // The middle of the middle segment lies well away from both pins, so a click there means the
    // link.
    const BasePoint onFirst{(a.x + b.x) / 2, (a.y + b.y) / 2};
    ASSERT_TRUE(second.link->GetSegment(second.link->GetSegmentCount() / 2, a, b));
    const BasePoint onSecond{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // A precondition of all that follows: the point must hit the link and not something near it.
    ASSERT_EQ(view->HitObjectAt(onFirst), first.link);

    Click(onFirst);
    EXPECT_EQ(view->GetMarkedLinks(), (std::vector<CGfxLien*>{first.link}));
    EXPECT_TRUE(first.link->IsSelected());
    EXPECT_EQ(view->GetCurrentLink(), first.link);
    Click(onSecond, Qt::ShiftModifier);
    // A link marked later stands at the front of the list.
    EXPECT_EQ(view->GetMarkedLinks(), (std::vector<CGfxLien*>{second.link, first.link}));

    // Shift on a pin: two marked links, then none, then one not on that pin.
    const auto shiftPin = [this](CGfxConnexion* pin) {
        const BasePoint at = pin->GetAnchorPoint();
        const BaseRect& r = pin->Rect();
        // A press without a release, so that the state of the gesture can still be read. The
        // caller sends the release.
        QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          Client({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        (void)at;
    };
    shiftPin(first.in);
    // Two links are marked, and the gesture could not know which end to move. It is given up at
    // once: no grab, state idle.
    EXPECT_EQ(Shown(viewtext::kOneLinkOnly), 1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    // The refusal tried to move the cursor. The mover answered false, and the gesture still ended
    // properly.
    EXPECT_FALSE(jumps.empty());
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton);

    Click(onSecond, Qt::ShiftModifier);  // unmarks the second
    EXPECT_EQ(view->GetMarkedLinks(), (std::vector<CGfxLien*>{first.link}));
    // One link is marked now, but the pin belongs to the other one.
    shiftPin(second.in);
    EXPECT_EQ(Shown(viewtext::kLinkNotOnPin), 1);
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton);
    shiftPin(first.in);
    EXPECT_EQ(view->GetEditState(), kEditMovingLinkEnd);
    // The link is held at the far end: the pressed input comes loose and the output stays fixed.
    EXPECT_EQ(view->GetMovedLink(), first.link);
    EXPECT_EQ(view->GetMovedLinkFixedEnd(), first.out);
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton);
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    // With no link marked the same press on the same pin ends in a third message. The marks alone
    // make the difference.
    view->UnmarkLinks(nullptr);
    shiftPin(first.in);
    EXPECT_EQ(Shown(viewtext::kNoLinkToMove), 1);
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton);

    // Ctrl on a pin: state 8; a plain press: state 4.
    const BaseRect& r = first.out->Rect();
    const BasePoint pinCentre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::ControlModifier, Client(pinCentre));
    EXPECT_EQ(view->GetEditState(), kEditCtrlLink);
    EXPECT_EQ(view->GetLinkStart(), first.out);
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton);
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(pinCentre));
    EXPECT_EQ(view->GetEditState(), kEditDrawingLink);
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton);

    // A press on the marked link's horizontal segment starts its move.
    Click(onFirst);
    // The click before has marked the link; on an unmarked one the press would first have to
    // choose it.
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(onFirst));
    EXPECT_EQ(view->GetEditState(), kEditMovingSegment);
    EXPECT_TRUE(view->GetSegmentFirstMove());
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton);

    // Erasing the route of the current link gives it a fresh one.
    first.link->SetBends({{300, 203, 0}, {400, 203, 0}, {400, 600, 0}, {500, 600, 0}, {500, 203, 0}});
    undo->steps.clear();
    frame->Commands().Execute(viewcmd::kEraseLinkRoute);
    EXPECT_EQ(StepNames(), (std::vector<std::uint32_t>{viewtext::kUndoErase}));
    // The current link is the one clicked last. Fewer bends than the five set by hand show that it
    // was routed anew.
    EXPECT_LT(first.link->GetBends().size(), 5u);

    // Erasing deletes the marked link and keeps the pins.
    view->EraseSelection();
    // The link is erased as a marked link, not as part of the selection, and the pins it joined
    // are left.
    EXPECT_FALSE(view->Objects().Find(first.link));
    EXPECT_TRUE(view->Objects().Find(first.out));
    EXPECT_TRUE(view->GetMarkedLinks().empty());
    // The mover refers to the local `jumps` and must be taken out before that list goes.
    k52::ui::SetCursorMover(nullptr);
}

namespace {
// A graphic whose drawing fails as a resource shortage does.
class FailingGraphic : public TestGraphic {
public:
    // Of the block kind and otherwise an ordinary test graphic, so the paint reaches its Draw like
    // any other.
    explicit FailingGraphic(BaseRect r) : TestGraphic(BaseKind::kGfxFonction, r) {}
    void Draw(k52::platform::IDrawSurface&, IGfxDiagramView*) override
    {
        // Thrown from within the paint. The view has to catch it there, as an exception must not
        // pass through Qt's event handling.
        ThrowBaseException(CBaseException::kUnexpectedData);
    }
};
}  // namespace

TEST_F(ViewFixture, ADrawingFailureIsShownOnceAndEachIsLoggedInTheUsersFolder)
{
    QTemporaryDir data;
    // Sends the logs to a folder of the test's own, which is removed at the end. The path is given
    // with its closing slash.
    SetUserDataFolderOverride(data.path() + u'/');
    auto* failing = new FailingGraphic({300, 100, 340, 140});
    view->Objects().Add(failing);
    // Two paints of the window on the screen, each failing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Paints at once instead of waiting for the event loop, and two calls are not merged into one
    // as two updates would be.
    view->Viewport()->repaint();
    view->Viewport()->repaint();
    EXPECT_EQ(Shown(viewtext::kDrawFailure), 1);  // once per run
    const QStringList logs = QDir(data.filePath(QStringLiteral("logs"))).entryList(QDir::Files);
    // Each failing paint writes a log while the message was shown once. More than two are
    // possible, since the window may have painted before on its own.
    EXPECT_GE(logs.size(), 2);
    if (!logs.isEmpty()) {
        QFile log(QDir(data.filePath(QStringLiteral("logs"))).filePath(logs.front()));
        // Neither the group nor others may read the file.
        EXPECT_EQ(log.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The text of the message by its number, as the test's texts give it.
        EXPECT_EQ(QString::fromUtf8(log.readAll()), QStringLiteral("#37201"));
    }
    // Removed before anything else is painted, or each further paint in this test would fail too.
    view->Objects().Remove(failing);
    delete failing;
    SetUserDataFolderOverride({});

    // The tooltip names the object under the pointer.
    CGfxCarre* shape = AddShape({300, 200, 340, 240});
    // The text number becomes the tooltip, which the test's texts show as "#37018".
    shape->SetTextId(37018);
    // Carries the place twice, in the viewport for finding the object and on the screen for
    // placing the tip.
    QHelpEvent help(QEvent::ToolTip, Client({310, 210}), view->Viewport()->mapToGlobal(Client({310, 210})));
    QCoreApplication::sendEvent(view->Viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("#37018"));
}

TEST_F(ViewFixture, PastedPlaceholdersOfProtectedMacrosGoAndTheSourceKindDecides)
{
    // A locked macro travels as a "*SYW*" text: the paste drops it and says
    // so. A paste of nothing else pasted nothing, and leaves no step to undo.
    CGfxTexte* placeholder =
        CreateGfxTexte({300, 100}, {60, 40}, QStringLiteral("*SYW*"), false, true, 1, 0x000000, 0xFFFFFF);
    CGfxCarre* shape = AddShape({400, 100, 440, 140});
    view->Objects().Add(placeholder);
    // What is copied, which kinds arrive and whether the step is kept: it is kept when something
    // arrived.
    struct Pasting {
        const char* copied;
        std::vector<CGfxObjet*> selected;
        std::vector<std::uint32_t> pastedKinds;
        bool stepKept;
    };
    const Pasting pastings[] = {{"the placeholder alone", {placeholder}, {}, false},
                                {"the placeholder and a shape", {placeholder, shape}, {gfxkind::kCarre}, true}};
    for (const Pasting& p : pastings) {
        view->ClearSelection(true, nullptr);
        for (CGfxObjet* graphic : p.selected)
            view->AddSelectionMark(graphic);
        view->OnEditCopy();
        // Cleared before the paste, so that what is selected afterwards can have come from the
        // paste alone.
        view->ClearSelection(true, nullptr);
        const int objects = view->Objects().GetCount();
        // The second case adds to the messages of the first, so one more than before is expected
        // and not a fixed number.
        const int warnings = Shown(viewtext::kProtectedMacroCopy);
        view->OnEditPaste();
        EXPECT_EQ(Shown(viewtext::kProtectedMacroCopy), warnings + 1) << p.copied;
        std::vector<std::uint32_t> kinds;
        for (CGfxObjet* pasted : Selected())
            kinds.push_back(pasted->GetKind());
        EXPECT_EQ(kinds, p.pastedKinds) << p.copied;
        EXPECT_EQ(view->Objects().GetCount(), objects + static_cast<int>(p.pastedKinds.size())) << p.copied;
        ASSERT_FALSE(undo->steps.empty()) << p.copied;
        EXPECT_EQ(undo->steps.back().name, viewtext::kUndoPaste) << p.copied;
        EXPECT_TRUE(undo->steps.back().closed) << p.copied;
        EXPECT_EQ(undo->steps.back().cancelled, !p.stepKept) << p.copied;
    }
    // From the last copy, the placeholder with the shape. The shape is what can land in the part
    // below.
    const QByteArray record = TransferRecordOf(QGuiApplication::clipboard()->mimeData()).value_or(QByteArray());

    // A function-bar record lands in the edit view; a supervision view's does not.
    struct Case {
        std::uint32_t sourceKind;
        bool lands;
    };
    for (const Case c : {Case{kDndKindPalette, true}, Case{kDndKindSupervisionView, false}}) {
        QByteArray changed = record;
        // Bytes 23 to 26 name the kind of the source. Nothing else in the record changes, so the
        // source kind alone lets it in or keeps it out.
        qToLittleEndian<std::uint32_t>(c.sourceKind, changed.data() + 23);
        QGuiApplication::clipboard()->setMimeData(MakeTransferMimeData(changed).release());
        const int before = view->Objects().GetCount();
        view->ClearSelection(true, nullptr);
        view->OnEditPaste();
        EXPECT_EQ(view->Objects().GetCount() > before, c.lands) << c.sourceKind;
    }
}

TEST_F(ViewFixture, ClicksMapThroughZoomAndScrollAndOutsideEditionInputPinsComeToTheFront)
{
    // Large enough for the zoomed view to scroll to {800, 600}.
    view->SetSheetRect({121, 22, 3121, 2022}, false);
    CGfxCarre* shape = AddShape({900, 700, 960, 760});
    view->SetZoomLevel(6);  // 125 %
    view->ScrollToPosition({800, 600});
    const QPoint at = Client({930, 730});
    // At 125 % the place 930 becomes 1162 and 730 becomes 912; less the scroll position that
    // leaves {362, 312}. The division cuts the fraction off, as it does in the view.
    EXPECT_EQ(at, QPoint(930 * 5 / 4 - 800, 730 * 5 / 4 - 600));
    Click({930, 730});
    EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{shape}));

    // The input is added first, so before the change of mode the output is the last in the list.
    CGfxConnexion* input = CreateGfxConnexion(1, 0, 0, {6, 6}, {500, 200});
    CGfxConnexion* output = CreateGfxConnexion(0, 0, 0, {6, 6}, {300, 200});
    view->Objects().Add(input);
    view->Objects().Add(output);
    view->UpdateForMode(2);
    // Last in the list means drawn on top and found first by a click. The change of mode also
    // drops the selection.
    EXPECT_EQ(view->Objects().Elements().back(), input);
    EXPECT_EQ(view->Selection().GetCount(), 0);
}

TEST_F(ViewFixture, PrintPreviewHidesTheEightBarsAndTheMenuAndPutsBackWhatWasShown)
{
    const BarKind kinds[] = {BarKind::Standard, BarKind::ZoomGauge,  BarKind::Function,        BarKind::Fbd,
                             BarKind::Draw,     BarKind::Simulation, BarKind::Instrumentation, BarKind::FrontFace};
    // Bars the frame does not have are passed over. All others are shown except the drawing bar,
    // which must still be hidden after the preview.
    for (BarKind kind : kinds)
        if (frame->Bar(kind))
            frame->Bar(kind)->setVisible(kind != BarKind::Draw);
    bool previewing = false;
    std::vector<bool> shownDuring;
    // Runs inside the Execute below, while the preview is on, and ends it itself. What was visible
    // has to be written down here, since afterwards it is all back.
    SetPrintPreviewEntry([&](CIhmBaseView& previewed) {
        previewing = frame->IsPrintPreview();
        for (BarKind kind : kinds)
            shownDuring.push_back(frame->Bar(kind) && frame->Bar(kind)->isVisible());
        // The menu bar follows as the ninth entry, which is why nine values are compared below.
        shownDuring.push_back(frame->menuBar()->isVisible());
        previewed.OnEndPrintPreview();
    });
    ASSERT_TRUE(frame->Commands().Execute(viewcmd::kPrintPreview));
    SetPrintPreviewEntry(nullptr);
    EXPECT_TRUE(previewing);
    EXPECT_EQ(shownDuring, std::vector<bool>(9, false));
    EXPECT_FALSE(frame->IsPrintPreview());
    // The preview leaves the view's window maximized.
    EXPECT_TRUE(window->isMaximized());
    for (BarKind kind : kinds)
        if (frame->Bar(kind)) {
            // Each bar is as it was, not simply visible: the drawing bar stays hidden.
            EXPECT_EQ(frame->Bar(kind)->isVisible(), kind != BarKind::Draw) << static_cast<int>(kind);
        }
    EXPECT_TRUE(frame->menuBar()->isVisible());
}

// --- in-place text editing ---------------------------------------------------------------

TEST_F(ViewFixture, AFreeTextIsEditedInPlaceInOneStepAndTheClipboardCommandsServeTheEditor)
{
    CGfxTexte* text = CreateGfxTexte({300, 100}, {160, 40}, QStringLiteral("Avant"), false, true, 1, 0, 0xFFFFFF);
    view->Objects().Add(text);
    // Within the text, which spans 300 to 460 and 100 to 140.
    view->OnLButtonDblClk(Client({310, 110}));
    CIhmCtrlColorEdit* editor = view->GetEditCtrl();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(view->HasEditCtrl());
    EXPECT_TRUE(view->CanPaste());
    EXPECT_EQ(editor->text(), QStringLiteral("Avant"));
    // The whole text starts out selected, so the first key typed replaces it.
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Avant"));
    EXPECT_TRUE(editor->geometry().intersects(QRect(Client({300, 100}), Client({460, 140}))));

    // Copy and cut work on the editor's text, not on the selection.
    view->OnEditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Avant"));
    // Replaces "Avant", which is selected, without touching the clipboard.
    QTest::keyClicks(editor, QStringLiteral("Apres"));
    // Selected again because the cut takes the selection and typing has removed it.
    editor->selectAll();
    view->OnEditCut();
    EXPECT_EQ(editor->text(), QString());
    view->OnEditPaste();
    EXPECT_EQ(editor->text(), QStringLiteral("Apres"));
    // Typing, cutting and pasting in the editor are no steps of the program; one step follows when
    // the editing ends.
    EXPECT_TRUE(undo->steps.empty());

    // Its end writes the text back in one "Changer texte" step.
    EXPECT_EQ(view->EndInPlaceEdit(), 1);
    EXPECT_EQ(*text->TextTarget(), QStringLiteral("Apres"));
    EXPECT_FALSE(view->HasEditCtrl());
    EXPECT_EQ(StepNames(), (std::vector<std::uint32_t>{viewtext::kUndoText}));
    // With no editor open there is nothing to end, which the answer 0 says.
    EXPECT_EQ(view->EndInPlaceEdit(), 0);

    // Unchanged, no step; a click elsewhere ends the editing.
    undo->steps.clear();
    view->OnLButtonDblClk(Client({310, 110}));
    ASSERT_TRUE(view->HasEditCtrl());
    // Outside the text and on the sheet. The click ends the editing as EndInPlaceEdit does.
    Click({700, 500});
    EXPECT_FALSE(view->HasEditCtrl());
    EXPECT_TRUE(undo->steps.empty());

    // Escape puts the text back and ends the editing.
    view->OnLButtonDblClk(Client({310, 110}));
    ASSERT_TRUE(view->HasEditCtrl());
    QTest::keyClicks(view->GetEditCtrl(), QStringLiteral("zzz"));
    QTest::keyClick(view->GetEditCtrl(), Qt::Key_Escape);
    EXPECT_FALSE(view->HasEditCtrl());
    // What was typed before Escape does not reach the text, which keeps its last written state.
    EXPECT_EQ(*text->TextTarget(), QStringLiteral("Apres"));
}

// A text typed back as it was, by the keys, ends its editing without a
// step: the text is the one the step would give back.
TEST_F(ViewFixture, ATextTypedBackAsItWasLeavesNoStep)
{
    CGfxTexte* text = CreateGfxTexte({300, 100}, {160, 40}, QStringLiteral("Avant"), false, true, 1, 0, 0xFFFFFF);
    view->Objects().Add(text);
    // Two ways to arrive at the text that was there before, each by real key events.
    const struct {
        const char* what;
        QString typed;  // over the editor's own selection of the whole text
        int erased;     // then Backspace so many times
    } cases[] = {
        {"a letter added and erased", QStringLiteral("Avantx"), 1},
        {"the whole text typed again", QStringLiteral("Avant"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        undo->steps.clear();
        view->OnLButtonDblClk(Client({310, 110}));
        CIhmCtrlColorEdit* editor = view->GetEditCtrl();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, c.typed);
        for (int i = 0; i < c.erased; ++i)
            QTest::keyClick(editor, Qt::Key_Backspace);
        // The editor itself counts as modified, so the missing step must come from comparing the
        // texts and not from this flag.
        ASSERT_TRUE(editor->isModified());
        // The answer 1 says that an editing was ended. It does not say that something changed.
        EXPECT_EQ(view->EndInPlaceEdit(), 1);
        EXPECT_EQ(*text->TextTarget(), QStringLiteral("Avant"));
        EXPECT_TRUE(undo->steps.empty());
    }
}

TEST_F(ViewFixture, AViewClosedWhileATextIsEditedEndsTheEditingFirst)
{
    TestView* other = AddView(kViewEdit);
    CGfxTexte* text = CreateGfxTexte({300, 100}, {160, 40}, QStringLiteral("Note"), false, true, 1, 0, 0xFFFFFF);
    other->Objects().Add(text);
    // On the screen and active, so that the editor really has the focus and
    // loses it when its window goes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    const BasePoint at = other->DocToClientPoint({310, 110}, 1);
    // Sent through the viewport as a real double click, so that the focus goes the way it does for
    // a user.
    QTest::mouseDClick(other->Viewport(), Qt::LeftButton, {}, {at.x, at.y});
    // Turns null by itself when the editor is deleted, so the test can ask about an object that
    // may be gone.
    QPointer<CIhmCtrlColorEdit> editor = other->GetEditCtrl();
    ASSERT_FALSE(editor.isNull());
    // A precondition: without the focus there would be no loss of focus while the window is
    // destroyed.
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("X"));
    // The sub-window goes with its view; the editor's focus loss and its
    // pending deletion must not reach the view any more.
    delete other->GetParentFrame();
    // Lets the pending deletion and other waiting events run, now that the view is gone.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.isNull());
    // The typed letter goes with the view and leaves no step.
    EXPECT_TRUE(undo->steps.empty());

    // The focus taken by no widget in the same way while the view stays:
    // the editing ends with its step once the loop turns.
    CGfxTexte* kept = CreateGfxTexte({300, 100}, {160, 40}, QStringLiteral("Note"), false, true, 1, 0, 0xFFFFFF);
    view->Objects().Add(kept);
    frame->MdiArea()->setActiveSubWindow(window);
    QTest::mouseDClick(view->Viewport(), Qt::LeftButton, {}, Client({310, 110}));
    editor = view->GetEditCtrl();
    ASSERT_FALSE(editor.isNull());
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("Y"));
    // Takes the focus away without giving it to another widget.
    editor->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // The editing does not end within the loss of focus itself but on a later turn of the loop, so
    // the events must be handled before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->HasEditCtrl());
    // The text was selected as a whole when the editor opened, so "Y" replaced it.
    EXPECT_EQ(*kept->TextTarget(), QStringLiteral("Y"));
    EXPECT_EQ(StepNames(), (std::vector<std::uint32_t>{viewtext::kUndoText}));
}

// --- marks ----------------------------------------------------------------------------------

TEST_F(ViewFixture, AFoundObjectIsScrolledIntoSightAndMarkedOnlyInViewsOfItsKind)
{
    view->SetSheetRect({121, 22, 3121, 2022}, false);
    CGfxCarre* far = AddShape({2500, 1500, 2560, 1540}, 0xFFFFFF);
    CGfxCarre* near = AddShape({200, 100, 260, 140}, 0xFFFFFF);
    // Shows that the far object really starts out of sight; otherwise the scrolling could not be
    // tested.
    const BaseRect before = view->VisibleDocRect();
    ASSERT_GT(far->Rect().left, before.right);
    // Taken at the first scroll position, to which the test returns before it compares.
    const QImage unmarked = ShownOf();

    EXPECT_EQ(view->ScrollToAndMarkObject(far), 1);
    const BaseRect visible = view->VisibleDocRect();
    EXPECT_TRUE(visible.left <= 2500 && visible.right >= 2560 && visible.top <= 1500 && visible.bottom >= 1540);
    auto* marker = dynamic_cast<CGfxObjet*>(frame->GetFoundMarker());
    ASSERT_NE(marker, nullptr);
    // The marker lies 2 units inside the object on all sides: 2500 to 2560 becomes 2502 to 2558.
    EXPECT_EQ(marker->Rect(), (BaseRect{2502, 1502, 2558, 1538}));
    EXPECT_TRUE(marker->IsVisible());
    EXPECT_EQ(frame->GetFoundMarkerViewKind(), kViewEdit);

    // An object already in sight does not scroll the view.
    view->ScrollToPosition({0, 0});
    EXPECT_EQ(ShownOf(), unmarked) << "back where it was, the marker far out of sight";
    EXPECT_EQ(view->ScrollToAndMarkObject(near), 1);
    // The near object was in view from the start, so the marker is set without moving the sheet
    // under the user's eyes.
    EXPECT_EQ(view->GetScrollPosition(), QPoint(0, 0));
    const QImage marked = ShownOf();
    EXPECT_NE(marked, unmarked);
    // The marker's view kind no longer fits an edit view, so it is not drawn there, though its
    // place has not changed.
    frame->SetFoundMarkerViewKind(kViewMacro);
    view->Viewport()->update();  // the frame's setter alone asks for no paint
    EXPECT_EQ(ShownOf(), unmarked);

    TestView* other = AddView(kViewEdit);
    // The object exists but on another sheet. The answer is 0, the same as for null.
    EXPECT_EQ(other->ScrollToAndMarkObject(near), 0);  // not in that view
    EXPECT_EQ(view->ScrollToAndMarkObject(nullptr), 0);
}

TEST_F(ViewFixture, TheZoomDisplayCommandsShowTheViewsZoom)
{
    view->SetZoomLevel(6);
    // Relies on the command numbers lying next to each other from first to last.
    for (unsigned command = viewcmd::kZoomDisplayFirst; command <= viewcmd::kZoomDisplayLast; ++command) {
        // Emptied for each command, so that the zoom found afterwards was shown by this one.
        bars.zooms.clear();
        EXPECT_TRUE(frame->Commands().Execute(command)) << command;
        ASSERT_FALSE(bars.zooms.empty()) << command;
        EXPECT_EQ(bars.zooms.back(), view->GetZoomPercent());
    }
}

// --- blocks of the program on the sheet ----------------------------------------------------

namespace ihm_base_view_test {

// The type code under which the tests register their one logic block, with its model and its
// class.
constexpr std::uint16_t kAndType = 31;

// The models of the sheet's block type and those the macros register.
class SheetModels : public IFctModelSource {
public:
    // `params` parameters "P1".. of words, the first of default `firstParam`.
    void Provide(std::uint16_t type, const char* name, int inputs, int params = 0, std::int32_t firstParam = 0)
    {
        auto record = std::make_shared<BlockModelRecord>();
        // Clears the whole record, so that fields not set below are zero and the names end
        // properly: each copy leaves the last byte of its field alone.
        std::memset(record.get(), 0, sizeof(BlockModelRecord));
        std::strncpy(record->name, name, sizeof(record->name) - 1);
        record->typeCode = type;
        record->instanceFlag = 1;
        for (int i = 0; i < inputs; ++i) {
            // Builds the pins' names from their number counted from 1: "I1L_E1", "I2L_E2".
            const std::string pin = "I" + std::to_string(i + 1) + "L_E" + std::to_string(i + 1);
            std::strncpy(record->inputs[i].name, pin.c_str(), sizeof(record->inputs[i].name) - 1);
            record->inputs[i].kind = kKindBit;
        }
        record->inputCount = static_cast<std::uint8_t>(inputs);
        std::strncpy(record->outputs[0].name, "O1R_S", sizeof(record->outputs[0].name) - 1);
        record->outputs[0].kind = kKindBit;
        record->outputCount = 1;
        for (int i = 0; i < params; ++i) {
            const std::string name = "P" + std::to_string(i + 1);
            std::strncpy(record->parameters[i].name, name.c_str(), sizeof(record->parameters[i].name) - 1);
            record->parameters[i].kind = kKindWord;
            // Only the first parameter gets a default of its own, the others start from 0.
            record->parameters[i].defaultValue = i == 0 ? firstParam : 0;
        }
        record->parameterCount = static_cast<std::uint8_t>(params);
        // A second call for the same type replaces the model.
        m_models[type] = record;
    }
    int GetModele(std::uint16_t type, BlockModelRecord* buffer) override
    {
        const auto found = m_models.find(type);
        // For an unknown type the buffer is left untouched and the answer is 0, so the caller must
        // look at the answer before it reads.
        if (found == m_models.end())
            return 0;
        std::memcpy(buffer, found->second.get(), sizeof(BlockModelRecord));
        return 1;
    }
    int AddModele(const BlockModelRecord* record) override
    {
        // Keeps a copy, so the caller's record may go after the call.
        m_models[record->typeCode] = std::make_shared<BlockModelRecord>(*record);
        return 1;
    }
    int RemoveModele(std::uint16_t type) override
    {
        // Answers 1 even when there was no such model.
        m_models.erase(type);
        return 1;
    }

private:
    std::map<std::uint16_t, std::shared_ptr<BlockModelRecord>> m_models;
};

// A plain logic block without pictures.
template <std::uint16_t N>
class SheetBlock : public CFctStandardFBD<N> {
public:
    // No handle, no count and no active picture: the tests of the sheet do not depend on picture
    // files.
    k52::platform::PictureHandle GetIconBitmap() override { return {}; }
    k52::platform::PictureHandle GetPicture(int) override { return {}; }
    k52::platform::PictureHandle GetActivePicture(int) override { return {}; }
    bool HasActivePicture(int) override { return false; }
    int GetPictureCount() override { return 0; }
    // The index is merely stored and given back, as there are no pictures it could choose from.
    int GetPictureIndex() override { return m_pictureIndex; }
    void SetPictureIndex(int index) override { m_pictureIndex = index; }
    QString GetName() override { return QStringLiteral("AND"); }
    QString GetChoiceName(std::uint8_t) override { return GetName(); }

private:
    int m_pictureIndex = 0;
};

// The view fixture with a block type of the program: blocks enter the
// document's program and show through the diagram's own graphic factory.
struct BlockViewFixture : ViewFixture {
    // A member of this fixture, so it goes before the base fixture's destructor runs. The
    // destructor below therefore takes the frame and the document down itself while the models
    // still exist.
    SheetModels models;

    BlockViewFixture()
    {
        // Installed before the block class is registered and before the first block asks for its
        // model.
        SetFctModelSource(&models);
        // The class table is shared by the whole process; what an earlier test registered is
        // removed first.
        CFctGestFonction::ClearFonctionClasses();
        models.Provide(kAndType, "AND", 2);
        CFctGestFonction::RegisterFonctionClass(kAndType, [] { return new SheetBlock<kAndType>; });
        CFctGestFonction::RegisterLoaderCreators();
        RegisterMacroClasses();
        InstallGfxFactory();
        // The program of a new document answers to it.
        Program()->SetDocument(doc.get());
    }
    ~BlockViewFixture() override
    {
        // The views delete their graphics (and these their blocks) first.
        frame.reset();
        // After the frame, because the graphics in the views refer to blocks of the document's
        // program.
        doc.reset();
        SetFctGfxFactory(nullptr);
        CFctGestFonction::ClearFonctionClasses();
        // A throwaway block that serves to call FreeModel on the class, while the source is still
        // there; after that the source can be taken out.
        SheetBlock<kAndType> probe;
        probe.FreeModel();
        SetFctModelSource(nullptr);
    }

    // Null if the document's graph were of another class; the tests use it unchecked, as a new
    // document has this one.
    CFctGraphe* Program() { return dynamic_cast<CFctGraphe*>(doc->GetGraphe()); }

    // Makes a block with its instance but puts it nowhere. The caller inserts it into the program
    // or a definition and thereby hands it over.
    static CFctBase* NewBlock(std::uint16_t type = kAndType)
    {
        CFctBase* block = CFctGestFonction::CreateFonction(type);
        EXPECT_TRUE(block && block->TryCreateInstance());
        return block;
    }
    // The block's graphic with its pins on the sheet.
    CGfxFonction* Show(CFctBase* block, BasePoint at, CIhmBaseView* in = nullptr)
    {
        // The block makes its own graphic through the installed factory, the way the program does
        // it, instead of a test graphic.
        auto* graphic = dynamic_cast<CGfxFonction*>(block->CreateGfxFonction());
        EXPECT_NE(graphic, nullptr);
        (in ? in : view)->Objects().Add(graphic);
        // Moved before the pins are added, so that they are laid out around the block's final
        // place.
        graphic->MoveTo(at);
        GetFctGfxFactory()->AddConnexionsToView(graphic);
        return graphic;
    }
    CGfxFonction* Place(BasePoint at)
    {
        CFctBase* block = NewBlock();
        // The block enters the program before its graphic is made.
        Program()->InsertFonction(block, true, 1);
        return Show(block, at);
    }
    // Finds a pin among the graphic's subscribers by its group, 0 for outputs and 1 for inputs,
    // and its index within the group. Null when there is none.
    static CGfxConnexion* Pin(CGfxObjet* graphic, int group, int index = 0)
    {
        CBaseGestObjet points;
        CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* object : points.Elements())
            if (CGfxConnexion* pin = AsConnexion(object); pin && pin->GetGroup() == group && pin->GetIndex() == index)
                return pin;
        return nullptr;
    }
    CGfxLien* Link(CGfxObjet* from, CGfxObjet* to, int input = 0)
    {
        // From the first output of one block to the chosen input of the other. A pin that is not
        // found is passed on as null.
        CGfxLien* link = CreateGfxLien(Pin(from, 0), Pin(to, 1, input), true);
        EXPECT_NE(link, nullptr);
        if (link) {
            // On the sheet first, routed afterwards, as in the plain link tests.
            view->Objects().Add(link);
            link->Route(0);
        }
        return link;
    }
    static BasePoint Middle(const BaseRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    static BasePoint OnLink(CGfxLien* link)
    {
        BasePoint a{}, b{};
        // The middle segment is the one least likely to lie under a block or a pin, and its centre
        // is the point to click.
        link->GetSegment(link->GetSegmentCount() / 2, a, b);
        return {(a.x + b.x) / 2, (a.y + b.y) / 2};
    }
    // Sorted by address, because the order in which the view collects them is not part of what is
    // tested. Expected lists go through Sorted for the same comparison.
    std::vector<CGfxObjet*> Dependencies()
    {
        std::vector<CGfxObjet*> list = view->GetDependencyList();
        std::sort(list.begin(), list.end());
        return list;
    }
    static std::vector<CGfxObjet*> Sorted(std::vector<CGfxObjet*> list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }
};

}  // namespace ihm_base_view_test
using namespace ihm_base_view_test;

namespace {

// The regions the window paints, as its paint events carry them.
class PaintedRegions : public QObject {
public:
    // Listens to the widget as long as it lives and lets go in the destructor. It holds a
    // reference, so it must not outlive the widget.
    explicit PaintedRegions(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
    ~PaintedRegions() override { m_widget.removeEventFilter(this); }
    // Lets the window paint what waits; the union of what it painted.
    QRegion Painted()
    {
        // Waits for a first paint, in up to 200 rounds, so a window that does not paint ends the
        // wait with an empty region instead of hanging.
        for (int i = 0; i < 200 && m_painted.isEmpty(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more turn for paints that were asked for at the same time but arrive separately.
        QCoreApplication::processEvents();
        // Hands the region out and starts afresh, so the next call reports only later paints.
        return std::exchange(m_painted, QRegion());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == &m_widget && event->type() == QEvent::Paint)
            m_painted |= static_cast<QPaintEvent*>(event)->region();
        // The event goes on to the widget; this looks on and does not interfere.
        return false;
    }

private:
    QWidget& m_widget;
    QRegion m_painted;
};

}  // namespace

// The monitor's notice of a changed value, as the document sends it for the
// output it marked stale and for the input the output feeds, repaints the
// value tags of that link and the block whose state changed: not the rest of
// the sheet, and not the whole window.
TEST_F(BlockViewFixture, AMonitoredValueChangeRepaintsOnlyWhatShowsIt)
{
    CGfxFonction* a = Place({200, 100});
    CGfxFonction* b = Place({420, 100});
    // Not linked to the other two and well away from them, so no change of a value may touch it.
    CGfxFonction* far = Place({600, 500});
    ASSERT_NE(Link(a, b), nullptr);
    modeDoc->mode = kDocModeSimulation;
    PaintedRegions paints(*view->Viewport());
    view->Viewport()->update();
    // Waits for the first full paint, which also gives the tags their places, and empties the
    // record. What is collected afterwards belongs to the value change.
    ASSERT_FALSE(paints.Painted().isEmpty()) << "the sheet draws its value tags";

    BlockInstance* source = a->GetGraphicBlock()->GetInstance();
    BlockInstance* sink = b->GetGraphicBlock()->GetInstance();
    IDocSessionGraph* graph = GetSessionGraph(*doc);
    ASSERT_TRUE(source && sink && graph);
    source->S_FCT[0].Cnx->Val = 1;
    source->S_FCT[0].Cnx->Etat = 3;
    // The output's notice and then that of the input it feeds, in the same order as the document
    // sends them: group 0 with index 0, then group 1 with index 0.
    graph->UpdateBlockFromMonitor(*source, 0, 0);
    graph->UpdateBlockFromMonitor(*sink, 1, 0);
    const QRegion painted = paints.Painted();

    const auto client = [&](const BaseRect& r) {
        const BaseRect c = view->DocToClientRect(r, 1);
        // A BaseRect's right and bottom lie just outside, those of a QRect built from two points
        // inside, hence the 1 taken off.
        return QRect(QPoint(c.left, c.top), QPoint(c.right - 1, c.bottom - 1));
    };
    BaseRect outputTag{}, inputTag{};
    // Without the displays, or with empty rectangles, the checks of the tags would hold for no
    // reason.
    ASSERT_TRUE(Pin(a, 0)->GetValueDisplay() && Pin(b, 1)->GetValueDisplay());
    Pin(a, 0)->GetValueDisplay()->GetBoundingRect(outputTag, 0);
    Pin(b, 1)->GetValueDisplay()->GetBoundingRect(inputTag, 0);
    ASSERT_FALSE(gfx::IsRectEmpty(outputTag) || gfx::IsRectEmpty(inputTag)) << "the tags are drawn";
    // Nothing of the rectangle may remain once the painted region is taken away; touching it is
    // not enough.
    const auto covered = [&](const QRect& r) { return (QRegion(r) - painted).isEmpty(); };
    EXPECT_TRUE(covered(client(outputTag))) << "the output's tag";
    EXPECT_TRUE(covered(client(inputTag))) << "the tag of the input it feeds";
    EXPECT_TRUE(covered(client(a->Rect()))) << "the block whose output changed";
    EXPECT_FALSE(painted.intersects(client(far->Rect()))) << "a block the value does not reach";
    // The rectangles of a region do not overlap, so their areas can simply be added.
    int area = 0;
    for (const QRect& part : painted)
        area += part.width() * part.height();
    // Less than a tenth of the viewport leaves room for the tags and the block, but not for a
    // repaint of the whole.
    EXPECT_LT(area, view->Viewport()->width() * view->Viewport()->height() / 10) << "never the whole window";
}

// In simulation the value box beside an output is an object of its own:
// where it reaches past the link it sits on, a right click on it offers no
// menu and a click forces nothing. The link keeps its line, under the box
// too, with its menu and its forcing, and the empty sheet its menu.
TEST_F(BlockViewFixture, AValueBoxOffersNoMenuAndForcesNothing)
{
    CGfxFonction* a = Place({200, 100});
    CGfxFonction* b = Place({600, 100});
    CGfxLien* link = Link(a, b);
    ASSERT_NE(link, nullptr);
    modeDoc->mode = kDocModeSimulation;
    // The document's mode alone does not tell the view; its pins and displays are arranged for the
    // mode here.
    view->UpdateForMode(kDocModeSimulation);
    PaintedRegions paints(*view->Viewport());
    view->Viewport()->update();
    ASSERT_FALSE(paints.Painted().isEmpty()) << "the sheet draws its value boxes";
    CGfxConnexion* output = Pin(a, 0);
    ASSERT_TRUE(output && output->GetValueDisplay());
    const BaseRect box = output->GetValueDisplay()->GetBox();
    ASSERT_FALSE(gfx::IsRectEmpty(box)) << "the box is drawn";
    const int middle = (box.left + box.right) / 2;
    // On the last row inside the box, in its middle: as far from the link's line as the box
    // allows.
    const BasePoint offTheLink{middle, box.bottom - 1};
    // At the height of the output's anchor, where the link leaves it, and so under the box and on
    // the line at once.
    const BasePoint overTheLink{middle, output->GetAnchorPoint().y};
    ASSERT_FALSE(link->HitTest(offTheLink)) << "the box reaches past the link's line";
    ASSERT_TRUE(link->HitTest(overTheLink)) << "and covers it";
    const BasePoint onTheLink = OnLink(link);
    // The third point is on the link but outside the box, for comparison with the one under it.
    ASSERT_FALSE(gfx::PointInRect(box, onTheLink));

    std::vector<int> menus;
    QObject::connect(view, &CIhmBaseView::ContextMenuRequested, [&menus](int m, QPoint) { menus.push_back(m); });
    frame->SetPopupRunner([](QMenu&, const QPoint&) { return nullptr; });
    // The menus a right click asks for, none or one, and how many forcings a left click starts at
    // the same place.
    struct Case {
        const char* where;
        BasePoint at;
        std::vector<int> menus;
        int forcings;
    };
    const Case cases[] = {
        {"the box off the link", offTheLink, {}, 0},
        {"the link's line under the box", overTheLink, {14}, 1},
        {"the link", onTheLink, {14}, 1},
        {"the empty sheet", {800, 500}, {15}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        menus.clear();
        QTest::mouseClick(view->Viewport(), Qt::RightButton, Qt::NoModifier, Client(c.at));
        EXPECT_EQ(menus, c.menus);
        // Set to zero after the right click, so that the left click alone is counted.
        modeDoc->monitorDataTaken = 0;
        Click(c.at);
        EXPECT_EQ(modeDoc->monitorDataTaken, c.forcings);
    }
}

// The context object (the object under the last right click, or the pin or
// link a click forced) is read by later commands and menu updates. Once it
// has left the sheet, itself or with the block whose pin or value box it
// was, the view no longer holds it, and outside edition the parameter
// window and the forcings it would feed are off.
TEST_F(BlockViewFixture, TheContextObjectIsForgottenOnceItLeavesTheSheet)
{
    frame->SetPopupRunner([](QMenu&, const QPoint&) { return nullptr; });
    // Sets the mode in the document and in the view, then waits for a paint, without which the
    // value boxes would have no place to click on.
    const auto toMode = [this](int mode) {
        modeDoc->mode = mode;
        view->UpdateForMode(mode);
        // The value boxes take their places as the sheet draws.
        PaintedRegions paints(*view->Viewport());
        view->Viewport()->update();
        paints.Painted();
    };
    const auto rightClick = [this](BasePoint at) {
        QTest::mouseClick(view->Viewport(), Qt::RightButton, Qt::NoModifier, Client(at));
    };
    // Selects all and deletes through the same command and key a user has.
    const auto eraseAll = [this] {
        ASSERT_TRUE(frame->Commands().Execute(viewcmd::kSelectAll));
        QTest::keyClick(view, Qt::Key_Delete);
    };
    // The output's value box where the link it sits on is not.
    const auto offTheLink = [](CGfxConnexion* output, CGfxLien* link) {
        const BaseRect box = output->GetValueDisplay()->GetBox();
        const BasePoint at{(box.left + box.right) / 2, box.bottom - 1};
        EXPECT_FALSE(link->HitTest(at));
        return at;
    };
    // The ways off the sheet: erased as the selected object, cut, or taken along when the block it
    // belongs to is erased.
    enum class Leaves { Erased, Cut, WithItsBlock };
    struct Case {
        const char* what;
        int mode;  // where the context object is taken
        enum { kBlock, kLink, kValueBox } object;
        Leaves leaves;
    };
    const Case cases[] = {
        {"a block right-clicked, erased with the Delete key", kDocModeEdition, Case::kBlock, Leaves::Erased},
        {"a block right-clicked, cut", kDocModeEdition, Case::kBlock, Leaves::Cut},
        {"a link forced by a click, gone with its blocks", kDocModeSimulation, Case::kLink, Leaves::WithItsBlock},
        {"a value box right-clicked, gone with its block", kDocModeSimulation, Case::kValueBox, Leaves::WithItsBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Blocks are placed and linked in edition; the case then changes to the mode in which its
        // object is taken.
        toMode(kDocModeEdition);
        CGfxFonction* a = Place({200, 100});
        CGfxFonction* b = Place({600, 100});
        CGfxLien* link = Link(a, b);
        ASSERT_NE(link, nullptr);
        toMode(c.mode);
        CGfxObjet* taken = nullptr;
        switch (c.object) {
        case Case::kBlock:
            rightClick(Middle(a->Rect()));
            taken = a;
            break;
        case Case::kLink:
            // In simulation a left click forces the link and thereby makes it the context object.
            // The two other objects are taken by a right click.
            Click(OnLink(link));
            taken = link;
            break;
        case Case::kValueBox:
            ASSERT_NE(Pin(a, 0)->GetValueDisplay(), nullptr);
            rightClick(offTheLink(Pin(a, 0), link));
            taken = Pin(a, 0)->GetValueDisplay();
            break;
        }
        // Makes sure the object was really held before it goes, or finding null afterwards would
        // mean nothing.
        ASSERT_EQ(view->GetContextObject(), taken);

        // Back to edition, since erasing and cutting belong there.
        toMode(kDocModeEdition);
        switch (c.leaves) {
        case Leaves::Erased:
            QTest::keyClick(view, Qt::Key_Delete);  // the right click selected it
            break;
        case Leaves::Cut:
            ASSERT_TRUE(frame->Commands().Execute(viewcmd::kCut));
            break;
        case Leaves::WithItsBlock:
            eraseAll();
            break;
        }
        ASSERT_FALSE(view->Objects().Find(a)) << "the block has left the sheet";
        // A pointer left here would lead the later commands to a deleted object.
        EXPECT_EQ(view->GetContextObject(), nullptr);

        toMode(kDocModeSimulation);
        // Asking for the state is itself a use of the context object. Outside edition these
        // commands depend on it, so without one they are off.
        EXPECT_FALSE(frame->Commands().State(viewcmd::kParameterWindow).enabled);
        EXPECT_FALSE(frame->Commands().State(viewcmd::kForceMomentary).enabled);
        toMode(kDocModeEdition);
        // Clears what is left, such as the second block, so that the next case can place its
        // blocks at the same spots.
        eraseAll();
    }
}

TEST_F(BlockViewFixture, DependencyDisplayShowsWhatDependsOnTheClickedBlockOrLinkOrTheSelection)
{
    CGfxFonction* a = Place({200, 100});
    CGfxFonction* b = Place({400, 100});
    CGfxFonction* c = Place({600, 100});
    CGfxFonction* d = Place({400, 400});
    CGfxLien* ab = Link(a, b);
    // The chain runs from a over b to c, and d stands alone. What depends on a block is what lies
    // downstream of it.
    Link(b, c);
    ASSERT_NE(ab, nullptr);

    // Off: a click collects nothing.
    Click(Middle(a->Rect()));
    EXPECT_TRUE(view->GetDependencyList().empty());

    // The click above has selected a, so switching the display on starts from it at once.
    ASSERT_TRUE(frame->Commands().Execute(viewcmd::kDependencies));  // on, with a selected: a, b, c
    EXPECT_TRUE(doc->IsDependencyDisplay());
    EXPECT_EQ(Dependencies(), Sorted({a, b, c}));
    EXPECT_TRUE(view->IsDependencyHighlighted(c));
    EXPECT_FALSE(view->IsDependencyHighlighted(d));

    struct Case {
        const char* name;
        BasePoint at;
        std::vector<CGfxObjet*> shown;
    };
    // A click shows the clicked block and what it feeds, not what feeds it: b gives b and c,
    // without a. A link counts as the block at its far end, and the empty sheet clears the list.
    const Case cases[] = {
        {"a block: itself and what it feeds", Middle(b->Rect()), {b, c}},
        {"a link: what its end's block feeds", OnLink(ab), {b, c}},
        {"a lone block", Middle(d->Rect()), {d}},
        {"nothing", {900, 600}, {}},
    };
    for (const Case& each : cases) {
        Click(each.at);
        EXPECT_EQ(Dependencies(), Sorted(each.shown)) << each.name;
    }

    ASSERT_TRUE(frame->Commands().Execute(viewcmd::kDependencies));  // off
    EXPECT_FALSE(doc->IsDependencyDisplay());
    EXPECT_TRUE(view->GetDependencyList().empty());
    view->ClearSelection(true, nullptr);
    ASSERT_TRUE(frame->Commands().Execute(viewcmd::kDependencies));  // on, nothing chosen: waits
    EXPECT_TRUE(doc->IsDependencyDisplay());
    // Switched on without a starting point, the display is on but the list stays empty until
    // something is chosen.
    EXPECT_TRUE(view->GetDependencyList().empty());
    ASSERT_TRUE(frame->Commands().Execute(viewcmd::kDependencies));
    // Nothing is selected now; the marked link from a to b serves as the start and leads to b and
    // c.
    view->MarkLink(ab);  // a marked link starts at its end's block
    ASSERT_TRUE(frame->Commands().Execute(viewcmd::kDependencies));
    EXPECT_EQ(Dependencies(), Sorted({b, c}));
}

TEST_F(BlockViewFixture, TheBlocksTheCompileCheckRefusedAreFramedInRed)
{
    CGfxFonction* a = Place({200, 100});
    CGfxFonction* b = Place({400, 100});
    // The two blocks differ in this field alone. The one with 0 gets the frame, the one with 1 is
    // passed over, as the marker's rectangle further down shows.
    a->GetGraphicBlock()->GetInstance()->Verif_sfc = 1;
    b->GetGraphicBlock()->GetInstance()->Verif_sfc = 0;
    const int before = view->Objects().GetCount();
    view->HighlightFlaggedBlock({a->GetGraphicBlock(), b->GetGraphicBlock()});
    // One marker for the list of two blocks. It stands in the object list like any other object,
    // so counts of the sheet include it.
    ASSERT_EQ(view->Objects().GetCount(), before + 1);
    // Drawn last: over the block's picture.
    auto* marker = AsGfx(view->Objects().Elements().back());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetKind(), gfxkind::kObjFound);
    const BaseRect r = b->Rect();
    // One unit inside the block on each side.
    EXPECT_EQ(marker->Rect(), (BaseRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}));
    // A view of another kind shows none of its blocks.
    TestView* other = AddView(kViewMacro);
    other->HighlightFlaggedBlock({b->GetGraphicBlock()});
    EXPECT_EQ(other->Objects().GetCount(), 0);
    // A click there takes the marker away.
    EXPECT_EQ(view->HitObjectAt(Middle(r)), b);
    // Looking for the object at the point already removes the marker, and the answer is the block
    // beneath and not the marker.
    EXPECT_EQ(view->Objects().GetCount(), before);
}

TEST_F(BlockViewFixture, PastedBlocksJoinTheProgramUnderNewNumbersWithTheirPinsNumberedAndTheirLinkAlong)
{
    CGfxFonction* a = Place({200, 100});
    CGfxFonction* b = Place({400, 100});
    // Into the second input, so that the check of the index at the end can tell a kept pin number
    // from the default 0.
    CGfxLien* ab = Link(a, b, 1);
    ASSERT_NE(ab, nullptr);
    const int blocks = Program()->GetCount();
    view->AddSelectionMark(a);
    view->AddSelectionMark(b);
    // Set by hand because the blocks were marked without a mouse press.
    view->Selection().SetAnchor(a->GetTopLeft());
    view->OnEditCopy();
    view->ClearSelection(true, nullptr);
    view->OnEditPaste();
    ASSERT_EQ(Selected().size(), 2u);
    EXPECT_EQ(Program()->GetCount(), blocks + 2);
    std::vector<std::uint16_t> numbers;
    for (CBaseObjet* element : Program()->Elements())
        numbers.push_back(dynamic_cast<CFctBase*>(element)->GetNumber());
    std::sort(numbers.begin(), numbers.end());
    // On the sorted list `unique` finds neighbours that are equal; getting the end back means
    // there were none.
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end()) << "each block its own number";
    CGfxLien* pastedLink = nullptr;
    for (CBaseObjet* element : view->Objects().Elements())
        if (auto* link = dynamic_cast<CGfxLien*>(element); link && link != ab)
            pastedLink = link;
    ASSERT_NE(pastedLink, nullptr);
    // The link came with its blocks: its ends sit on the pasted pins.
    ASSERT_TRUE(pastedLink->GetSource() && pastedLink->GetDestination());
    // Another source pin than the original's: the copy is tied to the pasted blocks and not back
    // to the old ones.
    EXPECT_NE(pastedLink->GetSource(), ab->GetSource());
    EXPECT_EQ(pastedLink->GetBends().front().Point(), pastedLink->GetSource()->GetAnchorPoint());
    EXPECT_EQ(pastedLink->GetBends().back().Point(), pastedLink->GetDestination()->GetAnchorPoint());
    EXPECT_EQ(pastedLink->GetDestination()->GetIndex(), 1);
    EXPECT_EQ(StepNames().back(), viewtext::kUndoPaste);
}

// Two linked blocks moved together, by a drag or by the arrow keys, or one
// aligned on the other: the link between them leaves the detour it made
// where they were, its ends on the pins and every segment straight across or
// down.
TEST_F(BlockViewFixture, ALinkBetweenTwoMovedBlocksMovesAwayWithThem)
{
    enum Gesture { kDragged, kArrowKey, kAligned };
    for (const Gesture gesture : {kDragged, kArrowKey, kAligned}) {
        SCOPED_TRACE(gesture == kDragged ? "dragged" : gesture == kArrowKey ? "arrow key" : "aligned");
        view->ClearSelection(true, nullptr);
        // Each case in a column of its own, clear of the blocks of the others.
        const int left = 143 + 330 * gesture;
        CGfxFonction* a = Place({left, 99});
        CGfxFonction* b = Place({left + 198, 220});
        CGfxLien* link = Link(a, b);
        ASSERT_NE(link, nullptr);
        const BasePoint s = link->GetSource()->GetAnchorPoint();
        const BasePoint e = link->GetDestination()->GetAnchorPoint();
        // Leaves the output by 22 units, goes down to 352, runs along there and comes back up to
        // the input 22 units before it. The four inner points lie where the fresh route has no
        // reason to pass.
        const std::vector<CCoude> detour{{s.x, s.y, 0},           {s.x + 22, s.y, 0}, {s.x + 22, 352, 0},
                                         {e.x - 22, 352, 0},      {e.x - 22, e.y, 0}, {e.x, e.y, 0}};
        link->SetBends(detour);
        view->AddSelectionMark(a);
        view->AddSelectionMark(b);
        if (gesture == kDragged) {
            runner.target = view;
            runner.dropped = false;
            // The middle of the block, where the drag takes hold, and 66 to the right and 44 down
            // from there.
            runner.dropAt = Client({Middle(a->Rect()).x + 66, Middle(a->Rect()).y + 44});
            Drag(Middle(a->Rect()));
            ASSERT_TRUE(runner.dropped);
        } else if (gesture == kArrowKey) {
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Down);
        } else {
            // The second block comes to the left side of the first, while the first stays. Here
            // one end of the link moves and the other does not.
            view->OnAlign(viewcmd::kAlignLeft);
        }
        // The second block moves in each of the three gestures, so it serves as the witness.
        ASSERT_NE(b->GetTopLeft(), (BasePoint{left + 198, 220})) << "the blocks moved";
        const std::vector<CCoude>& bends = link->GetBends();
        ASSERT_GE(bends.size(), 2u);
        EXPECT_EQ(bends.front().Point(), link->GetSource()->GetAnchorPoint());
        EXPECT_EQ(bends.back().Point(), link->GetDestination()->GetAnchorPoint());
        // Neighbouring bends must share their x or their y, or the segment between them would run
        // at a slant.
        for (std::size_t i = 0; i + 1 < bends.size(); ++i)
            EXPECT_TRUE(bends[i].x == bends[i + 1].x || bends[i].y == bends[i + 1].y) << "segment " << i;
        // The first and last points of the detour are left out, as they were on the pins; the four
        // between them must be gone.
        for (const CCoude& bend : bends)
            for (std::size_t i = 1; i + 1 < detour.size(); ++i)
                EXPECT_NE(bend.Point(), detour[i].Point()) << "a bend stayed behind";
    }
}

TEST_F(BlockViewFixture, PastedDisplaysTakeTheParameterCountOfTheirLayout)
{
    // The 16- and 32-bit displays with the parameters of their layouts.
    models.Provide(7, "DISPLAY", 2, 78, 64);
    models.Provide(125, "DISPLAY", 2, 78, 64);
    // The display classes are registered in addition to the AND block of the fixture, under the
    // type codes of their models.
    CFctGestFonction::RegisterFonctionClass(7, [] { return new CFctFbdDisplay; });
    CFctGestFonction::RegisterFonctionClass(125, [] { return new CFctFbdDisplay32; });
    for (const std::uint16_t type : {std::uint16_t{7}, std::uint16_t{125}}) {
        SCOPED_TRACE(type);
        CFctBase* block = NewBlock(type);
        Program()->InsertFonction(block, true, 1);
        // Both types are placed at the same spot; the test looks at the parameters and not at the
        // places.
        CGfxFonction* graphic = Show(block, {200, 100});
        // A number layout of 5 parameters while the block still counts all of them.
        for (const auto& [index, value] : std::vector<std::pair<int, std::int32_t>>{{0, 0x80}, {1, 0}, {2, 48}, {3, 0x0300}})
            block->SetParamValue(index, value);
        // Setting the values that choose the layout has not yet changed the number of parameters
        // of the original.
        ASSERT_EQ(block->GetInstanceParamCount(), 78);
        view->ClearSelection(true, nullptr);
        view->AddSelectionMark(graphic);
        view->Selection().SetAnchor(graphic->GetTopLeft());
        view->OnEditCopy();
        view->ClearSelection(true, nullptr);
        view->OnEditPaste();
        ASSERT_EQ(Selected().size(), 1u);
        auto* pasted = dynamic_cast<CGfxFonction*>(Selected().front());
        ASSERT_NE(pasted, nullptr);
        CFctBase* copy = pasted->GetGraphicBlock();
        ASSERT_NE(copy, block);
        EXPECT_EQ(copy->GetType(), type);
        // The copy counts the 5 parameters of its layout and not the 78 of its model.
        EXPECT_EQ(copy->GetInstanceParamCount(), 5);
        // One of the values set above, to show that the contents came along with the smaller
        // count.
        EXPECT_EQ(copy->GetParamValue(2), 48);
    }
}

// --- macros ------------------------------------------------------------------------------------

namespace ihm_base_view_test {

// Blocks and macros of the program on the sheet: each definition holds one
// AND block whose first input and output it exposes.
struct MacroViewFixture : BlockViewFixture {
    MacroViewFixture() { Program()->CreateProgramTable(); }
    // Makes a definition of the given class, with further arguments for its constructor when that
    // class wants some, as WatchedDefinition does. It gets one block inside and one pin for each
    // group.
    template <class Definition = CFctMacroDef, class... Watch>
    Definition* MakeDefinition(std::uint16_t number, const QString& identifier, Watch&... watch)
    {
        auto* definition = new Definition(number, watch...);
        definition->SetDocument(doc.get());
        definition->SetIdentifier(identifier);
        definition->SetMacroName(QStringLiteral("Macro%1").arg(number));
        CFctBase* inner = NewBlock();
        // The block inside is number 0, which is what the pins refer to when nothing else is set
        // in them.
        inner->SetNumber(0);
        definition->AddFonction(inner);
        for (int group : {kPinGroupInput, kPinGroupOutput}) {
            auto* pin = new CFctLienExterne;
            pin->m_pinGroup = static_cast<std::uint8_t>(group);
            definition->AddPin(pin);
        }
        return definition;
    }
    // Makes an instance of the definition under the given number and inserts it into the program.
    // Numbers must differ between the instances of one test.
    CFctMacro* AddMacro(CFctMacroDef* definition, std::uint8_t number)
    {
        CFctMacro* macro = definition->CreateMacro(number);
        Program()->InsertFonction(macro, false, 0);
        return macro;
    }
    CGfxFonction* PlaceMacro(CFctMacroDef* definition, std::uint8_t number, BasePoint at, CIhmBaseView* in = nullptr)
    {
        return Show(AddMacro(definition, number), at, in);
    }
    int MacroCount() { return Program()->CountMacros(); }
    // Empty when the clipboard holds no transfer record, which is how a refused copy shows.
    QByteArray ClipboardRecord()
    {
        return TransferRecordOf(QGuiApplication::clipboard()->mimeData()).value_or(QByteArray());
    }
};

}  // namespace ihm_base_view_test
using namespace ihm_base_view_test;

TEST_F(MacroViewFixture, CopyAndCutRefuseAMacroWhoseDefinitionIsNotTheProgramsOneSound)
{
    // Texts with fields, since the message is put together from several of them and the result is
    // compared word for word.
    texts.formats = {{37703, QStringLiteral("L'opération \"%s\" n'a pas été effectuée.\n")},
                     {37704, QStringLiteral("Les macros : %s\nsont corrompues.")},
                     {39003, QStringLiteral("Couper")},
                     {39038, QStringLiteral("Copier")}};
    CFctMacroDef* definition = MakeDefinition(1, QStringLiteral("ADD"));
    CGfxFonction* macro = PlaceMacro(definition, 1, {300, 100});
    // A second definition under the same number: the macro would travel corrupt.
    CFctMacroDef* doubled = MakeDefinition(1, QStringLiteral("ADD"));
    Program()->AddMacroDef(doubled);
    view->AddSelectionMark(macro);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    struct Case {
        unsigned command;
        const char* name;
    };
    for (const Case c : {Case{viewcmd::kCopy, "Copier"}, Case{viewcmd::kCut, "Couper"}}) {
        texts.shown.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The command counts as carried out although the copy is refused; the refusal is seen in
        // the message and the clipboard.
        ASSERT_TRUE(frame->Commands().Execute(c.command));
        // One box with the name of the command and the macros concerned, not one for each text.
        ASSERT_EQ(texts.shown.size(), 1u) << c.name;
        EXPECT_EQ(texts.shown.front(), QStringLiteral("L'opération \"%1\" n'a pas été effectuée.\nLes macros : \nMacro1\nsont corrompues.")
                                           .arg(QString::fromUtf8(c.name)));
        // The old text is gone from the clipboard as well, so a later paste cannot bring in
        // something the user did not just copy.
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << c.name;
        EXPECT_TRUE(ClipboardRecord().isEmpty()) << c.name;
        // Cut must not erase what it could not put on the clipboard.
        EXPECT_TRUE(view->Objects().Find(macro)) << c.name;
        EXPECT_EQ(Selected(), (std::vector<CGfxObjet*>{macro})) << c.name;
    }
    // Taken out and destroyed by the test that added it.
    Program()->DestroyMacroDef(doubled);
}

TEST_F(MacroViewFixture, TheLastInstancesOfAMacroAreNamedWhenCutOrErasedAndProtectedMacrosStay)
{
    struct Case {
        const char* name;
        unsigned command;
        std::uint32_t message;
    };
    const Case cases[] = {{"erase", viewcmd::kErase, viewtext::kLastMacrosErased},
                          {"cut", viewcmd::kCut, viewtext::kLastMacrosCut}};
    // Each case takes two numbers, 1 and 2, then 3 and 4, and a definition of its own, so that
    // instances of the first case cannot count as remaining ones in the second.
    std::uint8_t number = 1;
    for (const Case& c : cases) {
        texts.shown.clear();
        CFctMacroDef* definition = MakeDefinition(number, QStringLiteral("M%1").arg(number));
        CGfxFonction* first = PlaceMacro(definition, number, {300, 100});
        CGfxFonction* second = PlaceMacro(definition, static_cast<std::uint8_t>(number + 1), {300, 300});
        view->ClearSelection(true, nullptr);
        view->AddSelectionMark(first);
        ASSERT_TRUE(frame->Commands().Execute(c.command));
        // The second instance is still on the sheet, so the definition is not about to lose its
        // last one.
        EXPECT_EQ(Shown(c.message), 0) << c.name << ": another instance stays";
        view->AddSelectionMark(second);
        ASSERT_TRUE(frame->Commands().Execute(c.command));
        EXPECT_EQ(Shown(c.message), 1) << c.name;
        EXPECT_FALSE(view->Objects().Find(second)) << c.name;
        number = static_cast<std::uint8_t>(number + 2);
    }

    // Protected macros: the macro stays (one message per macro block), the
    // rest of the selection is cut.
    texts.shown.clear();
    // Setting a password is enough to protect the macros; the next line makes sure of it.
    doc->SetMacroPassword(1234);
    ASSERT_TRUE(doc->AreMacrosProtected());
    CFctMacroDef* definition = MakeDefinition(9, QStringLiteral("LOCK"));
    CGfxFonction* first = PlaceMacro(definition, 9, {300, 100});
    CGfxFonction* second = PlaceMacro(definition, 10, {300, 300});
    CGfxCarre* shape = AddShape({600, 100, 640, 140});
    view->AddSelectionMark(first);
    view->AddSelectionMark(second);
    view->AddSelectionMark(shape);
    ASSERT_TRUE(frame->Commands().Execute(viewcmd::kCut));
    // Two macro blocks, two messages, although both belong to one definition.
    EXPECT_EQ(Shown(viewtext::kProtectedMacroCut), 2);
    EXPECT_TRUE(view->Objects().Find(first));
    EXPECT_TRUE(view->Objects().Find(second));
    EXPECT_FALSE(view->Objects().Find(shape));
}

TEST_F(MacroViewFixture, PastedMacrosFollowTheProgramsRules)
{
    CFctMacroDef* definition = MakeDefinition(1, QStringLiteral("ADD"));
    CGfxFonction* macro = PlaceMacro(definition, 1, {300, 100});
    view->AddSelectionMark(macro);
    view->OnEditCopy();
    // Kept aside, because the same record is put on the clipboard again for each of the following
    // parts.
    const QByteArray record = ClipboardRecord();
    ASSERT_FALSE(record.isEmpty());

    // Into the edit view: a new instance of the program's definition.
    view->ClearSelection(true, nullptr);
    view->OnEditPaste();
    EXPECT_EQ(MacroCount(), 2);
    // The arriving definition is the same as the program's, so it is not added a second time.
    EXPECT_EQ(Program()->MacroDefs().size(), 1u);
    ASSERT_EQ(Selected().size(), 1u);

    // Into a macro view: refused with 37663, nothing of it stays.
    TestView* inside = AddView(kViewMacro);
    QGuiApplication::clipboard()->setMimeData(MakeTransferMimeData(record).release());
    texts.shown.clear();
    inside->OnEditPaste();
    EXPECT_EQ(Shown(viewtext::kMacroInMacro), 1);
    // The check comes after a step in which objects are already read, so what was made must be
    // gone from the view and the program.
    EXPECT_EQ(inside->Objects().GetCount(), 0);
    EXPECT_EQ(MacroCount(), 2);

    // With more than 126 macro blocks in the program: 37669, none added.
    for (int n = 3; MacroCount() <= 126; ++n)
        AddMacro(definition, static_cast<std::uint8_t>(n));
    // 127: the loop goes on as long as the count is 126 or less and stops at the first number
    // above it.
    const int full = MacroCount();
    const int shown = view->Objects().GetCount();
    texts.shown.clear();
    QGuiApplication::clipboard()->setMimeData(MakeTransferMimeData(record).release());
    view->OnEditPaste();
    EXPECT_EQ(Shown(viewtext::kMacroLimit), 1);
    EXPECT_EQ(MacroCount(), full);
    EXPECT_EQ(view->Objects().GetCount(), shown);
}

TEST_F(MacroViewFixture, DefinitionsWithoutIdentifierAreNamedBeforeADropStays)
{
    CFctMacroDef* definition = MakeDefinition(1, QString());
    CGfxFonction* macro = PlaceMacro(definition, 1, {300, 100});
    TestView* source = AddView(kViewEdit);
    // A second instance of the same definition, on another sheet, from which it is dragged.
    CGfxFonction* there = PlaceMacro(definition, 2, {300, 100}, source);
    source->AddSelectionMark(there);
    source->Selection().SetAnchor(there->GetTopLeft());
    runner.target = view;
    runner.dropAt = Client({500, 300});
    (void)macro;

    struct Case {
        const char* name;
        bool hasRunner;
        bool accept;
        bool dropped;
    };
    // The case that succeeds comes last, because it gives the shared definition its name and the
    // message would not appear after that.
    const Case cases[] = {
        {"no dialog to name it", false, false, false},
        {"the dialog cancelled", true, false, false},
        {"named", true, true, true},
    };
    for (const Case& c : cases) {
        texts.shown.clear();
        // The definitions for which the dialog was asked. It must stay alive while the runner is
        // installed, which refers to it.
        std::vector<CFctMacroDef*> asked;
        if (c.hasRunner)
            SetMacroConfigRunner([&asked, &c](CIhmProjetDoc*, CFctMacroDef& named) {
                asked.push_back(&named);
                if (c.accept)
                    named.SetIdentifier(QStringLiteral("ADD"));
                return c.accept;
            });
        else
            SetMacroConfigRunner(nullptr);
        const int before = view->Objects().GetCount();
        const int macros = MacroCount();
        const std::size_t definitions = Program()->MacroDefs().size();
        const std::size_t steps = undo->steps.size();
        runner.dropped = false;
        // The whole drop is played within this call, the question for the name included.
        source->GetDragSource()->StartDrag(source->Selection(), source, source->GetWindowHandle(), kDragDepthView);
        // The message appears in all three cases, before it is known whether a dialog exists.
        EXPECT_EQ(Shown(viewtext::kDuplicateMacroIds), 1) << c.name;
        EXPECT_EQ(asked.size(), c.hasRunner ? 1u : 0u) << c.name;
        EXPECT_EQ(runner.dropped, c.dropped) << c.name;
        EXPECT_EQ(view->Objects().GetCount() > before, c.dropped) << c.name;
        EXPECT_EQ(MacroCount() > macros, c.dropped) << c.name;
        // The definition was in the program before, so neither a refused nor an accepted drop
        // changes their number.
        EXPECT_EQ(Program()->MacroDefs().size(), definitions) << c.name;
        // A refused drop placed nothing: no step to undo, and Redo keeps
        // what it would restore.
        ASSERT_EQ(undo->steps.size(), steps + 1) << c.name;
        EXPECT_EQ(undo->steps.back().name, viewtext::kUndoDrop) << c.name;
        EXPECT_TRUE(undo->steps.back().closed) << c.name;
        EXPECT_EQ(undo->steps.back().cancelled, !c.dropped) << c.name;
    }
    // The runner refers to variables of the loop and is removed before anything else can call it.
    SetMacroConfigRunner(nullptr);
    EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("ADD"));
}

TEST_F(MacroViewFixture, AnArrivingDefinitionThatTookAProgramsIdentifierIsTheOneNamed)
{
    CFctMacroDef* definition = MakeDefinition(1, QStringLiteral("ADD"));
    CGfxFonction* macro = PlaceMacro(definition, 1, {300, 100});
    view->AddSelectionMark(macro);
    view->OnEditCopy();
    ASSERT_FALSE(ClipboardRecord().isEmpty());
    // The program's macro changes after the copy: the pasted one differs.
    CFctBase* added = NewBlock();
    added->SetNumber(1);
    // From here on the definition has two blocks and the copied one has one. They carry the same
    // identifier with different contents, so the arriving one cannot be taken for the program's.
    definition->AddFonction(added);

    // Exactly one definition may be asked about, and it must be the new one; the program's keeps
    // "ADD".
    std::vector<CFctMacroDef*> asked;
    SetMacroConfigRunner([&asked](CIhmProjetDoc*, CFctMacroDef& named) {
        asked.push_back(&named);
        named.SetIdentifier(QStringLiteral("ADD2"));
        return true;
    });
    texts.shown.clear();
    view->ClearSelection(true, nullptr);
    view->OnEditPaste();
    SetMacroConfigRunner(nullptr);

    EXPECT_EQ(Shown(viewtext::kDuplicateMacroIds), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked.front(), definition);
    EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("ADD"));
    const std::vector<CFctMacroDef*> definitions = Program()->MacroDefs();
    // Unlike a paste of an unchanged macro, this one adds its definition to the program.
    ASSERT_EQ(definitions.size(), 2u);
    EXPECT_TRUE(std::ranges::find(definitions, asked.front()) != definitions.end());
    EXPECT_EQ(asked.front()->GetIdentifier(), QStringLiteral("ADD2"));
    EXPECT_EQ(MacroCount(), 2);
}

// Hears each watched macro die (a macro lets go of its subscribers as it
// goes) and tells which of those still living are bound to a definition.
class MacroLives : public CBaseAbonne {
public:
    // Entered in the set and subscribed to, so that the macro's end is heard. The caller must not
    // pass null.
    void Watch(CFctMacro* macro)
    {
        m_living.insert(macro);
        SubscribeAbonne(macro, this);
    }
    int Notify(CBaseObjet* publisher, int event, const void* payload, std::uint32_t size) override
    {
        // The base does its own bookkeeping for the subscription before the macro is struck from
        // the set.
        CBaseAbonne::Notify(publisher, event, payload, size);
        if (event == kAbonneEventUnsubscribed)
            m_living.erase(publisher);
        return 0;
    }
    int BoundTo(const CFctMacroDef* definition) const
    {
        return static_cast<int>(std::ranges::count_if(m_living, [definition](CBaseObjet* macro) {
            // The cast is sound because Watch puts nothing but macros in the set, and a macro that
            // goes is struck out first.
            return static_cast<CFctMacro*>(macro)->GetMacroDef() == definition;
        }));
    }

private:
    std::set<CBaseObjet*> m_living;
};

// A definition that counts, as the program destroys it, the watched macros
// that live on bound to it: each would read it once it is freed.
class WatchedDefinition : public CFctMacroDef {
public:
    // Keeps references, so the list of macros and the counter must outlive the definition. In the
    // test they are declared before it.
    WatchedDefinition(std::uint16_t number, const MacroLives& lives, int& boundAtDeath)
        : CFctMacroDef(number), m_lives(lives), m_boundAtDeath(boundAtDeath)
    {
    }
    // Counts while the definition still exists. A macro found here would be left with a pointer to
    // freed memory.
    ~WatchedDefinition() override { m_boundAtDeath = m_lives.BoundTo(this); }

private:
    const MacroLives& m_lives;
    int& m_boundAtDeath;
};

// Two macros of one definition linked to each other, in a view that goes
// or is emptied (as a program closes or an undo restores it): the links
// disconnect through the macros' pins, which the definition describes, and
// the definition goes only with the last macro, none left bound to it.
TEST_F(MacroViewFixture, AViewThatGoesTakesItsMacrosAwayBeforeTheDefinitionTheyShare)
{
    struct Case {
        const char* name;
        void (*empty)(TestView&);
    };
    // The two ways a view is emptied: with its window, or while it stays open.
    const Case cases[] = {{"closed", [](TestView& sheet) { delete sheet.GetParentFrame(); }},
                          {"cleared", [](TestView& sheet) { sheet.ClearView(); }}};
    std::uint16_t number = 1;
    for (const Case& c : cases) {
        MacroLives lives;
        // -1 means that the definition has not been destroyed yet, which keeps that case apart
        // from the 0 that is expected.
        int boundAtDeath = -1;
        auto* definition = MakeDefinition<WatchedDefinition>(number, QStringLiteral("TWO"), lives, boundAtDeath);
        TestView* sheet = AddView(kViewEdit);
        CGfxFonction* first = PlaceMacro(definition, static_cast<std::uint8_t>(number), {300, 100}, sheet);
        CGfxFonction* second = PlaceMacro(definition, static_cast<std::uint8_t>(number + 1), {600, 100}, sheet);
        for (CGfxFonction* graphic : {first, second})
            lives.Watch(dynamic_cast<CFctMacro*>(graphic->GetGraphicBlock()));
        // Linked in a ring, each feeding the other. Whichever goes first, the other still has a
        // link to it that must be undone through its pins.
        for (auto [from, to] : {std::pair{first, second}, std::pair{second, first}}) {
            CGfxLien* link = CreateGfxLien(Pin(from, 0), Pin(to, 1), true);
            ASSERT_NE(link, nullptr) << c.name;
            sheet->Objects().Add(link);
        }
        ASSERT_EQ(MacroCount(), 2) << c.name;

        c.empty(*sheet);
        // 0 says two things at once: the definition was destroyed, and no watched macro was bound
        // to it at that moment.
        EXPECT_EQ(boundAtDeath, 0) << c.name;
        EXPECT_EQ(MacroCount(), 0) << c.name;
        EXPECT_TRUE(Program()->MacroDefs().empty()) << c.name;
        // Two numbers were used up by the two macros of this round.
        number = static_cast<std::uint16_t>(number + 2);
    }
}

// A program opened without its macro password (the question cancelled)
// takes no new macro: a macro of the library dropped from the palette is
// refused before its choice window, a macro pasted from another program
// goes, each with the message of the program's protected macros.
TEST_F(MacroViewFixture, AProgramWhoseMacrosAreLockedTakesNoNewMacro)
{
    CFctMacroDef* definition = MakeDefinition(1, QStringLiteral("ADD"));
    CGfxFonction* macro = PlaceMacro(definition, 1, {300, 100});
    view->AddSelectionMark(macro);
    view->OnEditCopy();
    // Copied while the program is still unlocked. It then plays the part of a macro that comes
    // from elsewhere.
    const QByteArray record = ClipboardRecord();
    ASSERT_FALSE(record.isEmpty());
    view->ClearSelection(true, nullptr);

    // Answers the question for the password with nothing, as a user does who cancels it.
    struct NoPassword : IDocDialogs {
        int ShowList(const QStringList&, std::uint32_t) override { return 2; }
        std::optional<std::uint32_t> AskMacroPassword(std::optional<std::uint32_t>) override { return std::nullopt; }
    } cancelled;
    DocServices services = GetDocServices();
    // Put back right after the question, as `cancelled` is a local object that the services must
    // not keep.
    const DocServices saved = services;
    services.dialogs = &cancelled;
    SetDocServices(services);
    doc->CheckMacroPassword(ScrambleProgramPassword(1234));
    SetDocServices(saved);
    ASSERT_TRUE(doc->AreMacrosLocked());

    // The library's macro, a wizard of this program dragged from the palette.
    TestView* source = AddView(kViewEdit);
    auto* wizard = new CGfxWizard;
    // The drop test of the wizards below uses the same number for a macro wizard.
    wizard->SetWizardId(1500);
    wizard->MoveTo({300, 100});
    wizard->SetSize({CGfxWizard::kSize, CGfxWizard::kSize});
    source->Objects().Add(wizard);
    source->AddSelectionMark(wizard);
    source->Selection().SetAnchor({300, 100});
    runner.target = nullptr;
    source->GetDragSource()->StartDrag(source->Selection(), source, source->GetWindowHandle(), kDragDepthView);
    auto data = MakeTransferMimeData(runner.record);
    const BasePoint at = view->DocToClientPoint({500, 300}, 1);
    // Enter accepts the record; the refusal comes at the drop itself.
    ASSERT_NE(view->OnDragEnter(data.get(), 0, {at.x, at.y}), kDropEffectNone);
    const std::uint32_t effect = view->OnDragOver(0, {at.x, at.y});
    texts.shown.clear();
    const int objects = view->Objects().GetCount();
    EXPECT_FALSE(view->OnDrop(data.get(), effect, {at.x, at.y}));
    EXPECT_EQ(Shown(viewtext::kProtectedMacroAdd), 1) << "the library's macro was not refused";
    EXPECT_EQ(view->Objects().GetCount(), objects);
    // Still the one macro of the beginning: neither the library's nor the pasted one joined the
    // program.
    EXPECT_EQ(MacroCount(), 1);

    // A macro pasted from the clipboard.
    texts.shown.clear();
    QGuiApplication::clipboard()->setMimeData(MakeTransferMimeData(record).release());
    view->OnEditPaste();
    EXPECT_EQ(Shown(viewtext::kProtectedMacroAdd), 1) << "the pasted macro was not refused";
    EXPECT_EQ(MacroCount(), 1);
    EXPECT_EQ(view->Objects().GetCount(), objects);
}

// --- wizards ---------------------------------------------------------------------------------

TEST_F(BlockViewFixture, DroppedWizardsExpandOnlyFromThisProgramAndNeverAMacroIntoAMacro)
{
    TestView* source = AddView(kViewEdit);
    // Fills the source view with a wizard, and a block beside it when asked, starts a drag and
    // gives back its record. The runner has no target, so nothing is dropped yet.
    const auto dragOut = [&](std::uint16_t wizardNumber, bool withBlock) {
        // Empties the source first, so that a record holds nothing of the call before.
        source->ClearView();
        auto* wizard = new CGfxWizard;
        wizard->SetWizardId(wizardNumber);
        wizard->MoveTo({300, 100});
        wizard->SetSize({CGfxWizard::kSize, CGfxWizard::kSize});
        source->Objects().Add(wizard);
        source->AddSelectionMark(wizard);
        if (withBlock) {
            CFctBase* block = NewBlock();
            Program()->InsertFonction(block, true, 1);
            source->AddSelectionMark(Show(block, {400, 100}, source));
        }
        source->Selection().SetAnchor({300, 100});
        runner.target = nullptr;
        source->GetDragSource()->StartDrag(source->Selection(), source, source->GetWindowHandle(), kDragDepthView);
        return runner.record;
    };
    // Plays enter, over and drop by hand and answers false as soon as one of them refuses.
    const auto drop = [&](CIhmBaseView* target, const QByteArray& record) {
        auto data = MakeTransferMimeData(record);
        const BasePoint at = target->DocToClientPoint({500, 300}, 1);
        if (target->OnDragEnter(data.get(), 0, {at.x, at.y}) == kDropEffectNone)
            return false;
        const std::uint32_t effect = target->OnDragOver(0, {at.x, at.y});
        return effect != kDropEffectNone && target->OnDrop(data.get(), effect, {at.x, at.y});
    };
    // Looks at blocks and wizards alone. The pins that come with a block are objects too and would
    // clutter the comparison.
    const auto kinds = [](CIhmBaseView* target) {
        std::vector<std::uint32_t> found;
        for (CBaseObjet* element : target->Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxFonction || element->GetKind() == gfxkind::kWizard)
                found.push_back(element->GetKind());
        return found;
    };

    // A macro wizard into a macro view: 37689, the wizard goes, and the
    // drop that made nothing says so.
    TestView* inside = AddView(kViewMacro);
    EXPECT_FALSE(drop(inside, dragOut(1500, false)));
    EXPECT_EQ(Shown(viewtext::kWizardMacroInMacro), 1);
    EXPECT_TRUE(kinds(inside).empty());

    // A wizard of ours that gives no single object takes the drop's blocks;
    // the drop made nothing, so its step is cancelled.
    texts.shown.clear();
    undo->steps.clear();
    // The record holds a block as well, and it goes with the wizard. The next case keeps its
    // block, which shows that the wizard's origin decides.
    EXPECT_FALSE(drop(view, dragOut(7, true)));
    EXPECT_TRUE(kinds(view).empty());
    ASSERT_FALSE(undo->steps.empty());
    EXPECT_TRUE(undo->steps.back().cancelled) << "a drop that made nothing left a step to undo";

    // Another instance's wizard is never expanded: it goes, the blocks stay.
    QByteArray foreign = dragOut(1500, true);
    // Bytes 8 to 11 name the main window the record comes from. Flipping some bits is sure to give
    // another value than our own, whatever it is.
    qToLittleEndian<std::uint32_t>(GetMainWindowToken() ^ 0x5A5A5A5Au, foreign.data() + 8);
    ASSERT_TRUE(drop(view, foreign));
    // The block landed without the wizard, and without an attempt to expand it.
    EXPECT_EQ(kinds(view), (std::vector<std::uint32_t>{BaseKind::kGfxFonction}));
    EXPECT_EQ(Shown(viewtext::kWizardMacroInMacro), 0);
}

// --- terminals in drags, selections of macro views --------------------------------------------

TEST_F(ViewFixture, ACopyOfTerminalsIsRefusedAtEnterOverAndDrop)
{
    CGfxPlotES* terminal = AddTerminal({kBaseViewSheet.left - CGfxPlotES::kWidth, 300});
    view->AddSelectionMark(terminal);
    view->Selection().SetAnchor(terminal->GetTopLeft());
    runner.target = nullptr;
    view->GetDragSource()->StartDrag(view->Selection(), view, view->GetWindowHandle(), kDragDepthView);
    auto data = MakeTransferMimeData(runner.record);
    const QPoint at = Client({kBaseViewSheet.left - 20, 400});
    const int objects = view->Objects().GetCount();

    // A copy of terminals is refused at each of the three stages, because Ctrl may be pressed or
    // let go while the drag is under way.
    EXPECT_EQ(view->OnDragEnter(data.get(), kKeyControl, at), kDropEffectNone);  // enter
    view->OnDragLeave();
    EXPECT_EQ(view->OnDragEnter(data.get(), 0, at), kDropEffectMove);  // a move goes on
    // The same drag that was accepted as a move is refused once Ctrl is held.
    EXPECT_EQ(view->OnDragOver(kKeyControl, at), kDropEffectNone);     // over, Ctrl now held
    *view->GetKeyState() = kKeyControl;
    EXPECT_FALSE(view->OnDrop(data.get(), kDropEffectCopy, at));       // drop
    EXPECT_EQ(view->Objects().GetCount(), objects);
    // Refused before a step is opened, unlike the drop of a damaged record, which leaves a
    // cancelled one.
    EXPECT_TRUE(undo->steps.empty());
}

TEST_F(ViewFixture, AMacroViewShowsItsSelectionEvenWhenItsFrameIsNotActive)
{
    TestView* macroView = AddView(kViewMacro);
    CGfxCarre* shape = AddShape({300, 100, 400, 200}, 0xFFFFFF, macroView);
    // The macro view in the test's window, another edit view beside it.
    macroView->GetParentFrame()->setGeometry(window->geometry());
    PutBeside(*AddView(kViewEdit));  // another window becomes active
    // Makes sure the macro view's window is inactive; an active one would show its selection in
    // any case.
    EXPECT_NE(frame->MdiArea()->activeSubWindow(), macroView->GetParentFrame());
    // Computed by the fixture's own view. It holds for the macro view too, since its window has
    // the same geometry and both are unscrolled.
    const QRect around = ClientArea(shape->Rect());
    const QImage unselected = ShownOf(*macroView, around);
    macroView->AddSelectionMark(shape);
    EXPECT_NE(ShownOf(*macroView, around), unselected);
}

TEST_F(ViewFixture, TheDeveloperDumpOfAPasteGoesToTheUsersDataFolderForTheUserOnly)
{
    // Two separate folders, so the test can tell where the file was written.
    QTemporaryDir program;
    QTemporaryDir data;
    ShellEnvironment environment;
    environment.programFolder = program.path() + u'/';
    // Answers each question with the caller's default, so no settings file of the machine has a
    // say.
    environment.profileReader = [](const QString&, const QString&, const QString&, const QString& fallback) {
        return fallback;
    };
    auto shell = std::make_unique<CShellObjects>(environment);
    SetUserDataFolderOverride(data.path() + u'/');
    CGfxCarre* shape = AddShape({300, 100, 340, 140});
    view->AddSelectionMark(shape);
    view->OnEditCopy();
    const QByteArray record = TransferRecordOf(QGuiApplication::clipboard()->mimeData()).value_or(QByteArray());

    view->OnEditPaste();  // without the option nothing is written
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("K5Buffer.bin"))));
    // Read at the paste and not at the start: the first paste wrote nothing, the second does.
    shell->clipboardDump = true;
    view->OnEditPaste();
    QFile dump(data.filePath(QStringLiteral("K5Buffer.bin")));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    // The file holds the record byte for byte as it was on the clipboard.
    EXPECT_EQ(dump.readAll(), record);
    EXPECT_EQ(dump.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                    QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("K5Buffer.bin"))));
    // The override is global and points into a temporary folder that goes with this test.
    SetUserDataFolderOverride({});
}
