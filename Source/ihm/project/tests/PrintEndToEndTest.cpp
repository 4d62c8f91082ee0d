// A project with blocks and two open macros printed from the workshop's
// window: the print command answered with a PDF file, read back with the
// PDF tools; the preview command with the frame's preview flag. A program
// opened again from its file: the macros it prints, its headers' dates.
#include "MacroWorkshop.h"
#include "ReferenceImage.h"
#include "ConfigMacroAnswers.h"
#include "InterfaceLanguage.h"

#include "base/BaseHisto.h"
#include "base/BaseUserInteraction.h"
#include "dialogs/IhmDlgAttente.h"
#include "doc/DocGraph.h"
#include "doc/IhmPrintInfo.h"
#include "fct/FctBase.h"
#include "fct/FctGraphe.h"
#include "gfx/GfxFonction.h"
#include "print/ProjectPrinting.h"
#include "platform/ui/Commands.h"
#include "project/AppFileCommands.h"
#include "toolbars/IhmK5BarMacro.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <tuple>

namespace {

constexpr unsigned kCmdPrint = 57607;
constexpr unsigned kCmdPrintPreview = 57609;

// The standard output of a PDF tool, empty when it failed.
QString RunTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPageCount(const QString& file)
{
    for (const QString& line : RunTool(QStringLiteral("pdfinfo"), {file}).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString PdfPageText(const QString& file, int page)
{
    const QString number = QString::number(page);
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), number, QStringLiteral("-l"), number, file,
                    QStringLiteral("-")});
}

// Page `page` rendered at 50 dots per inch.
QImage PdfPageImage(const QString& file, int page, const QString& folder)
{
    const QString number = QString::number(page);
    const QString prefix = folder + QStringLiteral("/page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), number,
                                               QStringLiteral("-l"), number, QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), file, prefix});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// Dark pixels in the band between the given fractions of the page height.
int DarkPixelsInBand(const QImage& image, double from, double to)
{
    int dark = 0;
    for (int y = static_cast<int>(image.height() * from); y < static_cast<int>(image.height() * to); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

// Page `page` rendered at 30 dots per inch, in grey.
QImage PdfPageGrey(const QString& file, int page, const QString& folder)
{
    const QString number = QString::number(page);
    const QString prefix = folder + QStringLiteral("/grey%1").arg(page);
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-gray"),
                                               QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                               QStringLiteral("-png"), QStringLiteral("-singlefile"), file, prefix});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

struct PrintEndToEnd : MacroWorkshop {
    // A macro of one AND block of the program, shown in the project's macro
    // view (one view shows one macro at a time); its definition.
    CFctMacroDef* MakeMacro(int y, const QString& identifier, const QString& description)
    {
        CGfxObjet* block = Place(kAnd, 300, y);
        Select({block});
        if (!CreateMacroFromSelection(*view, true, 0) || viewHost->views.empty())
            return nullptr;
        viewHost->views.back()->SetDocument(project);
        CFctMacroDef* definition = viewHost->views.back()->GetMacroDef();
        if (definition) {
            definition->SetIdentifier(identifier);
            definition->SetMacroName(description);
        }
        return definition;
    }
    // The print choices: the program and the macros on one sheet each, the
    // page number and project in the header, the version in the footer.
    CIhmPrintInfo& Choose()
    {
        CIhmPrintInfo& info = *project->GetPrintInfo();
        info.m_bCoverPage = false;
        info.m_bSummaryTable = false;
        info.m_bSupervisionWindow = false;
        info.m_bEditWindow = true;
        info.m_bMacros = true;
        info.m_nSheetsEdit = 1;
        info.m_nZoneEdit = 1;
        info.m_strHeaderFooter = {QString(), QStringLiteral("{36401}"), QStringLiteral("{36078} / {36079}"),
                                  QString(), QStringLiteral("{36402}"), QString()};
        return info;
    }
    // The pages the preview command shows, the preview then closed.
    int PreviewPages()
    {
        int pages = -1;
        k52::ui::ModalHookScope hook([&pages](QDialog& dialog) {
            if (auto* preview = dialog.findChild<QPrintPreviewWidget*>()) {
                preview->updatePreview();
                pages = preview->pageCount();
            }
            return int(QDialog::Rejected);
        });
        Run(kCmdPrintPreview);
        return pages;
    }
    // The pages the print command prints into `file`.
    int PrintedPages(const QString& file)
    {
        QFile::remove(file);
        k52::ui::ModalHookScope hook([&file](QDialog& dialog) {
            auto* print = dynamic_cast<QPrintDialog*>(&dialog);
            if (!print)
                return k52::ui::kIdCancel;
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(file);
            return int(QDialog::Accepted);
        });
        Run(kCmdPrint);
        return PdfPageCount(file);
    }
};


// The preview shows the pages the printout prints, whatever the size of a
// view's window between them: the whole diagram is its sheet and what lies
// past it, never the blank a window larger than the sheet adds.
TEST_F(PrintEndToEnd, ThePreviewShowsThePagesThePrintoutPrintsWhateverTheWindowsSize)
{
    ASSERT_TRUE(libraries);
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) << "poppler-utils";
    Place(kNot, 150, 100);
    ASSERT_TRUE(MakeMacro(200, QStringLiteral("Vanne"), QString()));
    CIhmPrintInfo& info = Choose();
    info.m_nSheetsEdit = 0;  // the free layout: as many pages as the diagram takes
    Frame().show();
    Frame().MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    auto* macroWindow = qobject_cast<QMdiSubWindow*>(viewHost->views.back()->parentWidget());
    ASSERT_TRUE(macroWindow);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("projet.pdf"));

    struct Case {
        const char* situation;
        QSize previewed;
        QSize printed;
    };
    for (const Case& c : {Case{"the window grows past the sheet", {640, 480}, {2600, 1900}},
                          Case{"it shrinks back", {2600, 1900}, {640, 480}},
                          Case{"wide, then tall", {3200, 400}, {400, 3200}}}) {
        SCOPED_TRACE(c.situation);
        macroWindow->resize(c.previewed);
        QCoreApplication::processEvents();
        const int previewed = PreviewPages();
        macroWindow->resize(c.printed);
        QCoreApplication::processEvents();
        const int printed = PrintedPages(file);
        ASSERT_GT(previewed, 0);
        EXPECT_EQ(printed, previewed);
    }
}

TEST_F(PrintEndToEnd, ThePrintCommandPrintsTheProgramAndTheOpenMacroIntoTheChosenFile)
{
    ASSERT_TRUE(libraries);
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) << "poppler-utils";
    Place(kNot, 150, 100);
    ASSERT_TRUE(MakeMacro(200, QStringLiteral("Vanne"), QString()));
    ASSERT_TRUE(MakeMacro(300, QStringLiteral("Pompe"), QStringLiteral("Relevage")));
    // The macro views the project holds, each showing a macro.
    std::vector<CIhmMacroView*> macroViews;
    for (CIhmMacroView* macroView : viewHost->views)
        if (macroView->GetDocument() == project && macroView->GetShownMacro())
            macroViews.push_back(macroView);
    ASSERT_FALSE(macroViews.empty());
    const int pages = 1 + static_cast<int>(macroViews.size());
    Choose();
    Frame().MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("projet.pdf"));
    int dialogs = 0;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* print = dynamic_cast<QPrintDialog*>(&dialog);
        if (!print)
            return k52::ui::kIdCancel;
        ++dialogs;
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(file);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(Run(kCmdPrint));
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(PdfPageCount(file), pages) << "the program, then one page per macro view";

    const QString version = QStringLiteral("v") + project->GetProjectVersion();
    QStringList titles = {LoadResString(41273)};
    for (CIhmMacroView* macroView : macroViews)
        titles << macroView->GetPrintTitle();
    EXPECT_TRUE(titles.contains(QStringLiteral("Schéma de la macro \"Pompe - Relevage\"")));
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfPageText(file, page);
        QString packed = text;
        packed.remove(u' ');
        EXPECT_TRUE(packed.contains(QStringLiteral("%1/%2").arg(page).arg(pages))) << page << text.toStdString();
        EXPECT_TRUE(text.contains(project->GetProjectName())) << page;
        EXPECT_TRUE(text.contains(version)) << page << text.toStdString();
        EXPECT_TRUE(text.contains(titles[page - 1])) << page << text.toStdString();
    }
    // A macro's page draws its blocks, numbered inside the macro.
    EXPECT_TRUE(PdfPageText(file, 2).contains(QStringLiteral("B01"))) << PdfPageText(file, 2).toStdString();

    // Rendered, the program's page has its sheet drawn below the title (its
    // terminals and block numbers); nothing drawn would leave that band white.
    const QImage first = PdfPageImage(file, 1, folder.path());
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(DarkPixelsInBand(first, 0.2, 0.8), 20);

    // Cancelled at the print dialog: no file.
    QFile::remove(file);
    k52::ui::ModalHookScope cancel([](QDialog&) { return k52::ui::kIdCancel; });
    Run(kCmdPrint);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The printer a printout receives, counting the pages it begins after the
// first.
struct CountingPrinter : QPrinter {
    int newPages = 0;
    bool newPage() override
    {
        ++newPages;
        return QPrinter::newPage();
    }
};

// The printing status window on screen, if any.
CIhmDlgAttente* ShownPrintStatus()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* status = qobject_cast<CIhmDlgAttente*>(window); status && status->isVisible())
            return status;
    return nullptr;
}

// While it prints, a status window names the page under way, modal so that
// the workshop takes no other input; its Cancel, pressed while a page
// prints, stops the printout before the next page and leaves no file that
// would pass for the whole printout.
TEST_F(PrintEndToEnd, TheStatusWindowsCancelStopsThePrintoutBetweenPages)
{
    ASSERT_TRUE(libraries);
    Place(kNot, 150, 100);
    ASSERT_TRUE(MakeMacro(200, QStringLiteral("Vanne"), QString()));
    ASSERT_TRUE(MakeMacro(300, QStringLiteral("Pompe"), QString()));
    Choose();
    Frame().show();
    Frame().MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("projet.pdf"));
    CountingPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    k52::ui::ModalHookScope hook([](QDialog& dialog) {
        return qobject_cast<QPrintDialog*>(&dialog) ? int(QDialog::Accepted) : k52::ui::kIdCancel;
    });
    // Each turn of the events the printout lets through: the page it names,
    // and on the third page's turn a click on Cancel.
    QStringList announced;
    bool modal = true;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        CIhmDlgAttente* status = ShownPrintStatus();
        if (!status || (!announced.isEmpty() && announced.last() == status->GetText()))
            return;
        announced << status->GetText();
        modal = modal && QApplication::activeModalWidget() == status;
        if (announced.size() == 3) {
            auto* cancel = status->findChild<QPushButton*>();
            ASSERT_TRUE(cancel && cancel->isVisible());
            QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        }
    });
    watch.start();
    const bool printed = PrintViewDocument(*view, printer, false);
    watch.stop();

    const auto page = [](int n) {
        return FormatText(LoadResString(61760), {QString::number(n), QStringLiteral("3")});
    };
    EXPECT_EQ(announced, (QStringList{page(1), page(2), page(3)}));
    EXPECT_TRUE(modal);
    EXPECT_FALSE(printed);
    EXPECT_EQ(printer.newPages, 1) << "pages 1 and 2 printed, not 3";
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(ShownPrintStatus(), nullptr) << "the status window goes with the printout";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The cover pages and the summary tables with the program: the page count
// adds up the sections, the texts are on their pages, and a cover page and
// a table page look as reviewed.
TEST_F(PrintEndToEnd, TheCoverAndTheTablesPrintAroundTheProgram)
{
    ASSERT_TRUE(libraries);
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) << "poppler-utils";
    constexpr std::uint16_t kTimeSwitch = 29;
    CGfxObjet* timeSwitch = Place(kTimeSwitch, 150, 100);
    Place(kNot, 150, 250);
    ASSERT_TRUE(timeSwitch);
    CFctBase* timeSwitchBlock = nullptr;
    for (IDocBlock* block : project->GetDocGraph()->GetBlocks())
        if (block->GetType() == kTimeSwitch)
            timeSwitchBlock = dynamic_cast<CFctBase*>(block->GetObject());
    ASSERT_TRUE(timeSwitchBlock);
    timeSwitchBlock->SetComment(QStringLiteral("Arrosage"));
    project->SetComment(QStringLiteral("Serre de Lyon : arrosage et ventilation."));
    auto& history = dynamic_cast<CBaseGestHisto&>(project->GetHisto());
    history.Add(new CBaseHisto(1, {QStringLiteral("01/02/2024"), QStringLiteral("Martin"), QStringLiteral("1.0"),
                                   QStringLiteral("Première version")}));
    history.Add(new CBaseHisto(2, {QStringLiteral("15/03/2024"), QStringLiteral("Durand"), QStringLiteral("1.1"),
                                   QStringLiteral("Ventilation ajoutée")}));
    CIhmPrintInfo& info = Choose();
    info.m_bMacros = false;
    info.m_bCoverPage = true;
    info.m_bSummaryTable = true;
    Frame().MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("projet.pdf"));
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* print = dynamic_cast<QPrintDialog*>(&dialog);
        if (!print)
            return k52::ui::kIdCancel;
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(file);
        print->printer()->setPageSize(QPageSize(QPageSize::A4));
        print->printer()->setPageOrientation(QPageLayout::Portrait);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(Run(kCmdPrint));
    const int cover = info.m_nCoverPages;
    const int tables = info.m_nTablePages;
    EXPECT_GE(cover, 1);
    EXPECT_GE(tables, 1);
    const int pages = cover + 1 + tables;
    ASSERT_EQ(PdfPageCount(file), pages) << "the cover, the program, the tables";

    for (int page = 1; page <= pages; ++page) {
        QString packed = PdfPageText(file, page);
        packed.remove(u' ');
        EXPECT_TRUE(packed.contains(QStringLiteral("%1/%2").arg(page).arg(pages))) << page;
    }
    const QString first = PdfPageText(file, 1);
    for (const QString& text : {LoadResString(41270), LoadResString(41271), LoadResString(41272),
                                QStringLiteral("Première version"), QStringLiteral("Durand"),
                                QStringLiteral("Serre de Lyon"), LoadResString(38130)})
        EXPECT_TRUE(first.contains(text)) << text.toStdString() << "\n" << first.toStdString();
    EXPECT_TRUE(PdfPageText(file, cover + 1).contains(LoadResString(41273)));
    QString tableText;
    for (int page = cover + 2; page <= pages; ++page)
        tableText += PdfPageText(file, page);
    for (const QString& text : {LoadResString(41278), LoadResString(36502), LoadResString(34005),
                                LoadResString(34001), QStringLiteral("Arrosage")})
        EXPECT_TRUE(tableText.contains(text)) << text.toStdString() << "\n" << tableText.toStdString();
    // The time switch's parameter summary, as the block gives it.
    const QString summary = timeSwitchBlock->GetParamSummary().split(u'\n').front().trimmed();
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_TRUE(tableText.simplified().contains(summary.simplified())) << summary.toStdString();

    const bool coverMatches =
        MatchesReference(PdfPageGrey(file, 1, folder.path()), QStringLiteral(K52_PRINT_TEST_DATA), QStringLiteral("cover"));
    const bool tablesMatch = MatchesReference(PdfPageGrey(file, cover + 2, folder.path()), QStringLiteral(K52_PRINT_TEST_DATA),
                                              QStringLiteral("tables"));
    EXPECT_TRUE(coverMatches) << "cover page";
    EXPECT_TRUE(tablesMatch) << "first table page";
    if (!coverMatches || !tablesMatch) {
        const QString kept = QDir::tempPath() + QStringLiteral("/k52-print.pdf");
        QFile::remove(kept);
        QFile::copy(file, kept);
        ADD_FAILURE() << "the printout is left in " << kept.toStdString();
    }
}

TEST_F(PrintEndToEnd, ThePrintOfAProgramViewDrawsItsBlocksAndLeavesTheScreenAsItWas)
{
    ASSERT_TRUE(libraries);
    CGfxObjet* block = Place(kNot, 150, 100);
    Select({block});
    view->GetGrille()->SetGridVisible(true);
    CIhmPrintInfo& info = Choose();
    info.m_bMacros = false;
    info.m_bBackgroundEdit = false;

    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("p.pdf")));
    ASSERT_TRUE(PrintViewDocument(*view, printer, true));
    EXPECT_EQ(PdfPageCount(folder.filePath(QStringLiteral("p.pdf"))), 1);
    EXPECT_TRUE(view->GetGrille()->IsGridVisible()) << "the grid hidden for the page only";
    EXPECT_EQ(view->Selection().GetCount(), 1);

    // The whole sheet, the selection and the visible portion.
    const BasePoint sheet = view->DocToClientSize(view->GetSheetSize());
    EXPECT_EQ(view->GetPrintArea(1), QRectF(0, 0, sheet.x, sheet.y));
    const QRectF selection = view->GetPrintArea(2);
    EXPECT_FALSE(selection.isEmpty());
    EXPECT_TRUE(view->GetPrintArea(1).contains(selection));
    view->ClearSelection(false, nullptr);
    EXPECT_TRUE(view->GetPrintArea(2).isEmpty());
    EXPECT_EQ(view->GetPrintArea(0).size(), QSizeF(view->Viewport()->size()));
}

TEST_F(PrintEndToEnd, ThePreviewCommandShowsThePagesWithTheFramesFlagSetThenCleared)
{
    ASSERT_TRUE(libraries);
    Choose();
    Frame().MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    bool previewShown = false;
    bool flagWhileShown = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        previewShown = dynamic_cast<QPrintPreviewDialog*>(&dialog) != nullptr;
        flagWhileShown = Frame().IsPrintPreview();
        dialog.reject();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(Run(kCmdPrintPreview));
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(flagWhileShown);
    EXPECT_FALSE(Frame().IsPrintPreview());
}

// The workshop as the program runs it, with a new program in its window
// and a macro made from two blocks of that program.
struct WorkshopWithAMacro : CatalogueWorkshop {
    k52::ui::ModalHookScope configMacroAnswers{AnswerConfigMacroWithOk};
    CBlockLibraryRegistration registration;
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        project = NewProject();
        ASSERT_TRUE(project);
        edit = project->FindEditFrame();
        ASSERT_TRUE(edit);
        Frame().resize(1000, 750);
        Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
        edit->showMaximized();
        CIhmBaseView* sheet = edit->GetFirstPane();
        auto* graph = dynamic_cast<CFctGraphe*>(project->GetGraphe());
        for (int x : {200, 300}) {
            CFctBase* block = CFctGestFonction::CreateFonction(31);
            graph->InsertFonction(block, true, 0);
            auto* graphic = dynamic_cast<CGfxFonction*>(block->CreateGfxFonction());
            graphic->MoveTo({x, 100});
            sheet->Objects().Add(graphic);
            sheet->AddSelectionMark(graphic);
        }
        Frame().MdiArea()->setActiveSubWindow(edit);
        ASSERT_TRUE(Run(CIhmEditFrame::kCmdCreateMacro));
    }
    CIhmFrameProjetDoc* project = nullptr;
    CIhmEditFrame* edit = nullptr;
};

// The macro shows in the project's macro frame.
struct PrintFromPreview : WorkshopWithAMacro {
    void SetUp() override
    {
        WorkshopWithAMacro::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(project->FindMacroFrame()->isVisible());
        CIhmPrintInfo& info = *project->GetPrintInfo();
        info.m_bCoverPage = info.m_bSummaryTable = info.m_bSupervisionWindow = true;
        info.m_bEditWindow = info.m_bMacros = true;
        info.m_nSheetsEdit = 0;
        info.m_nZoneEdit = 1;
    }
};

// From the preview, closed or printed with its print button: the printout
// has the pages the preview showed, and the view that was active stays the
// active one.
TEST_F(PrintFromPreview, ThePreviewsPrintButtonPrintsWhatItShowsAndKeepsTheActiveView)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) << "poppler-utils";
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("projet.pdf"));
    QMdiSubWindow* macro = project->FindMacroFrame();
    struct Case {
        const char* situation;
        QMdiSubWindow* active;
        bool print;  // the print button, else the preview's close
    };
    for (const Case& c : {Case{"the program's, closed", edit, false}, Case{"the program's, printed", edit, true},
                          Case{"the macro's, closed", macro, false}, Case{"the macro's, printed", macro, true}}) {
        SCOPED_TRACE(c.situation);
        Frame().MdiArea()->setActiveSubWindow(c.active);
        ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), c.active);
        QFile::remove(file);
        int previewed = -1;
        k52::ui::ModalHookScope shownForReal{k52::ui::ModalHook{}};
        // Once the preview shows: its print button, the print dialog
        // answered with the file; or its close.
        QTimer::singleShot(0, &Frame(), [&] {
            QPrintPreviewDialog* preview = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* candidate = qobject_cast<QPrintPreviewDialog*>(window); candidate && candidate->isVisible())
                    preview = candidate;
            if (!preview)
                return;
            previewed = preview->findChild<QPrintPreviewWidget*>()->pageCount();
            if (!c.print) {
                QTest::keyClick(preview, Qt::Key_Escape);
                return;
            }
            QToolButton* button = nullptr;
            for (QToolButton* candidate : preview->findChildren<QToolButton*>())
                if (candidate->defaultAction()
                    && candidate->defaultAction()->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
                    button = candidate;
            if (!button) {
                preview->reject();
                return;
            }
            QTimer::singleShot(0, &Frame(), [&file] {
                auto* print = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (!print)
                    return;
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(file);
                print->done(QDialog::Accepted);
            });
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        });
        ASSERT_TRUE(Run(kCmdPrintPreview));
        ASSERT_GT(previewed, 0) << "the preview showed pages";
        EXPECT_EQ(PdfPageCount(file), c.print ? previewed : -1);
        EXPECT_FALSE(Frame().IsPrintPreview());
        EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), c.active);
    }
}

// The preview hides every bar of the workshop, the macro frame's own bar
// too; closed, it gives the keyboard back to the program's view that had
// it, whose frame stays the active one.
TEST_F(PrintFromPreview, ThePreviewHidesTheMacroBarAndGivesTheKeyboardBackToTheView)
{
    CIhmMacroFrame* macroFrame = project->FindMacroFrame();
    QWidget* macroBar = macroFrame->GetOwnBar();
    ASSERT_TRUE(macroBar && macroBar->isVisible());
    CIhmBaseView* program = edit->GetFirstPane();
    // A click on an empty spot of the program's sheet.
    QTest::mouseClick(program->Viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), edit);
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_TRUE(keyboard && (keyboard == program || program->isAncestorOf(keyboard)));

    bool macroBarWhileShown = true;
    bool previewShown = false;
    k52::ui::ModalHookScope shownForReal{k52::ui::ModalHook{}};
    QTimer::singleShot(0, &Frame(), [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(window); preview && preview->isVisible()) {
                previewShown = true;
                macroBarWhileShown = macroBar->isVisible();
                QTest::keyClick(preview, Qt::Key_Escape);
            }
    });
    ASSERT_TRUE(Run(kCmdPrintPreview));
    ASSERT_TRUE(previewShown);
    EXPECT_FALSE(macroBarWhileShown) << "the macro bar beside the preview";
    EXPECT_TRUE(macroBar->isVisible()) << "back with the other bars";
    // The window activated again, as the window system tells it.
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), edit);
    EXPECT_EQ(QApplication::focusWidget(), keyboard) << "the keys go to the view they went to";
}

// A program with a macro MAC1, saved and opened again as after a restart
// of the workshop: its macro view is made with the program, hidden.
struct PrintOfAReopenedProgram : WorkshopWithAMacro {
    void SetUp() override
    {
        WorkshopWithAMacro::SetUp();
        if (HasFatalFailure())
            return;
        auto* graph = dynamic_cast<CFctGraphe*>(project->GetGraphe());
        ASSERT_EQ(graph->Macros().size(), 1u);
        CFctMacroDef* definition = graph->Macros().front()->GetMacroDef();
        definition->SetIdentifier(QStringLiteral("MAC1"));
        definition->SetMacroName(QStringLiteral("Macro essai"));

        path = folder.filePath(QStringLiteral("plug1.pk7"));
        ASSERT_TRUE(SaveAs(path));
        project->OnFileClose();
        QCoreApplication::processEvents();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(kFileDate, QFileDevice::FileModificationTime));
        file.close();
        ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));  // the chooser answers the saved file
        project = Only();
        ASSERT_TRUE(project);
        edit = project->FindEditFrame();
        ASSERT_TRUE(edit);
        program = edit->GetFirstPane();
        ASSERT_TRUE(program);
    }
    // The titles of the sections a print from the program's view lays out,
    // and the pages it printed, with the macros' choice ticked.
    std::pair<QStringList, int> Print()
    {
        CIhmPrintInfo& info = *project->GetPrintInfo();
        info.m_bCoverPage = info.m_bSummaryTable = false;
        info.m_bEditWindow = info.m_bMacros = true;
        info.m_nSheetsEdit = 1;
        const PrintoutSources sources = ViewPrintSources(*program);
        QStringList titles{sources.program->GetPrintTitle()};
        for (IPrintDiagram* diagram : sources.macros)
            titles << diagram->GetPrintTitle();
        const QString file = folder.filePath(QStringLiteral("printed.pdf"));
        QFile::remove(file);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        EXPECT_TRUE(PrintViewDocument(*program, printer, true));
        return {titles, PdfPageCount(file)};
    }

    static inline const QDateTime kFileDate{QDate(2026, 3, 5), QTime(8, 0)};
    QTemporaryDir folder;
    QString path;
    CIhmBaseView* program = nullptr;
};

// Only the macro views open in a window print: the one the program was
// read with stays out until the person opens the macro; closing its frame
// minimises it, and its macro still prints, as it does from the program.
TEST_F(PrintOfAReopenedProgram, OnlyAnOpenMacroViewPrintsItsMacro)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) << "poppler-utils";
    CIhmMacroFrame* macroFrame = project->FindMacroFrame();
    ASSERT_TRUE(macroFrame);
    ASSERT_FALSE(macroFrame->isVisible());
    const QString programTitle = LoadResString(41273);
    const QString macroTitle = QString::fromUtf8("Schéma de la macro \"MAC1 - Macro essai\"");

    auto [titles, pages] = Print();
    EXPECT_EQ(titles, QStringList{programTitle}) << "never opened in this session";
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(project->GetPrintInfo()->m_bMacros) << "no macro view open";

    // The macro block chosen on the sheet, then "Afficher la MACRO".
    for (CBaseObjet* element : program->Objects().Elements())
        if (auto* graphic = dynamic_cast<CGfxFonction*>(element);
            graphic && dynamic_cast<CFctMacro*>(graphic->GetGraphicBlock()))
            program->AddSelectionMark(graphic);
    Frame().MdiArea()->setActiveSubWindow(edit);
    ASSERT_TRUE(Run(CIhmEditFrame::kCmdShowMacro));
    ASSERT_TRUE(macroFrame->isVisible());

    struct Case {
        const char* situation;
        std::function<void()> step;
    };
    const Case cases[] = {
        {"its view open", [] {}},
        {"its frame closed, which minimises it", [&] { macroFrame->close(); }},
        {"back to the program by the macro bar's button", [&] {
             macroFrame->showNormal();
             for (QAction* action : macroFrame->MacroBar().actions())
                 if (k52::ui::ActionCommand(action) == CIhmMacroFrame::kCmdProgramView)
                     QTest::mouseClick(macroFrame->MacroBar().widgetForAction(action), Qt::LeftButton);
             EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), edit);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        c.step();
        QCoreApplication::processEvents();
        std::tie(titles, pages) = Print();
        EXPECT_EQ(titles, (QStringList{programTitle, macroTitle}));
        EXPECT_EQ(pages, 2);
    }
}

// The dates of the headers and footers are written as the workshop's
// language writes them, whatever the process's locale (German here).
TEST_F(PrintOfAReopenedProgram, TheDateFieldsFollowTheWorkshopsLanguage)
{
    const QLocale processLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::unique_ptr<const QLocale, void (*)(const QLocale*)> restore(
        &processLocale, [](const QLocale* locale) { QLocale::setDefault(*locale); });
    const struct {
        int language;
        const char* fileDate;
        const char* printDate;
        const char* printTime;
    } kLanguages[] = {
        {0, "05/03/2026", "17/12/2026", "14:05"},
        {1, "3/5/26", "12/17/26", "2:05 PM"},
    };
    CIhmPrintInfo& info = *project->GetPrintInfo();
    info.m_bCoverPage = info.m_bSummaryTable = info.m_bMacros = false;
    info.m_bEditWindow = true;
    info.m_nSheetsEdit = 1;
    info.m_strHeaderFooter = {QStringLiteral("{36398}"), QStringLiteral("{36399}"), QStringLiteral("{36400}"),
                              QString(), QString(), QString()};
    for (const auto& l : kLanguages) {
        SCOPED_TRACE(l.language);
        const InterfaceLanguage texts(l.language);
        ASSERT_TRUE(texts.Loaded());
        PrintoutSources sources = ViewPrintSources(*program);
        sources.clock = [] { return QDateTime(QDate(2026, 12, 17), QTime(14, 5)); };
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("dated.pdf")));
        ASSERT_TRUE(PrintDocument(*project, sources, printer, true));
        EXPECT_EQ(info.m_strExpanded[0], QString::fromUtf8(l.fileDate));
        EXPECT_EQ(info.m_strExpanded[1], QString::fromUtf8(l.printDate));
        EXPECT_EQ(info.m_strExpanded[2], QString::fromUtf8(l.printTime));
    }
}

// With no diagram view active (no sub-window active, the project still the
// frame's current document), the frame prints and previews the project
// through its program's edit view.
TEST_F(PrintEndToEnd, WithoutAnActiveDiagramViewTheFramePrintsAndPreviewsTheProject)
{
    ASSERT_TRUE(libraries);
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) << "poppler-utils";
    Place(kNot, 150, 100);
    Choose().m_bMacros = false;
    // The main window active with no sub-window active: while another
    // window is active (a floating bar), the last sub-window stays current.
    Frame().show();
    QApplication::setActiveWindow(&Frame());
    Frame().MdiArea()->setActiveSubWindow(nullptr);
    Frame().SetCurrentDoc(project);
    ASSERT_EQ(Frame().GetActiveChild().viewCommands, nullptr);
    ASSERT_EQ(Frame().GetActiveDocument(), static_cast<IFrameDocument*>(project));
    EXPECT_TRUE(State(kCmdPrint).enabled);
    EXPECT_TRUE(State(kCmdPrintPreview).enabled);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("projet.pdf"));
    bool previewShown = false;
    bool flagWhileShown = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        if (auto* print = dynamic_cast<QPrintDialog*>(&dialog)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(file);
            return int(QDialog::Accepted);
        }
        previewShown = dynamic_cast<QPrintPreviewDialog*>(&dialog) != nullptr;
        flagWhileShown = Frame().IsPrintPreview();
        dialog.reject();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(Run(kCmdPrint));
    ASSERT_EQ(PdfPageCount(file), 1) << "the program alone";
    const QString text = PdfPageText(file, 1);
    EXPECT_TRUE(text.contains(LoadResString(41273))) << text.toStdString();
    EXPECT_TRUE(text.contains(project->GetProjectName())) << text.toStdString();

    ASSERT_TRUE(Run(kCmdPrintPreview));
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(flagWhileShown);
    EXPECT_FALSE(Frame().IsPrintPreview());
}

}  // namespace
