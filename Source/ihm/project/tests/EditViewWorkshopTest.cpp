// The program edit view in the workshop's real window, on a project of the
// catalogue's first controller with blocks of the block library: links
// drawn with the mouse under the pin rules, link-end moves and segment
// drags, link texts, blocks dropped on terminals, the mouse feedback, the
// macro and wheel commands, and a diagram that survives saving and opening.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

#include "DropOnEditView.h"
#include "FlushedFrame.h"
#include "AppCommandsFixture.h"
#include "BlockLook.h"
#include "LinkRuns.h"
#include "CatalogueWorkshop.h"

#include "dev/DevExtension.h"
#include "dll/DllDC42.h"
#include "dll/DllWait.h"
#include "doc/DocGraph.h"
#include "fct/FctCompileServices.h"

#include "app/BlockLibraryRegistration.h"
#include "base/BaseAbonne.h"
#include "base/BaseUserInteraction.h"
#include "dialogs/SmallDialogs.h"
#include "dnd/IhmDragSource.h"
#include "dnd/IhmTransfer.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "gfx/IhmGrille.h"
#include "platform/ui/CursorJump.h"
#include "platform/ui/ModalRun.h"
#include "project/AppFileCommands.h"
#include "project/ControllerCommands.h"
#include "views/IhmCloneView.h"
#include "views/IhmEditFrame.h"
#include "views/IhmEditView.h"
#include "views/IhmEditViewFeedback.h"
#include "views/IhmEditViewMacroCreate.h"

namespace edit_view_workshop_test {

constexpr std::uint16_t kNot = 23;
constexpr std::uint16_t kInputTor = 35;
constexpr std::uint16_t kOutputTor = 38;
constexpr std::uint16_t kInputAnalog = 33;

struct EditViewWorkshop : CatalogueWorkshop {
    EditViewWorkshop()
    {
        CIhmEditFeedback::ResetProgramState();
        k52::ui::SetCursorMover([this](QPoint p) {
            jumps.push_back(p);
            return false;  // as on Wayland: the view goes on as if it moved
        });
    }
    ~EditViewWorkshop() override
    {
        k52::ui::SetCursorMover(nullptr);
        SetToolTipDelaySeam({});
    }

    // A new project and its program edit view, shown.
    bool Start()
    {
        if (!loaded || !LibrariesLoaded())
            return false;
        project = NewProject();
        view = project ? EditViewOf(project) : nullptr;
        if (!view)
            return false;
        Frame().resize(1000, 800);
        Frame().show();
        view->SetSheetRect({121, 22, 1121, 722}, false);
        return true;
    }
    static CIhmEditView* EditViewOf(CIhmFrameProjetDoc* document)
    {
        return dynamic_cast<CIhmEditView*>(document->GetWindowObjectPart(kViewEdit));
    }
    // A block of the library placed as the palette places it.
    CGfxFonction* Place(std::uint16_t type, BasePoint at)
    {
        auto* graph = static_cast<CFctGestFonction*>(project->GetBlockList());
        CFctBase* block = CFctGestFonction::CreateFonction(type);
        block->LoadModel();
        block->TryCreateInstance();
        graph->InsertFonction(block, true, 0);
        auto* graphic = dynamic_cast<CGfxFonction*>(view->CreateBlockGraphic(block, at.x, at.y));
        view->AddGraphic(graphic);
        return graphic;
    }
    static CGfxConnexion* Pin(CGfxObjet* graphic, int group, int index = 0)
    {
        CBaseGestObjet points;
        CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* object : points.Elements())
            if (CGfxConnexion* pin = AsConnexion(object); pin && pin->GetGroup() == group && pin->GetIndex() == index)
                return pin;
        return nullptr;
    }
    static BasePoint Centre(const CGfxObjet* object)
    {
        const BaseRect& r = object->Rect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    QPoint Client(BasePoint doc) const
    {
        const BasePoint c = view->DocToClientPoint(doc, 1);
        return {c.x, c.y};
    }
    // Press on one pin, move, release on another, as the user draws.
    void DrawLink(CGfxObjet* from, CGfxObjet* to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view->Viewport(), Qt::LeftButton, modifiers, Client(Centre(from)));
        view->OnMouseMove(Qt::LeftButton, modifiers, Client(Centre(to)));
        QTest::mouseRelease(view->Viewport(), Qt::LeftButton, modifiers, Client(Centre(to)));
    }
    std::vector<CGfxLien*> Links()
    {
        std::vector<CGfxLien*> links;
        for (CBaseObjet* element : view->Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxLien)
                links.push_back(AsLien(element));
        return links;
    }
    // Each link's bends, in the sheet's order.
    std::vector<std::vector<CCoude>> Routes()
    {
        std::vector<std::vector<CCoude>> routes;
        for (CGfxLien* link : Links())
            routes.push_back(link->GetBends());
        return routes;
    }
    // The program saved as `path`, closed, and opened again by File > Open;
    // the view is then the reopened program's. False when a step fails.
    bool Reopened(const QString& path)
    {
        if (!SaveAs(path))
            return false;
        project->OnFileClose();
        QCoreApplication::processEvents();
        if (!Run(CAppFileCommands::kCmdFileOpen) || !(project = Only()))
            return false;
        view = EditViewOf(project);
        return view != nullptr;
    }
    std::vector<CGfxPlotES*> Terminals(CIhmEditView* of = nullptr)
    {
        std::vector<CGfxPlotES*> terminals;
        for (CBaseObjet* element : (of ? of : view)->GetPlotList()->Elements())
            terminals.push_back(dynamic_cast<CGfxPlotES*>(element));
        return terminals;
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& shown : host.shown())
            texts << shown.text;
        return texts;
    }
    static QString Text(std::uint32_t number) { return LoadResString(number); }
    // The terminal's descriptor lists that block model.
    static void ListModels(CGfxPlotES* terminal, const char* model)
    {
        GfxTerminalDescriptor descriptor = terminal->GetDescriptor();
        descriptor.modelCount = 1;
        std::strncpy(descriptor.models[0], model, sizeof(descriptor.models[0]) - 1);
        terminal->Init(terminal->GetIndex(), terminal->GetOwner(), descriptor, terminal->IsInput());
    }

    CBlockLibraryRegistration registration;
    CIhmFrameProjetDoc* project = nullptr;
    CIhmEditView* view = nullptr;
    std::vector<QPoint> jumps;
};

// What the sheet shows of its one link: line or texts, its name and its two labels.
struct LinkSeen {
    bool asLine = true;
    QString text;
    BaseRect start{}, end{};
    bool operator==(const LinkSeen&) const = default;
};

void PrintTo(const LinkSeen& seen, std::ostream* out)
{
    const auto rect = [](const BaseRect& r) {
        return QStringLiteral("(%1,%2,%3,%4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom).toStdString();
    };
    *out << (seen.asLine ? "line " : "texts ") << seen.text.toStdString() << " " << rect(seen.start) << " "
         << rect(seen.end);
}

}  // namespace edit_view_workshop_test
using namespace edit_view_workshop_test;

// --- the diagram of a new project, end to end ------------------------------------------

TEST_F(EditViewWorkshop, NewShowsTheTerminalsADrawnLinkConnectsTheBlocksAndTheDiagramSurvivesSavingAndOpening)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(view->GetViewKind(), CIhmEditView::kKind);
    EXPECT_EQ(FindMainEditView(*project), view);
    const BaseRect sheet = view->GetGrille()->GetRect();
    std::vector<CGfxPlotES*> terminals = Terminals();
    ASSERT_FALSE(terminals.empty());
    int inputs = 0;
    int outputs = 0;
    for (CGfxPlotES* terminal : terminals) {
        if (terminal->IsInput()) {
            ++inputs;
            EXPECT_EQ(terminal->Rect().left, sheet.left - CGfxPlotES::kWidth);
        } else {
            ++outputs;
            EXPECT_EQ(terminal->Rect().left, sheet.right);
        }
    }
    EXPECT_GT(inputs, 0);
    EXPECT_GT(outputs, 0);

    CGfxFonction* first = Place(kNot, {330, 154});
    CGfxFonction* second = Place(kNot, {550, 154});
    CGfxConnexion* out = Pin(first, 0);
    CGfxConnexion* in = Pin(second, 1);
    ASSERT_TRUE(out && in);
    DrawLink(out, in);
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_TRUE(in->IsConnected());
    EXPECT_EQ(in->GetLinkedPin(), out);
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Liaison"));
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    std::vector<BaseRect> blockRects = {first->Rect(), second->Rect()};
    std::vector<BaseRect> terminalRects;
    for (CGfxPlotES* terminal : Terminals())
        terminalRects.push_back(terminal->Rect());

    // Saved, closed and opened: the same terminals (inputs come back on the
    // grid), blocks and link; a second round shows the very same picture.
    QTemporaryDir folder;
    const auto reopen = [&](const QString& name) -> CIhmEditView* {
        const QString path = folder.filePath(name);
        if (!SaveAs(path))
            return nullptr;
        project->OnFileClose();
        QCoreApplication::processEvents();
        if (!Documents().empty() || !Run(CAppFileCommands::kCmdFileOpen) || !Only())
            return nullptr;
        project = Only();
        return EditViewOf(project);
    };
    view = reopen(QStringLiteral("Linked.pk7"));
    ASSERT_NE(view, nullptr) << Shown().join(u'|').toStdString();
    const std::vector<CGfxPlotES*> back = Terminals();
    ASSERT_EQ(back.size(), terminalRects.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i]->Rect().left, terminalRects[i].left);
        EXPECT_LE(std::abs(back[i]->Rect().top - terminalRects[i].top), view->GetGrille()->GetStep() / 2);
    }
    std::vector<BaseRect> blocksBack;
    for (CBaseObjet* element : view->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction)
            blocksBack.push_back(static_cast<CGfxFonction*>(element)->Rect());
    EXPECT_EQ(blocksBack, blockRects);
    ASSERT_EQ(Links().size(), 1u);
    CGfxLien* link = Links().front();
    ASSERT_TRUE(link->GetSource() && link->GetDestination());
    EXPECT_TRUE(link->GetDestination()->IsConnected());
    EXPECT_EQ(link->GetSource()->GetBlockGraphic()->Rect(), blockRects[0]);
    const auto picture = [this] {
        view->Viewport()->update();
        return ShownFrame(*view->Viewport());
    };
    const QImage before = picture();
    view = reopen(QStringLiteral("Again.pk7"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(picture(), before);
}

// One byte of a file changes which pin the subscribers of a block's input
// are listed under: its link has lost that end and is dropped as the file is
// read, while the view's list in the file still names it (the workshop then
// crashed taking the freed link over). The program opens without the link,
// with the rest as it was.
TEST_F(EditViewWorkshop, ALinkThatLostAnEndInTheFileIsDroppedAndTheProgramOpens)
{
    ASSERT_TRUE(Start());
    CGfxFonction* first = Place(kNot, {330, 154});
    CGfxFonction* second = Place(kNot, {550, 154});
    CGfxConnexion* in = Pin(second, 1);
    ASSERT_NE(in, nullptr);
    DrawLink(Pin(first, 0), in);
    ASSERT_EQ(Links().size(), 1u);
    const std::uint32_t linkId = Links().front()->GetId();
    const std::uint32_t inputId = in->GetId();
    const std::vector<BaseRect> blockRects = {first->Rect(), second->Rect()};
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Damaged.pk7"));
    ASSERT_TRUE(SaveAs(path));
    project->OnFileClose();
    QCoreApplication::processEvents();

    // The input's subscriber-list record: kind, its own id, the publisher's
    // id, the count and the subscribers' ids. The publisher becomes an id
    // that no record carries.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const auto word = [&bytes](qsizetype at) {
        return at + 4 <= bytes.size() ? qFromLittleEndian<std::uint32_t>(bytes.constData() + at) : 0u;
    };
    qsizetype publisherAt = -1;
    for (qsizetype at = 0; at + 18 <= bytes.size() && publisherAt < 0; ++at) {
        if (word(at) != BaseKind::kListAbonne || word(at + 8) != inputId)
            continue;
        const std::uint16_t count = qFromLittleEndian<std::uint16_t>(bytes.constData() + at + 12);
        for (qsizetype i = 0; i < count; ++i)
            if (word(at + 14 + 4 * i) == linkId)
                publisherAt = at + 8;
    }
    ASSERT_GE(publisherAt, 0) << "no subscriber list of the input names the link";
    qToLittleEndian<std::uint32_t>(0x7FFFFFF0u, bytes.data() + publisherAt);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    project = Only();
    ASSERT_NE(project, nullptr) << Shown().join(u'|').toStdString();
    view = EditViewOf(project);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Links().empty());
    std::vector<BaseRect> blocksBack;
    for (CBaseObjet* element : view->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction)
            blocksBack.push_back(static_cast<CGfxFonction*>(element)->Rect());
    EXPECT_EQ(blocksBack, blockRects);
}

// Undo and redo read the program and its views back from their snapshot,
// as Open reads the file: in a project read back, with an extension whose
// terminals carry its designation, every terminal comes back where it was,
// with its identity, its label and its place in the drawing order.
TEST_F(EditViewWorkshop, UndoAndRedoGiveTheTerminalsBackAsTheyWere)
{
    ASSERT_TRUE(loaded && LibrariesLoaded());
    const CDevExtension* model = nullptr;
    for (CBaseObjet* object : catalogue.Elements())
        if (auto* extension = dynamic_cast<CDevExtension*>(object);
            extension && extension->GetIoKind() == 1 && extension->Record().Nb_e > 0 && extension->Record().Nb_s > 0)
            model = model ? model : extension;
    ASSERT_NE(model, nullptr);
    ScriptedModuleChoice wizard;
    wizard.Choose(FirstChoiceController());
    ASSERT_TRUE(wizard.chosen);
    auto extension = std::make_unique<CDevExtension>();
    extension->CopyRecord(*model);
    extension->position = 2;
    wizard.chosen->AddExtension(extension.release());
    SetModuleChoiceWizard(&wizard);
    struct Unset {
        ~Unset() { SetModuleChoiceWizard(nullptr); }
    } unset;
    // The sheet as the layout grew it: every terminal stays on it.
    project = NewProject();
    ASSERT_NE(project, nullptr);
    Frame().resize(1000, 800);
    Frame().show();
    ASSERT_NE(project->GetController()->FindExtensionAt2(), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Terminals.pk7"))));
    project->OnFileClose();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    project = Only();
    ASSERT_NE(project, nullptr);
    view = EditViewOf(project);
    ASSERT_NE(view, nullptr);

    // One line per terminal in drawing order: identity, place, name, label.
    const auto terminals = [this] {
        QStringList lines;
        for (CBaseObjet* element : view->Objects().Elements()) {
            auto* terminal = element->GetKind() == gfxkind::kPlotES ? dynamic_cast<CGfxPlotES*>(element) : nullptr;
            if (!terminal)
                continue;
            CBaseGestObjet notes;
            CollectAbonnes(terminal, notes, gfx::kDirectFollowers, gfxkind::kNote);
            const auto* note = notes.GetCount() ? dynamic_cast<CGfxNote*>(*notes.Elements().begin()) : nullptr;
            const BaseRect at = terminal->Rect();
            const BaseRect label = note ? note->Rect() : BaseRect{};
            lines << QStringLiteral("%1 %2 %3 (%4,%5) %6 [%7] (%8,%9)")
                         .arg(terminal->GetOwner())
                         .arg(terminal->IsInput() ? QStringLiteral("I") : QStringLiteral("O"))
                         .arg(terminal->GetIndex())
                         .arg(at.left)
                         .arg(at.top)
                         .arg(terminal->GetName(), note ? note->GetNoteText() : QStringLiteral("no label"))
                         .arg(label.left)
                         .arg(label.top);
        }
        return lines;
    };

    const QStringList before = terminals();
    ASSERT_EQ(before.size(), static_cast<qsizetype>(Terminals().size()));
    EXPECT_EQ(before.filter(QStringLiteral(" [I1]")).size(), 1) << before.join(u'\n').toStdString();
    const QString designation = QLatin1Char('\n') + model->GetDesignation();
    int extensionInputs = 0;
    for (const QString& line : before)
        if (line.startsWith(QStringLiteral("2 "))) {
            extensionInputs += line.startsWith(QStringLiteral("2 I ")) ? 1 : 0;
            EXPECT_TRUE(line.contains(designation)) << line.toStdString();
        }
    EXPECT_EQ(extensionInputs, model->Record().Nb_e) << before.join(u'\n').toStdString();

    CGfxFonction* first = Place(kNot, {330, 154});
    CGfxFonction* second = Place(kNot, {550, 154});
    DrawLink(Pin(first, 0), Pin(second, 1));
    ASSERT_EQ(project->GetUndoName(), QStringLiteral("Liaison"));
    for (const unsigned command : {57643u, 57644u, 57643u}) {
        ASSERT_TRUE(Run(command)) << command;
        ASSERT_EQ(EditViewOf(project), view);
        EXPECT_EQ(Links().size(), command == 57644u ? 1u : 0u) << command;
        EXPECT_EQ(terminals().join(u'\n').toStdString(), before.join(u'\n').toStdString()) << command;
    }
}

// Controller > Choose the controller type on a program of the VX 12 with the
// analog extension, its extension deleted and the Ethernet and Modbus ones
// added: the analog terminals leave the sheet and the file, and the sheet
// shows what a new program of the VX 12 with those extensions shows. A file
// that kept terminals of an extension no longer there opens without them.
TEST_F(EditViewWorkshop, ExtensionsChangedForOnesWithoutTerminalsTakeTheFormerTerminalsAway)
{
    ASSERT_TRUE(loaded && LibrariesLoaded());
    ScriptedModuleChoice wizard;
    SetModuleChoiceWizard(&wizard);
    struct Unset {
        ~Unset() { SetModuleChoiceWizard(nullptr); }
    } unset;
    // The VX 12 with those extensions, placed as the wizard's Add places them.
    const auto choose = [&](std::initializer_list<const char*> references) {
        wizard.Choose(FirstChoiceController());
        int position = 2;
        for (const char* reference : references) {
            auto* model = dynamic_cast<CDevExtension*>(catalogue.FindDevice(QString::fromLatin1(reference), 0));
            ASSERT_NE(model, nullptr) << reference;
            auto extension = std::make_unique<CDevExtension>();
            extension->CopyRecord(*model);
            extension->position = position++;
            wizard.chosen->AddExtension(extension.release());
        }
    };
    // Owner, edge, index and name of each terminal of the sheet.
    const auto terminals = [this] {
        QStringList lines;
        for (CGfxPlotES* terminal : Terminals())
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(terminal->GetOwner())
                         .arg(terminal->IsInput() ? QStringLiteral("I") : QStringLiteral("O"))
                         .arg(terminal->GetIndex())
                         .arg(terminal->GetName());
        lines.sort();
        return lines.join(u'\n').toStdString();
    };

    choose({"K52XAN31"});
    project = NewProject();
    ASSERT_NE(project, nullptr);
    view = EditViewOf(project);
    ASSERT_NE(view, nullptr);
    Frame().resize(1000, 800);
    Frame().show();
    ASSERT_NE(terminals().find("\n2 I 0 "), std::string::npos) << "the analog extension's terminals show";

    choose({"K52XET21", "K52XMB31"});
    ASSERT_TRUE(Run(kCmdChooseController));
    ASSERT_EQ(project->GetController()->FindExtensionAt2()->GetReference(), QStringLiteral("K52XET21"));
    const std::string changed = terminals();
    QTemporaryDir folder;
    ASSERT_TRUE(Reopened(folder.filePath(QStringLiteral("Changed.pk7"))));
    EXPECT_EQ(terminals(), changed) << "as saved";

    // A terminal of the first place, as the file of a program changed so
    // before kept it.
    GfxTerminalDescriptor descriptor{};
    std::strncpy(descriptor.name, "IP1", sizeof descriptor.name - 1);
    view->CreatePlot(0, 2, descriptor, true);
    ASSERT_TRUE(Reopened(folder.filePath(QStringLiteral("Stale.pk7"))));
    EXPECT_EQ(terminals(), changed) << "the file's stale terminal";

    project->SetModifiedFlag(false);
    ASSERT_TRUE(workshop->FileCommands().CloseDocumentsForOpen());
    project = NewProject();
    ASSERT_NE(project, nullptr);
    view = EditViewOf(project);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(changed, terminals()) << "a new program on the same controller";
}

// --- link rules and gestures ---------------------------------------------------------------

TEST_F(EditViewWorkshop, TheLinkRulesRefuseWithTheirMessageAndCreateNothing)
{
    ASSERT_TRUE(Start());
    CGfxFonction* a = Place(kNot, {330, 154});
    CGfxFonction* b = Place(kNot, {550, 154});
    CGfxFonction* c = Place(kNot, {550, 286});
    CGfxFonction* analog = Place(kInputAnalog, {330, 418});
    DrawLink(Pin(a, 0), Pin(b, 1));
    ASSERT_EQ(Links().size(), 1u);
    struct Case {
        const char* what;
        CGfxConnexion* start;
        CGfxConnexion* target;
        std::uint32_t message;  // 0: a link is made
    };
    const Case cases[] = {
        {"two inputs", Pin(c, 1), Pin(b, 1), 37005},
        {"two outputs", Pin(c, 0), Pin(a, 0), 37006},
        {"ANA to a taken TOR input: the kinds first", Pin(analog, 0), Pin(b, 1), 37004},
        {"an output to a taken input", Pin(c, 0), Pin(b, 1), 37007},
        {"a taken input to an output", Pin(b, 1), Pin(c, 0), 37007},
        {"an input to an output", Pin(c, 1), Pin(a, 0), 0},
    };
    for (const Case& rule : cases) {
        ASSERT_TRUE(rule.start && rule.target) << rule.what;
        const std::size_t links = Links().size();
        const std::size_t shown = host.shown().size();
        DrawLink(rule.start, rule.target);
        if (rule.message) {
            EXPECT_EQ(Links().size(), links) << rule.what;
            ASSERT_EQ(host.shown().size(), shown + 1) << rule.what;
            EXPECT_EQ(host.shown().back().text, Text(rule.message)) << rule.what;
        } else {
            EXPECT_EQ(Links().size(), links + 1) << rule.what;
            EXPECT_EQ(host.shown().size(), shown) << rule.what;
        }
        EXPECT_EQ(view->GetEditState(), kEditIdle) << rule.what;
    }
    EXPECT_EQ(Pin(c, 1)->GetLinkedPin(), Pin(a, 0));
}

TEST_F(EditViewWorkshop, CtrlDrawsOneLinkPerClickAndTheStartPinItselfMakesNoStep)
{
    ASSERT_TRUE(Start());
    CGfxFonction* source = Place(kNot, {330, 154});
    CGfxFonction* d1 = Place(kNot, {550, 154});
    CGfxFonction* d2 = Place(kNot, {550, 286});
    CGfxFonction* d3 = Place(kNot, {550, 418});
    CGfxConnexion* out = Pin(source, 0);
    const QString before = project->GetUndoName();
    DrawLink(out, out);
    EXPECT_TRUE(Links().empty());
    EXPECT_EQ(project->GetUndoName(), before);
    EXPECT_EQ(view->GetEditState(), kEditIdle);

    DrawLink(out, Pin(d1, 1), Qt::ControlModifier);
    EXPECT_EQ(Links().size(), 1u);
    EXPECT_EQ(view->GetEditState(), kEditCtrlLink);
    EXPECT_EQ(view->GetLinkStart(), out);
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::ControlModifier, Client(Centre(Pin(d2, 1))));
    EXPECT_EQ(Links().size(), 2u);
    EXPECT_EQ(view->GetEditState(), kEditCtrlLink);
    // Ctrl let go: the next link ends the drawing.
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(Centre(Pin(d3, 1))));
    EXPECT_EQ(Links().size(), 3u);
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Liaison"));
    for (CGfxFonction* destination : {d1, d2, d3})
        EXPECT_EQ(Pin(destination, 1)->GetLinkedPin(), out);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(EditViewWorkshop, ARefusedLinkEndMoveBringsTheFormerLinkBackAndAnAcceptedOneMovesIt)
{
    ASSERT_TRUE(Start());
    CGfxFonction* a = Place(kNot, {330, 154});
    CGfxFonction* b = Place(kNot, {550, 154});
    CGfxFonction* c = Place(kNot, {550, 286});
    DrawLink(Pin(a, 0), Pin(b, 1));
    ASSERT_EQ(Links().size(), 1u);
    view->MarkLink(Links().front());
    const QString step = project->GetUndoName();

    // The input end taken to an output: two outputs, refused.
    DrawLink(Pin(b, 1), Pin(c, 0), Qt::ShiftModifier);
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(Pin(b, 1)->GetLinkedPin(), Pin(a, 0));
    EXPECT_EQ(host.shown().back().text, Text(37006));
    EXPECT_EQ(project->GetUndoName(), step);
    EXPECT_EQ(view->GetEditState(), kEditIdle);

    view->MarkLink(Links().front());
    DrawLink(Pin(b, 1), Pin(c, 1), Qt::ShiftModifier);
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_FALSE(Pin(b, 1)->IsConnected());
    EXPECT_EQ(Pin(c, 1)->GetLinkedPin(), Pin(a, 0));
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Liaison"));
}

TEST_F(EditViewWorkshop, WiringModesFollowTheOutputTheCommandsOnlyChangeLaterLinksAndLabelsStayUnique)
{
    ASSERT_TRUE(Start());
    CGfxFonction* a = Place(kNot, {330, 154});
    CGfxFonction* b = Place(kNot, {550, 154});
    CGfxFonction* c = Place(kNot, {550, 286});
    CGfxFonction* d = Place(kNot, {330, 418});
    CGfxFonction* e = Place(kNot, {550, 418});
    DrawLink(Pin(a, 0), Pin(b, 1));
    CGfxLien* first = Links().front();
    EXPECT_TRUE(first->IsDrawnAsLine());

    // Textual on the dialog: the label is the source's name.
    view->UnmarkLinks(nullptr);
    view->MarkLink(first);
    int dialogs = 0;
    std::vector<QString> answers = {QString()};
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& text = dynamic_cast<CIhmDlgTextLien&>(dialog);
        text.SetMode(CIhmDlgTextLien::kModeText);
        text.SetText(answers.at(static_cast<std::size_t>(dialogs++)));
        return k52::ui::kIdOk;
    });
    view->EditLinkText(first);
    EXPECT_FALSE(first->IsDrawnAsLine());
    EXPECT_EQ(first->GetLinkText(), Pin(a, 0)->GetName());
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Modifier type lien"));

    // A new link from that output is textual though the view draws wired.
    ASSERT_TRUE(view->GetWiringMode());
    DrawLink(Pin(a, 0), Pin(c, 1));
    ASSERT_EQ(Links().size(), 2u);
    EXPECT_FALSE(Links().back()->IsDrawnAsLine());

    // The textual command: existing links stay, the next new output's is textual.
    ASSERT_TRUE(Run(editcmd::kWiringTextual));
    EXPECT_FALSE(view->GetWiringMode());
    DrawLink(Pin(d, 0), Pin(e, 1));
    CGfxLien* third = Links().back();
    EXPECT_FALSE(third->IsDrawnAsLine());
    ASSERT_TRUE(Run(editcmd::kWiringWired));
    EXPECT_FALSE(third->IsDrawnAsLine());

    // The first link's label on the third: refused, the dialog comes again.
    view->UnmarkLinks(nullptr);
    view->MarkLink(third);
    dialogs = 0;
    answers = {first->GetLinkText().toLower(), QStringLiteral("FREE")};
    const std::size_t shown = host.shown().size();
    view->EditLinkText(third);
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(host.shown().size(), shown + 1);
    EXPECT_EQ(host.shown().back().text, Text(37003));
    EXPECT_EQ(third->GetLinkText(), QStringLiteral("FREE"));
}

// A link drawn in text mode is read back with its mode, its name and its two
// labels: from the undo snapshot after an unrelated block moved, and from the
// file after saving and opening; saved again, the file has the same length.
TEST_F(EditViewWorkshop, ATextLinkStaysTextThroughUndoAndThroughSavingAndOpening)
{
    ASSERT_TRUE(Start());
    CGfxFonction* a = Place(kNot, {330, 154});
    CGfxFonction* b = Place(kNot, {550, 154});
    CGfxFonction* c = Place(kNot, {330, 418});
    ASSERT_TRUE(Run(editcmd::kWiringTextual));
    DrawLink(Pin(a, 0), Pin(b, 1));
    ASSERT_EQ(Links().size(), 1u);
    // The labels are laid out as they are drawn.
    const auto seen = [this] {
        view->Viewport()->update();
        QCoreApplication::processEvents();
        const std::vector<CGfxLien*> links = Links();
        if (links.size() != 1)
            return LinkSeen{};
        CGfxLien* link = links.front();
        return LinkSeen{link->IsDrawnAsLine(), link->GetLinkText(), link->GetTextRect(1), link->GetTextRect(0)};
    };
    const auto shown = [this] {
        view->Viewport()->update();
        QCoreApplication::processEvents();
        return FlushedFrame(*view->Viewport());
    };
    const LinkSeen drawn = seen();
    ASSERT_FALSE(drawn.asLine);
    ASSERT_FALSE(drawn.text.isEmpty());
    ASSERT_FALSE(drawn.start.left == drawn.start.right || drawn.end.left == drawn.end.right);
    const QImage picture = shown();

    // An unrelated block moved with the keys, then the move undone.
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(Centre(c)));
    const BaseRect placed = c->Rect();
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_NE(c->Rect(), placed);
    ASSERT_TRUE(Run(57643));
    view = EditViewOf(project);
    EXPECT_EQ(seen(), drawn);
    view->ClearSelection(true, nullptr);
    EXPECT_EQ(shown(), picture);

    // Saved, closed and opened; then saved again.
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("Text.pk7"));
    ASSERT_TRUE(SaveAs(first));
    project->OnFileClose();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Documents().empty());
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    ASSERT_NE(Only(), nullptr) << Shown().join(u'|').toStdString();
    project = Only();
    view = EditViewOf(project);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetWiringMode());
    EXPECT_EQ(seen(), drawn);
    const QString second = folder.filePath(QStringLiteral("Again.pk7"));
    ASSERT_TRUE(SaveAs(second));
    QFile written(first);
    QFile again(second);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly) && again.open(QIODevice::ReadOnly));
    // Every read makes new objects and the records carry their ids: the
    // second file differs in those and is otherwise the first again.
    EXPECT_EQ(written.size(), again.size());
}

// The junction dot where the links of one output part is not in the file:
// the opened program draws it again, where it was, as do an undo and a
// redo read back from their snapshot.
TEST_F(EditViewWorkshop, TheDotWhereTheLinksOfAnOutputPartIsDrawnAgainInAnOpenedProgram)
{
    ASSERT_TRUE(Start());
    CGfxFonction* source = Place(kNot, {330, 154});
    CGfxFonction* right = Place(kNot, {550, 154});
    CGfxFonction* below = Place(kNot, {550, 418});
    const BasePoint unrelated = Centre(Place(kNot, {330, 550}));
    DrawLink(Pin(source, 0), Pin(right, 1));
    DrawLink(Pin(source, 0), Pin(below, 1));
    ASSERT_EQ(Links().size(), 2u);

    // The output's dots, and what the frame last flushed shows around each:
    // a dot is a filled disc, so points off the lines just beside it have
    // the colour of the links there.
    const auto dots = [this] {
        const std::vector<CGfxLien*> links = Links();
        CGfxGestLien* list = links.empty() ? nullptr : links.front()->GetSource()->GetLinkList();
        return list ? list->GetJunctionPoints() : std::vector<BasePoint>{};
    };
    const auto shownAround = [this](const std::vector<BasePoint>& points) {
        view->Viewport()->update();
        QCoreApplication::processEvents();
        const QImage frame = FlushedFrame(*view->Viewport());
        QStringList seen;
        for (const BasePoint& point : points) {
            const QPoint at = Client(point);
            int beside = 0;
            for (const QPoint off : {QPoint(3, 3), QPoint(-3, 3), QPoint(3, -3), QPoint(-3, -3)})
                beside += frame.pixel(at + off) == frame.pixel(at) ? 1 : 0;
            seen << QStringLiteral("(%1,%2) %3 of 4 beside").arg(point.x).arg(point.y).arg(beside);
        }
        return seen.join(u' ');
    };
    const std::vector<BasePoint> drawn = dots();
    ASSERT_EQ(drawn.size(), 1u);
    view->ClearSelection(true, nullptr);
    const QString shown = shownAround(drawn);
    ASSERT_TRUE(shown.endsWith(QStringLiteral("4 of 4 beside"))) << shown.toStdString();

    QTemporaryDir folder;
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Junction.pk7"))));
    project->OnFileClose();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Documents().empty());
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    ASSERT_NE(Only(), nullptr) << Shown().join(u'|').toStdString();
    project = Only();
    view = EditViewOf(project);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Links().size(), 2u);
    EXPECT_EQ(dots(), drawn);
    EXPECT_EQ(shownAround(drawn), shown);

    // An unrelated block moved with the keys, then the move undone and redone.
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(unrelated));
    QTest::keyClick(view, Qt::Key_Down);
    for (const unsigned command : {57643u, 57644u}) {
        ASSERT_TRUE(Run(command)) << command;
        view = EditViewOf(project);
        view->ClearSelection(true, nullptr);
        EXPECT_EQ(dots(), drawn) << command;
        EXPECT_EQ(shownAround(drawn), shown) << command;
    }
}

// Links of an input block on I1 and of an output block on O1, each with a
// block put down on it afterwards, run under that block as before in the
// program saved and opened again: reading the program back puts the
// terminals and their blocks where they already stand, which moves nothing.
TEST_F(EditViewWorkshop, LinksOfBlocksOnTerminalsKeepTheirRoutesUnderABlockInAnOpenedProgram)
{
    ASSERT_TRUE(Start());
    const auto topmost = [this](bool input) {
        CGfxPlotES* found = nullptr;
        for (CGfxPlotES* terminal : Terminals())
            if (terminal->IsInput() == input && (!found || terminal->Rect().top < found->Rect().top))
                found = terminal;
        return found;
    };
    const auto onTerminal = [this](std::uint16_t type, CGfxPlotES* terminal) {
        CGfxFonction* block = Place(type, {terminal->Rect().left, terminal->Rect().top});
        view->ClearSelection(true, nullptr);
        view->AttachDroppedBlock(view->AddSelectionMark(block));
        view->ClearSelection(true, nullptr);
        return block;
    };
    CGfxPlotES* i1 = topmost(true);
    CGfxPlotES* o1 = topmost(false);
    ASSERT_TRUE(i1 && o1);
    CGfxFonction* input = onTerminal(kInputTor, i1);
    CGfxFonction* output = onTerminal(kOutputTor, o1);
    ASSERT_EQ(input->GetTerminal(), i1);
    ASSERT_EQ(output->GetTerminal(), o1);
    // Gates higher than the terminals: each link has a run at their height.
    CGfxFonction* first = Place(kNot, {400, i1->Rect().top - 20});
    CGfxFonction* last = Place(kNot, {o1->Rect().left - 400, o1->Rect().top - 40});
    DrawLink(Pin(input, 0), Pin(first, 1));
    DrawLink(Pin(last, 0), Pin(output, 1));
    ASSERT_EQ(Links().size(), 2u);
    // A block over the middle of each link's run at its gate's height.
    const std::vector<std::vector<CCoude>> routes = Routes();
    for (const std::vector<CCoude>& route : routes) {
        ASSERT_EQ(route.size(), 4u);
        const BasePoint middle{(route[2].x + route[3].x) / 2, route[2].y};
        EXPECT_TRUE(gfx::PointInRect(Place(kNot, {middle.x - 20, middle.y - 20})->Rect(), middle));
    }
    ASSERT_EQ(Routes(), routes);

    QTemporaryDir folder;
    ASSERT_TRUE(Reopened(folder.filePath(QStringLiteral("Routes.pk7"))));
    EXPECT_EQ(Routes(), routes);
}

// --- blocks dropped on terminals --------------------------------------------------------------

TEST_F(EditViewWorkshop, DroppedInputAndOutputBlocksJoinTheFreeTerminalTheyCoverMost)
{
    ASSERT_TRUE(Start());
    std::vector<CGfxPlotES*> inputs;
    std::vector<CGfxPlotES*> outputs;
    for (CGfxPlotES* terminal : Terminals())
        (terminal->IsInput() ? inputs : outputs).push_back(terminal);
    ASSERT_GE(inputs.size(), 2u);
    ASSERT_GE(outputs.size(), 1u);
    // The terminals list the models of the blocks dropped here.
    for (CGfxPlotES* terminal : Terminals())
        ListModels(terminal, terminal->IsInput() ? "IN_TOR" : "OUT_TOR");
    std::sort(inputs.begin(), inputs.end(),
              [](CGfxPlotES* x, CGfxPlotES* y) { return x->Rect().top < y->Rect().top; });
    const auto dropAt = [this](std::uint16_t type, BasePoint at) {
        CGfxFonction* graphic = Place(type, at);
        view->ClearSelection(true, nullptr);
        CGfxSelection* frame = view->AddSelectionMark(graphic);
        return std::make_pair(graphic, view->AttachDroppedBlock(frame));
    };
    // Over the first two input terminals (the second moved up against the
    // first), mostly over the second.
    const BaseRect t0 = inputs[0]->Rect();
    inputs[1]->MoveTo({t0.left, t0.top + 40});
    const BaseRect t1 = inputs[1]->Rect();
    const BasePoint between{t0.left + 20, t0.top + 30};
    auto [first, attachedFirst] = dropAt(kInputTor, between);
    EXPECT_EQ(attachedFirst, 1);
    EXPECT_EQ(first->GetTerminal(), inputs[1]);
    EXPECT_EQ(first->Rect().right, t1.right);
    EXPECT_TRUE(inputs[1]->IsConnected());
    const int param = first->GetGraphicBlock()->FindParam("N0_SORTIE_PHYSIQUE");
    if (param >= 0) {
        EXPECT_EQ(first->GetGraphicBlock()->GetParamValue(param) & 0x1F, inputs[1]->GetIndex() + 1);
    }
    // The same place again: the taken terminal is passed over.
    auto [second, attachedSecond] = dropAt(kInputTor, between);
    EXPECT_EQ(attachedSecond, 1);
    EXPECT_EQ(second->GetTerminal(), inputs[0]);
    // An output block over an input terminal stays where it is, silently.
    const std::size_t shown = host.shown().size();
    const BaseRect t2 = inputs.size() > 2 ? inputs[2]->Rect() : t1;
    auto [output, attachedOutput] = dropAt(kOutputTor, {t2.left + 10, t2.top});
    EXPECT_EQ(attachedOutput, 0);
    EXPECT_EQ(output->GetTerminal(), nullptr);
    EXPECT_EQ(host.shown().size(), shown);

    // An output block on an output terminal, then the sheet widened.
    const BaseRect o0 = outputs[0]->Rect();
    auto [attachedOut, took] = dropAt(kOutputTor, {o0.left - 10, o0.top});
    ASSERT_EQ(took, 1);
    ASSERT_EQ(attachedOut->GetTerminal(), outputs[0]);
    BaseRect sheet = view->GetGrille()->GetRect();
    view->SetSheetRect({sheet.left, sheet.top, sheet.right + 110, sheet.bottom}, false);
    EXPECT_EQ(outputs[0]->Rect().left, sheet.right + 110);
    EXPECT_EQ(attachedOut->Rect().left, outputs[0]->Rect().left);
}

TEST_F(EditViewWorkshop, ABlockATerminalDoesNotListMovesInwardsWithItsMessage)
{
    ASSERT_TRUE(Start());
    CGfxPlotES* refusing = nullptr;
    CGfxFonction* probe = Place(kInputAnalog, {500, 500});
    for (CGfxPlotES* terminal : Terminals())
        if (terminal->IsInput() && !terminal->AcceptsBlock(probe->GetGraphicBlock())) {
            refusing = terminal;
            break;
        }
    if (!refusing)
        GTEST_SKIP() << "every input terminal of the catalogue's first controller lists the analogue input";
    view->ClearSelection(true, nullptr);
    const BaseRect t = refusing->Rect();
    probe->MoveTo({t.left + 5, t.top + 5});
    const BaseRect before = probe->Rect();
    CGfxSelection* frame = view->AddSelectionMark(probe);
    EXPECT_EQ(view->AttachDroppedBlock(frame), 1);
    EXPECT_EQ(probe->Rect().left, before.left + 2 * CGfxPlotES::kWidth + 5);
    EXPECT_EQ(probe->Rect().top, t.top);
    EXPECT_EQ(probe->GetTerminal(), nullptr);
    EXPECT_EQ(host.shown().back().text, Text(37125));
}


TEST_F(EditViewWorkshop, AnInputBlockDraggedOntoATerminalIsAttachedAtTheDrop)
{
    ASSERT_TRUE(Start());
    CGfxPlotES* terminal = nullptr;
    for (CGfxPlotES* candidate : Terminals())
        if (candidate->IsInput() && (!terminal || candidate->Rect().top < terminal->Rect().top))
            terminal = candidate;
    ASSERT_NE(terminal, nullptr);
    // The catalogue's own terminal, listing the connection kind "TOR".
    CGfxFonction* block = Place(kInputTor, {400, 400});
    DropOnEditView runner;
    runner.target = view;
    SetDragRunner(&runner);
    // Grabbed at its middle, dropped with its middle over the terminal's edge.
    const BasePoint grab = Centre(block);
    const BaseRect t = terminal->Rect();
    runner.at = Client({t.right, (t.top + t.bottom) / 2});
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(grab));
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client(grab) + QPoint(30, 30));
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(grab) + QPoint(30, 30));
    SetDragRunner(nullptr);
    EXPECT_TRUE(runner.dropped);
    CGfxFonction* dropped = nullptr;
    for (CBaseObjet* element : view->Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction)
            dropped = static_cast<CGfxFonction*>(element);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->GetTerminal(), terminal);
    EXPECT_EQ(dropped->Rect().right, t.right);
    EXPECT_TRUE(terminal->IsConnected());
}

// An input block that a terminal does not list, dragged onto it where gates
// stand inwards of the terminal: it is sent away from the edge, past the
// gates, overlapping none of them, and the message says why it was not
// attached.
TEST_F(EditViewWorkshop, ARefusedBlockDraggedOntoATerminalLandsClearOfItsNeighbours)
{
    ASSERT_TRUE(Start());
    CGfxPlotES* terminal = nullptr;
    for (CGfxPlotES* candidate : Terminals())
        if (candidate->IsInput() && (!terminal || candidate->Rect().top < terminal->Rect().top))
            terminal = candidate;
    ASSERT_NE(terminal, nullptr);
    // The terminal takes the binary input alone.
    ListModels(terminal, "IN_TOR");
    const BaseRect t = terminal->Rect();
    CGfxFonction* block = Place(kInputAnalog, {500, 500});
    // A row of gates along the terminal's row, from the sheet's edge on.
    std::vector<CGfxFonction*> gates{Place(kNot, {t.right + 5, t.top})};
    const int pitch = gates.front()->Rect().right - gates.front()->Rect().left + 5;
    while (gates.back()->Rect().right < t.right + 4 * CGfxPlotES::kWidth)
        gates.push_back(Place(kNot, {gates.back()->Rect().left + pitch, t.top}));
    view->ClearSelection(true, nullptr);
    const std::size_t shown = host.shown().size();

    DropOnEditView runner;
    runner.target = view;
    SetDragRunner(&runner);
    const BasePoint grab = Centre(block);
    runner.at = Client({t.right, (t.top + t.bottom) / 2});
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(grab));
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client(grab) + QPoint(30, 30));
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(grab) + QPoint(30, 30));
    SetDragRunner(nullptr);
    ASSERT_TRUE(runner.dropped);

    EXPECT_EQ(block->GetTerminal(), nullptr);
    EXPECT_FALSE(terminal->IsConnected());
    ASSERT_EQ(host.shown().size(), shown + 1);
    EXPECT_EQ(host.shown().back().text, Text(37125));
    const BaseRect landed = block->Rect();
    EXPECT_FALSE(view->GetGrille()->ExceedsSheet(landed));
    for (CGfxFonction* gate : gates)
        EXPECT_TRUE(gfx::IsRectEmpty(gfx::IntersectRect(landed, gate->Rect())))
            << "block at " << landed.left << "," << landed.top << " over the gate at " << gate->Rect().left;
    // Inwards, past the gates, on the terminal's row.
    EXPECT_GE(landed.left, gates.back()->Rect().right);
    EXPECT_EQ(landed.top, t.top);
}

// --- mouse feedback ------------------------------------------------------------------------

TEST_F(EditViewWorkshop, PinsPullThePointerOnceAndShortenTheTooltipDelayWhileItRestsThere)
{
    ASSERT_TRUE(Start());
    std::vector<int> delays;
    SetToolTipDelaySeam({[](CIhmEditView&) { return 600; }, [&delays](CIhmEditView&, int d) { delays.push_back(d); }});
    CGfxFonction* a = Place(kNot, {330, 154});
    CGfxFonction* b = Place(kNot, {550, 154});
    CGfxFonction* c = Place(kNot, {550, 286});
    CGfxConnexion* out = Pin(a, 0);
    jumps.clear();
    view->OnMouseMove(Qt::NoButton, Qt::NoModifier, Client(Centre(out)));
    view->OnMouseMove(Qt::NoButton, Qt::NoModifier, Client(Centre(out)) + QPoint(0, 1));
    EXPECT_EQ(jumps.size(), 1u);
    EXPECT_EQ(view->Feedback().GetCursor(), ShellCursor::Cursor226);
    EXPECT_EQ(delays, (std::vector<int>{200}));
    EXPECT_EQ(*view->GetCursorOnPinFlag(), 1);
    view->OnMouseMove(Qt::NoButton, Qt::NoModifier, Client({700, 600}));
    EXPECT_EQ(view->Feedback().GetCursor(), ShellCursor::Arrow);
    EXPECT_EQ(delays, (std::vector<int>{200, 600}));
    EXPECT_EQ(*view->GetCursorOnPinFlag(), 0);

    // Drawing from an output: another output refuses without a pull, a free
    // input of the same kind pulls and shows the pin cursor.
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(Centre(out)));
    ASSERT_EQ(view->GetEditState(), kEditDrawingLink);
    jumps.clear();
    *view->GetCursorOnPinFlag() = 0;
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client(Centre(Pin(c, 0))));
    EXPECT_EQ(view->Feedback().GetCursor(), ShellCursor::No);
    EXPECT_TRUE(jumps.empty());
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client(Centre(Pin(b, 1))));
    EXPECT_EQ(view->Feedback().GetCursor(), ShellCursor::Cursor226);
    EXPECT_EQ(jumps.size(), 1u);
    // Off the pin the arrow first puts the pin cursor away, then the cross.
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client({700, 600}));
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client({701, 600}));
    EXPECT_EQ(view->Feedback().GetCursor(), ShellCursor::Cross);
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client({700, 600}));
    EXPECT_TRUE(Links().empty());
}

TEST_F(EditViewWorkshop, TheBlockUnderThePointerIsFramedUntilThePointerLeavesItAndNoRubberLineOutlivesAScroll)
{
    ASSERT_TRUE(Start());
    view->SetSheetRect({121, 22, 3121, 3022}, false);
    CGfxFonction* a = Place(kNot, {330, 154});
    CGfxFonction* b = Place(kNot, {550, 154});
    DrawLink(Pin(a, 0), Pin(b, 1));
    const BaseRect r = a->Rect();
    const QPoint corner = Client({r.left, r.top}) - QPoint(1, 1);
    const QColor frame(0x00, 0xFF, 0xFC);
    const auto pixel = [this](QPoint p) { return ShownFrame(*view->Viewport()).pixelColor(p); };
    view->OnMouseMove(Qt::NoButton, Qt::NoModifier, Client(Centre(a)));
    EXPECT_EQ(CIhmEditFeedback::HighlightedBlock(), a);
    EXPECT_EQ(view->Feedback().GetCursor(), ShellCursor::Cursor305);
    EXPECT_EQ(pixel(corner), frame);
    struct Away {
        const char* what;
        BasePoint at;
    };
    BasePoint onLink{};
    {
        BasePoint p{}, q{};
        ASSERT_TRUE(Links().front()->GetSegment(Links().front()->GetSegmentCount() / 2, p, q));
        onLink = {(p.x + q.x) / 2, (p.y + q.y) / 2};
    }
    const Away aways[] = {{"empty sheet", {800, 600}}, {"a link", onLink}, {"a pin", Centre(Pin(a, 1))}};
    for (const Away& away : aways) {
        view->OnMouseMove(Qt::NoButton, Qt::NoModifier, Client(Centre(a)));
        ASSERT_EQ(CIhmEditFeedback::HighlightedBlock(), a) << away.what;
        view->OnMouseMove(Qt::NoButton, Qt::NoModifier, Client(away.at));
        EXPECT_EQ(CIhmEditFeedback::HighlightedBlock(), nullptr) << away.what;
        EXPECT_NE(pixel(corner), frame) << away.what;
    }

    // Drawing, then a scroll: the rubber line starts at the pin where it is now.
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(Centre(Pin(b, 0))));
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client({800, 300}));
    view->ScrollToPosition(view->GetScrollPosition() + QPoint(0, 40));
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client({800, 320}));
    const k52::ui::FeedbackShape* line = view->Overlay().Find(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->rect.topLeft(), Client(view->GetAnchorPoint()));
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client({800, 320}));
    EXPECT_EQ(view->Overlay().Find(0), nullptr);

    // An undo reads the program back into the emptied view: the block under
    // the pointer is forgotten with the objects, whatever comes at its
    // address.
    view->OnMouseMove(Qt::NoButton, Qt::NoModifier, Client(Centre(a)));
    ASSERT_EQ(CIhmEditFeedback::HighlightedBlock(), a);
    view->ClearView();
    EXPECT_EQ(CIhmEditFeedback::HighlightedBlock(), nullptr);
}

// --- commands ---------------------------------------------------------------------------------

TEST_F(EditViewWorkshop, CtrlAndTheWheelZoomTheWheelAloneScrollsAndMacroCommandsNeedAMacro)
{
    ASSERT_TRUE(Start());
    view->SetSheetRect({121, 22, 3121, 3022}, false);
    const int zoom = view->GetZoomPercent();
    const auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
        const QPoint at = view->Viewport()->rect().center();
        QWheelEvent event(at, view->Viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->Viewport(), &event);
    };
    wheel(-120, Qt::ControlModifier);  // towards the user
    const int out = view->GetZoomPercent();
    EXPECT_LT(out, zoom);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(view->GetZoomPercent(), zoom);
    const QPoint scroll = view->GetScrollPosition();
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(view->GetZoomPercent(), zoom);
    EXPECT_NE(view->GetScrollPosition(), scroll);

    // A plain block selected: neither macro command does anything.
    CGfxFonction* block = Place(kNot, {330, 154});
    view->AddSelectionMark(block);
    EXPECT_EQ(view->GetSelectedMacroBlock(), nullptr);
    const std::size_t shown = host.shown().size();
    view->OnSaveMacro();
    view->OnShowMacro();
    EXPECT_EQ(host.shown().size(), shown);
}

// The sheet's size is saved with the program: its right edge dragged wider
// leaves the program to be saved, and Undo gives the former size back.
TEST_F(EditViewWorkshop, ASheetResizedWithTheMouseIsAnEditThatUndoes)
{
    ASSERT_TRUE(Start());
    project->SetModifiedFlag(false);
    const BaseRect before = view->GetGrille()->GetRect();
    const BasePoint edge{before.right, (before.top + before.bottom) / 2};
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(edge));
    ASSERT_NE(view->GetSheetResizeZone(), 0) << "the edge is grabbed";
    const BasePoint wider{edge.x + 200, edge.y};
    view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client(wider));
    QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(wider));
    ASSERT_GT(view->GetGrille()->GetRect().right, before.right);
    EXPECT_TRUE(project->IsModified());
    ASSERT_TRUE(Run(57643));
    EXPECT_EQ(view->GetGrille()->GetRect().right, before.right);
}

TEST_F(EditViewWorkshop, ADraggedSegmentMovesOnlyAcrossItsAxisOnTheGridUnlessAltIsHeld)
{
    ASSERT_TRUE(Start());
    CGfxFonction* a = Place(kNot, {330, 154});
    CGfxFonction* c = Place(kNot, {550, 286});
    DrawLink(Pin(a, 0), Pin(c, 1));
    ASSERT_EQ(Links().size(), 1u);
    CGfxLien* link = Links().front();
    int vertical = -1;
    BasePoint p{}, q{};
    for (int i = 0; i < link->GetSegmentCount(); ++i)
        if (link->GetSegment(i, p, q) && p.x == q.x && p.y != q.y) {
            vertical = i;
            break;
        }
    ASSERT_GE(vertical, 0);
    // The routing's questions find this link: a run across its vertical
    // segment crosses it, a run along it overlaps it.
    const int middleY = (p.y + q.y) / 2;
    std::vector<BasePoint> crossings;
    EXPECT_EQ(view->CollectLinkCrossings({p.x - 20, middleY}, {p.x + 20, middleY}, crossings), 1);
    EXPECT_EQ(crossings, (std::vector<BasePoint>{{p.x, middleY}}));
    CBasePos position;
    EXPECT_EQ(view->FindOverlappingLink(p, q, position, nullptr, 0), link);
    const int step = view->GetGrille()->GetStep();
    struct Case {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        int dx;
        bool snapped;
    };
    const Case cases[] = {{"on the grid", Qt::NoModifier, 2 * step + 4, true},
                          {"with Alt, exactly", Qt::AltModifier, 7, false}};
    for (const Case& drag : cases) {
        ASSERT_TRUE(link->GetSegment(vertical, p, q)) << drag.what;
        const BasePoint at{p.x, (p.y + q.y) / 2};
        QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(at));  // marks it
        QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(at));
        ASSERT_EQ(view->GetEditState(), kEditMovingSegment) << drag.what;
        const BasePoint to{at.x + drag.dx, at.y + 17};
        view->OnMouseMove(Qt::LeftButton, drag.modifiers, Client(to));
        QTest::mouseRelease(view->Viewport(), Qt::LeftButton, drag.modifiers, Client(to));
        EXPECT_EQ(view->GetEditState(), kEditIdle) << drag.what;
        BasePoint moved = to;
        if (drag.snapped)
            view->GetGrille()->SnapPoint(moved);
        BasePoint a1{}, b1{};
        ASSERT_TRUE(link->GetSegment(vertical, a1, b1)) << drag.what;
        EXPECT_EQ(a1.x, moved.x) << drag.what;
        EXPECT_EQ(b1.x, moved.x) << drag.what;
        EXPECT_EQ(std::make_pair(a1.y, b1.y), std::make_pair(p.y, q.y)) << drag.what;
    }
}

TEST_F(EditViewWorkshop, AMovedSegmentIsAnEditThatUndoesAndAClickOnItIsNone)
{
    ASSERT_TRUE(Start());
    CGfxFonction* a = Place(kNot, {330, 154});
    CGfxFonction* c = Place(kNot, {550, 286});
    DrawLink(Pin(a, 0), Pin(c, 1));
    ASSERT_EQ(Links().size(), 1u);
    CGfxLien* link = Links().front();
    int vertical = -1;
    BasePoint p{}, q{};
    for (int i = 0; i < link->GetSegmentCount() && vertical < 0; ++i)
        if (link->GetSegment(i, p, q) && p.x == q.x && p.y != q.y)
            vertical = i;
    ASSERT_GE(vertical, 0);
    const std::vector<CCoude> routeBefore = link->GetBends();
    const BasePoint at{p.x, (p.y + q.y) / 2};
    const auto dragTo = [&](BasePoint to) {
        QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(at));  // marks it
        QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(at));
        ASSERT_EQ(view->GetEditState(), kEditMovingSegment);
        view->OnMouseMove(Qt::LeftButton, Qt::NoModifier, Client(to));
        QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(to));
    };

    project->SetModifiedFlag(false);
    dragTo(at);
    EXPECT_EQ(link->GetBends(), routeBefore);
    EXPECT_FALSE(project->IsModified()) << "a segment put back where it was changes nothing";

    dragTo({at.x + 4 * view->GetGrille()->GetStep(), at.y});
    ASSERT_NE(link->GetBends(), routeBefore);
    EXPECT_TRUE(project->IsModified());
    ASSERT_TRUE(Run(57643));
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(Links().front()->GetBends(), routeBefore);
}

// --- a diagram read back from a controller, built automatically ----------------------

namespace {

// The compile as the construction runs it: the ranks it stores in the
// program's records, then its result.
class RankingCompiler : public IFctCompilerBridge {
public:
    int StartCompile(std::uint32_t, ProgramTable* program, const void*, const void*, const void*, const void*, void*,
                     void*, int* result, k52::platform::Event* done, bool) override
    {
        for (int i = 0; program && i < kProgramTableSlots && program->Instances[i]; ++i)
            if (i < static_cast<int>(ranks.size()))
                program->Instances[i]->Rang_gene = ranks[i];
        ++passes;
        *result = answer;
        done->Set();
        return 1;
    }
    void RequestStop() override {}
    bool IsFatalError(int code) const override { return CDllDC42::IsFatalError(code) != 0; }
    void ReportError(int) override {}
    int ReportErrorWith(int, std::uint32_t) override { return 0; }
    std::uint16_t GetFlaggedBlock(const void*) const override { return 0; }

    std::vector<std::int32_t> ranks;
    int answer = 0;
    int passes = 0;
};

// The program's records as a read leaves them: calloc'ed, no block yet
// (the blocks made from them adopt them).
std::vector<BlockInstance*> ReadRecords(CIhmFrameProjetDoc& project, std::uint16_t type,
                                        const std::vector<std::uint16_t>& numbers)
{
    ProgramTable* table = project.GetProgramTable();
    std::vector<BlockInstance*> records;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        auto* record = static_cast<BlockInstance*>(std::calloc(1, sizeof(BlockInstance)));
        record->NumGene = type;
        record->Id_IHM = numbers[i];
        table->Instances[i] = record;
        records.push_back(record);
    }
    return records;
}

// The wait dialog as the construction opens and closes it.
class RecordingWait : public IDllWaitHost {
public:
    void ShowWait(const QString& text) override
    {
        shown << text;
        ++open;
    }
    void CloseWait() override { --open; }
    QStringList shown;
    int open = 0;
};

// A record as the decompiler leaves it: a cell for every pin and parameter
// of the type's model, none of them named; the first parameter holds
// `firstParameter` (the terminal of an input or output block).
BlockInstance* DecompiledRecord(std::uint16_t type, std::uint16_t number, std::int32_t firstParameter)
{
    std::unique_ptr<CFctBase> model{CFctGestFonction::CreateFonction(type)};
    model->LoadModel();
    auto* record = static_cast<BlockInstance*>(std::calloc(1, sizeof(BlockInstance)));
    record->NumGene = type;
    record->Id_IHM = number;
    record->Nb_e = static_cast<std::uint8_t>(model->GetInputCount());
    for (int i = 0; i < record->Nb_e; ++i)
        record->E_FCT[i].Cnx = static_cast<E_CNX*>(std::calloc(1, sizeof(E_CNX)));
    record->Nb_s = static_cast<std::uint8_t>(model->GetOutputCount());
    for (int i = 0; i < record->Nb_s; ++i)
        record->S_FCT[i].Cnx = static_cast<S_CNX*>(std::calloc(1, sizeof(S_CNX)));
    record->Nb_p = static_cast<std::uint16_t>(model->GetParamCount());
    for (int i = 0; i < record->Nb_p; ++i)
        record->P_FCT[i].Cnx = static_cast<P_CNX*>(std::calloc(1, sizeof(P_CNX)));
    if (record->Nb_p > 0)
        record->P_FCT[0].Cnx->ValInit = firstParameter;
    return record;
}

std::vector<CGfxFonction*> BlockGraphics(CIhmEditView& view)
{
    std::vector<CGfxFonction*> graphics;
    for (CBaseObjet* element : view.Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction)
            graphics.push_back(dynamic_cast<CGfxFonction*>(element));
    return graphics;
}

}  // namespace

TEST_F(EditViewWorkshop, AReadProgramIsBuiltInColumnsByRankFromTheSheetLeftAndEveryGuardIsReleased)
{
    ASSERT_TRUE(Start());
    IFctCompilerBridge* installed = GetFctCompilerBridge();
    RankingCompiler compiler;
    SetFctCompilerBridge(&compiler);
    RecordingWait wait;
    SetDllWaitHost(&wait);
    const BaseRect sheet = view->GetGrille()->GetRect();
    const int verticalGap = 2 * view->GetGrille()->GetStep();

    struct Case {
        const char* name;
        std::vector<std::int32_t> ranks;
        int answer;
        std::vector<int> columns;  // per block, in gaps of 66 from the sheet's left edge; empty: none made
        std::vector<int> rows;     // per block, its place in its column
    };
    const Case cases[] = {
        {"one rank: one column at sheet left + 66", {4, 4, 4}, 0, {1, 1, 1}, {0, 1, 2}},
        {"two ranks: the second rank in the next column", {4, 4, 9}, 0, {1, 1, 2}, {0, 1, 0}},
        {"a fatal compile places nothing", {4, 4, 9}, 1000, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(project->GetDocGraph()->GetBlocks().empty());
        const std::vector<BlockInstance*> records = ReadRecords(*project, kNot, {1, 2, 3});
        compiler.ranks = c.ranks;
        compiler.answer = c.answer;

        project->BuildDiagramAuto();

        EXPECT_GT(compiler.passes, 0);
        const std::vector<CGfxFonction*> graphics = BlockGraphics(*view);
        ASSERT_EQ(graphics.size(), c.columns.size());
        for (std::size_t i = 0; i < graphics.size(); ++i) {
            const BaseRect& rect = graphics[i]->Rect();
            const int height = rect.bottom - rect.top;
            EXPECT_EQ(rect.left, sheet.left + 66 * c.columns[i]) << i;
            EXPECT_EQ(rect.top, sheet.top + verticalGap + c.rows[i] * (height + verticalGap)) << i;
        }
        EXPECT_EQ(wait.shown.size(), 1);
        EXPECT_EQ(wait.open, 0);
        wait.shown.clear();
        EXPECT_FALSE(project->IsToolbarFrozen());
        EXPECT_FALSE(project->IsAutoConstruction());
        EXPECT_FALSE(project->IsBusy());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // The next case reads into an empty program.
        std::fill(std::begin(project->GetProgramTable()->Instances), std::end(project->GetProgramTable()->Instances),
                  nullptr);
        if (graphics.empty())
            for (BlockInstance* record : records)
                std::free(record);
        view->OnSelectAll();
        view->EraseSelection();
    }
    SetDllWaitHost(nullptr);
    SetFctCompilerBridge(installed);
}

// An input and an output block read back sit on their terminals as blocks
// dropped there do: the output block stays on its terminal however wide the
// free space before it, whether the sheet's right edge moves at the end or
// not, and every block shows its number under it.
TEST_F(EditViewWorkshop, ReadInputAndOutputBlocksEndOnTheirTerminalsWithTheirNumbersUnderThem)
{
    ASSERT_TRUE(Start());
    IFctCompilerBridge* installed = GetFctCompilerBridge();
    RankingCompiler compiler;
    compiler.ranks = {1, 2, 3};
    SetFctCompilerBridge(&compiler);
    ASSERT_TRUE(GetShowBlockNumbers());
    const BaseRect wide = view->GetGrille()->GetRect();
    struct Case {
        const char* name;
        BaseRect sheet;
    };
    const Case cases[] = {
        {"the smallest sheet, as a new program's", {wide.left, wide.top, wide.left + CIhmBaseView::kMinWidth,
                                                     wide.top + CIhmBaseView::kMinHeight}},
        {"a wide sheet", wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetSheetRect(c.sheet, false);
        ProgramTable* table = project->GetProgramTable();
        table->Instances[0] = DecompiledRecord(kInputTor, 1, 1);   // on I1
        table->Instances[1] = DecompiledRecord(kNot, 2, 0);
        table->Instances[2] = DecompiledRecord(kOutputTor, 3, 1);  // on O1

        project->BuildDiagramAuto();

        const std::vector<CGfxFonction*> graphics = BlockGraphics(*view);
        ASSERT_EQ(graphics.size(), 3u);
        struct OnTerminal {
            CGfxFonction* graphic;
            bool input;
        };
        for (const OnTerminal& io : {OnTerminal{graphics[0], true}, OnTerminal{graphics[2], false}}) {
            SCOPED_TRACE(io.input ? "input block" : "output block");
            auto* terminal = dynamic_cast<CGfxPlotES*>(view->FindPlotES(0, 0, io.input));
            ASSERT_TRUE(terminal);
            EXPECT_EQ(FindGfxFonction(terminal), io.graphic);
            const BaseRect& block = io.graphic->Rect();
            const BaseRect& plot = terminal->Rect();
            EXPECT_EQ(io.input ? block.right : block.left, io.input ? plot.right : plot.left);
            EXPECT_EQ(block.top + block.bottom, plot.top + plot.bottom);
            EXPECT_EQ(io.input ? plot.right : plot.left,
                      io.input ? view->GetGrille()->GetRect().left : view->GetGrille()->GetRect().right);
        }
        EXPECT_TRUE(graphics[2]->HasPhysicalOutputBlock());
        // Every terminal stays within the sheet's height, in reach of the
        // scroll bars and inside the printed area.
        const BaseRect builtSheet = view->GetGrille()->GetRect();
        for (CGfxPlotES* terminal : Terminals())
            EXPECT_LE(terminal->Rect().bottom, builtSheet.bottom) << terminal->GetName().toStdString();

        const char* numbers[] = {"B01", "B02", "B03"};
        for (std::size_t i = 0; i < graphics.size(); ++i) {
            SCOPED_TRACE(numbers[i]);
            CBaseGestObjet labels;
            CollectAbonnes(graphics[i], labels, 1, BaseKind::kGfxNumBlock);
            ASSERT_EQ(labels.GetCount(), 1);
            auto* label = dynamic_cast<CGfxNote*>(labels.Elements().front());
            ASSERT_TRUE(label);
            EXPECT_TRUE(view->Objects().Find(label));
            EXPECT_TRUE(label->IsVisible());
            EXPECT_EQ(label->GetNoteText(), QString::fromLatin1(numbers[i]));
            const BaseRect& block = graphics[i]->Rect();
            EXPECT_EQ(label->Rect().left, block.left + 1);
            EXPECT_EQ(label->Rect().top, block.bottom + 1);
            EXPECT_GT(label->Rect().right, label->Rect().left);
        }

        // The next case reads into an empty program (blocks on terminals
        // lie outside the sheet, out of reach of select all).
        std::fill(std::begin(table->Instances), std::end(table->Instances), nullptr);
        for (CGfxFonction* graphic : graphics)
            view->AddSelectionMark(graphic);
        view->EraseSelection();
        ASSERT_TRUE(project->GetDocGraph()->GetBlocks().empty());
    }
    SetFctCompilerBridge(installed);
}

TEST_F(EditViewWorkshop, ReadBlocksNumberedWithAMacroInTheirHighByteGoBackIntoThatMacroWithoutADialog)
{
    ASSERT_TRUE(Start());
    IFctCompilerBridge* installed = GetFctCompilerBridge();
    RankingCompiler compiler;
    compiler.ranks = {1, 1, 1};
    SetFctCompilerBridge(&compiler);
    int dialogs = 0;
    SetMacroConfigDialogEntry([&](CFctMacroDef&) {
        ++dialogs;
        return true;
    });
    ReadRecords(*project, kNot, {0x0001, 0x0305, 0x0307});

    project->BuildDiagramAuto();

    std::vector<CFctMacro*> macros;
    for (IDocBlock* block : project->GetDocGraph()->GetBlocks())
        if (auto* made = dynamic_cast<CFctMacro*>(block->GetObject()))
            macros.push_back(made);
    ASSERT_EQ(macros.size(), 1u);
    CFctMacro* macro = macros.front();
    ASSERT_NE(macro->GetMacroDef(), nullptr);
    EXPECT_EQ(macro->GetMacroDef()->GetKey() & 0xFF, 3);
    std::vector<std::uint16_t> inner;
    for (CBaseObjet* element : macro->GetInnerList().Elements())
        if (auto* block = dynamic_cast<CFctBase*>(element))
            inner.push_back(block->GetNumber() & 0xFF);
    std::sort(inner.begin(), inner.end());
    EXPECT_EQ(inner, (std::vector<std::uint16_t>{5, 7}));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(view->Selection().GetCount(), 0);
    EXPECT_FALSE(project->IsBusy());
    EXPECT_FALSE(project->IsAutoConstruction());

    std::fill(std::begin(project->GetProgramTable()->Instances), std::end(project->GetProgramTable()->Instances),
              nullptr);
    SetMacroConfigDialogEntry(nullptr);
    SetFctCompilerBridge(installed);
}

// The two panes of a split frame edit one gesture: a link pressed out of a
// pin in one pane is under way in the other and ends there; a drawing tool
// armed in one pane puts both in the tool state.
TEST_F(EditViewWorkshop, TheSplitPanesShareOneGesture)
{
    ASSERT_TRUE(Start());
    CGfxFonction* a = Place(kNot, {350, 154});
    CGfxFonction* b = Place(kNot, {550, 154});
    CIhmEditFrame* frame = project->FindEditFrame();
    ASSERT_TRUE(frame);
    frame->showNormal();
    frame->resize(900, 700);
    ASSERT_TRUE(Run(CIhmEditFrame::kCmdToggleSplit));
    auto* clone = dynamic_cast<CIhmCloneView*>(frame->GetSecondPane());
    ASSERT_TRUE(clone);
    QCoreApplication::processEvents();
    EXPECT_EQ(&clone->StateOwner(), static_cast<CIhmBaseView*>(view));

    CGfxConnexion* out = Pin(a, 0);
    CGfxConnexion* in = Pin(b, 1);
    ASSERT_TRUE(out && in);
    QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, Client(Centre(out)));
    ASSERT_EQ(view->GetEditState(), kEditDrawingLink);
    EXPECT_EQ(clone->GetEditState(), kEditDrawingLink);
    EXPECT_EQ(clone->GetLinkStart(), out);
    EXPECT_EQ(clone->GetAnchorPoint().x, view->GetAnchorPoint().x);
    EXPECT_EQ(clone->GetAnchorPoint().y, view->GetAnchorPoint().y);

    const BasePoint there = clone->DocToClientPoint(Centre(in), 1);
    clone->OnMouseMove(Qt::LeftButton, Qt::NoModifier, QPoint(there.x, there.y));
    QTest::mouseRelease(clone->Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(there.x, there.y));
    view->releaseMouse();
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    EXPECT_EQ(clone->GetEditState(), kEditIdle);
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Liaison"));

    // The link clicked in one pane is the current link of both.
    CGfxLien* link = Links().front();
    view->SetCurrentLink(link);
    EXPECT_EQ(clone->GetCurrentLink(), link);

    clone->OnDrawTool(32794);
    EXPECT_EQ(view->GetEditState(), kEditToolChosen);
    clone->OnDrawTool(32794);
    EXPECT_EQ(view->GetEditState(), kEditIdle);
}

// With the program view active, the main frame's clipboard commands follow
// the view's selection and what the clipboard holds.
TEST_F(EditViewWorkshop, TheFramesClipboardCommandsFollowTheActiveDiagramView)
{
    ASSERT_TRUE(Start());
    CGfxFonction* block = Place(kNot, {350, 154});
    QGuiApplication::clipboard()->clear();
    view->ClearSelection(true, nullptr);
    ASSERT_EQ(Frame().GetActiveChild().viewCommands, static_cast<const k52::ui::CommandTarget*>(view));
    constexpr unsigned kCopy = 57634, kCut = 57635, kErase = 57632, kPaste = 57637;
    for (unsigned command : {kCopy, kCut, kErase, kPaste})
        EXPECT_FALSE(State(command).enabled) << command << " with nothing selected";

    view->AddSelectionMark(block);
    for (unsigned command : {kCopy, kCut, kErase})
        EXPECT_TRUE(State(command).enabled) << command << " with a block selected";
    EXPECT_FALSE(State(kPaste).enabled) << "nothing to paste yet";
    ASSERT_TRUE(Run(kCopy));
    EXPECT_TRUE(State(kPaste).enabled) << "the copied block";
}

// A paste past the program's block limit refuses the blocks beyond it with
// one message that names each reason once, not once per refused block.
TEST_F(EditViewWorkshop, APastePastTheBlockLimitNamesEachReasonOnce)
{
    ASSERT_TRUE(Start());
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 10; ++column)
            Place(kNot, {330 + 60 * column, 154 + 60 * row});
    view->ClearSelection(true, nullptr);
    constexpr unsigned kCopy = 57634, kPaste = 57637, kSelectAll = 57642;
    ASSERT_TRUE(Run(kSelectAll));
    ASSERT_TRUE(Run(kCopy));
    const qsizetype before = Shown().size();
    ASSERT_TRUE(Run(kPaste));
    ASSERT_EQ(Shown().size(), before + 1);
    const QString shown = Shown().back();
    EXPECT_LE(shown.count(u'\n'), 3) << shown.left(400).toStdString();
}

// --- routes of links on a sheet --------------------------------------------------------------

namespace {

constexpr std::uint16_t kResetableInitialStep = 42;
constexpr std::uint16_t kInitialStep = 43;
constexpr std::uint16_t kStep = 44;
constexpr std::uint16_t kStepOrDivergence = 45;
constexpr std::uint16_t kAnd = 2;
constexpr std::uint16_t kOrConvergence = 46;

// The bends of the links that lie off the sheet. Empty when none do.
QString BendsOffSheet(const std::vector<CGfxLien*>& links, const BaseRect& sheet)
{
    QStringList off;
    for (CGfxLien* link : links)
        for (const CCoude& bend : link->GetBends())
            if (bend.x < sheet.left || bend.x >= sheet.right || bend.y < sheet.top || bend.y >= sheet.bottom)
                off << QStringLiteral("(%1,%2)").arg(bend.x).arg(bend.y);
    return off.join(u' ');
}

}  // namespace

// Input blocks on I3 to I6 wired to an SFC chart: the links that climb
// from the lower inputs to pins higher up each keep a vertical run of
// their own, a grid cell aside of the others, and keep it once saved and
// opened again.
TEST_F(EditViewWorkshop, LinksOfDifferentInputsClimbingToAChartKeepRunsOfTheirOwn)
{
    BlockLook look;
    ASSERT_TRUE(Start());
    std::vector<CGfxPlotES*> terminals;
    for (CGfxPlotES* terminal : Terminals())
        if (terminal->IsInput())
            terminals.push_back(terminal);
    ASSERT_GE(terminals.size(), 6u);
    std::sort(terminals.begin(), terminals.end(),
              [](CGfxPlotES* a, CGfxPlotES* b) { return a->Rect().top < b->Rect().top; });
    std::vector<CGfxFonction*> inputs;
    for (int i = 0; i < 6; ++i) {
        CGfxFonction* block = Place(kInputTor, {terminals[i]->Rect().left, terminals[i]->Rect().top});
        view->ClearSelection(true, nullptr);
        view->AttachDroppedBlock(view->AddSelectionMark(block));
        view->ClearSelection(true, nullptr);
        ASSERT_EQ(block->GetTerminal(), terminals[i]);
        inputs.push_back(block);
    }
    CGfxFonction* initial = Place(kResetableInitialStep, {326, 86});
    Place(kStepOrDivergence, {315, 174});
    CGfxFonction* left = Place(kStep, {260, 273});
    CGfxFonction* right = Place(kStep, {392, 273});
    Place(kOrConvergence, {308, 383});
    DrawLink(Pin(inputs[2], 0), Pin(left, 1, 0));
    DrawLink(Pin(inputs[3], 0), Pin(right, 1, 0));
    DrawLink(Pin(inputs[4], 0), Pin(initial, 1, 0));  // its reset
    DrawLink(Pin(inputs[5], 0), Pin(initial, 1, 1));  // its transition
    ASSERT_EQ(Links().size(), 4u);
    EXPECT_EQ(SharedRuns(Links()).toStdString(), "");

    const std::vector<std::vector<CCoude>> routes = Routes();
    QTemporaryDir folder;
    ASSERT_TRUE(Reopened(folder.filePath(QStringLiteral("Chart.pk7"))));
    EXPECT_EQ(Routes(), routes);
}

// A loop back from a step to the second top entry of an initial step near
// the top of the sheet: every run of the loop stays on the sheet, whatever
// room lies between the entries and the edge, and stays there once saved
// and opened again.
TEST_F(EditViewWorkshop, ALoopBackToAnInitialStepNearTheTopEdgeStaysOnTheSheet)
{
    BlockLook look;
    ASSERT_TRUE(Start());
    const BaseRect sheet = view->GetGrille()->GetRect();
    std::vector<CGfxLien*> loops;
    // Entries 2, 13, 20 and 24 units below the top edge.
    int x = 200;
    for (const int top : {4, 15, 22, 26}) {
        CGfxFonction* initial = Place(kInitialStep, {x, sheet.top + top});
        CGfxFonction* step = Place(kStep, {x, 196});
        DrawLink(Pin(initial, 0, 1), Pin(step, 1, 1));
        DrawLink(Pin(step, 0, 1), Pin(initial, 1, 2));
        ASSERT_TRUE(Pin(initial, 1, 2)->IsConnected()) << top;
        loops.push_back(Links().back());
        EXPECT_EQ(BendsOffSheet({loops.back()}, sheet).toStdString(), "") << "entries " << top - 2 << " below the edge";
        x += 150;
    }
    const std::vector<std::vector<CCoude>> routes = Routes();

    QTemporaryDir folder;
    ASSERT_TRUE(Reopened(folder.filePath(QStringLiteral("Loops.pk7"))));
    EXPECT_EQ(Routes(), routes);
    EXPECT_EQ(BendsOffSheet(Links(), sheet).toStdString(), "");
}

// A program stored with routes the earlier routing made, two links on one
// run and a loop above the sheet, opens with those very routes: the route
// is stored, and only a new or rerouted link is routed again.
TEST_F(EditViewWorkshop, StoredRoutesOpenAsTheyWereStored)
{
    BlockLook look;
    ASSERT_TRUE(Start());
    const BaseRect sheet = view->GetGrille()->GetRect();
    CGfxFonction* first = Place(kNot, {330, 154});
    CGfxFonction* second = Place(kNot, {330, 286});
    CGfxFonction* target = Place(kAnd, {550, 88});
    DrawLink(Pin(first, 0), Pin(target, 1, 0));
    DrawLink(Pin(second, 0), Pin(target, 1, 1));
    CGfxFonction* initial = Place(kInitialStep, {700, sheet.top + 15});
    CGfxFonction* step = Place(kStep, {700, 196});
    DrawLink(Pin(initial, 0, 1), Pin(step, 1, 1));
    DrawLink(Pin(step, 0, 1), Pin(initial, 1, 2));
    const std::vector<CGfxLien*> links = Links();
    ASSERT_EQ(links.size(), 4u);
    // The second link climbs on the first one's run; the loop passes 11
    // units above the sheet.
    const auto stored = [](CGfxLien* link, int run) {
        const BasePoint s = link->GetSource()->GetAnchorPoint();
        const BasePoint e = link->GetDestination()->GetAnchorPoint();
        return std::vector<CCoude>{{s.x, s.y, 0}, {run, s.y, 0}, {run, e.y, 0}, {e.x, e.y, 0}};
    };
    links[0]->SetBends(stored(links[0], 440));
    links[1]->SetBends(stored(links[1], 440));
    const BasePoint exit = links[3]->GetSource()->GetAnchorPoint();
    const BasePoint entry = links[3]->GetDestination()->GetAnchorPoint();
    links[3]->SetBends({{exit.x, exit.y, 0},
                        {exit.x, exit.y + 13, 0},
                        {exit.x - 60, exit.y + 13, 0},
                        {exit.x - 60, sheet.top - 11, 0},
                        {entry.x, sheet.top - 11, 0},
                        {entry.x, entry.y, 0}});
    const std::vector<std::vector<CCoude>> routes = Routes();
    ASSERT_NE(SharedRuns(links).toStdString(), "");

    QTemporaryDir folder;
    ASSERT_TRUE(Reopened(folder.filePath(QStringLiteral("Stored.pk7"))));
    EXPECT_EQ(Routes(), routes);
}
