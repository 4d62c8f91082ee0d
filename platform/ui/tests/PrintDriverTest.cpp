// The print loop into a PDF file offscreen, and the preview's page requests.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

#include "UiTestApp.h"
#include "platform/ui/ChosenPrinter.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/PrintDriver.h"

using namespace k52::ui;

namespace {

// Records the calls; prints `pages` pages, or stops after `stopAfter` when
// the last page is left unknown.
struct RecordingPrintable : IPrintable {
    int pages = 3;
    bool knownCount = true;
    bool prepareOk = true;
    QStringList calls;
    bool OnPreparePrinting(PrintJob& job) override
    {
        calls << QStringLiteral("prepare");
        // With knownCount false, maxPage stays as the job came, so the end of the run depends on
        // OnPrepareDC clearing continuePrinting.
        if (knownCount)
            job.maxPage = pages;
        return prepareOk;
    }
    void OnCancelPrinting(PrintJob&) override { calls << QStringLiteral("cancel"); }
    void OnBeginPrinting(QPainter&, PrintJob& job) override
    {
        calls << QStringLiteral("begin%1").arg(job.preview ? QStringLiteral(" preview") : QString());
    }
    void OnPrepareDC(QPainter&, PrintJob& job) override
    {
        calls << QStringLiteral("dc %1").arg(job.currentPage);
        // The call is logged before this check, so with three pages and an unknown count page 4
        // still logs "dc 4", then stops the loop without a "print 4".
        if (job.currentPage > pages)
            job.continuePrinting = false;
    }
    void OnPrint(QPainter& painter, PrintJob& job) override
    {
        calls << QStringLiteral("print %1").arg(job.currentPage);
        painter.drawText(100, 100, QStringLiteral("page %1").arg(job.currentPage));
    }
    void OnEndPrinting(QPainter&, PrintJob&) override { calls << QStringLiteral("end"); }
};

// Counts the page objects in the raw PDF text, or gives -1 when the file can't be opened, so a
// missing file differs from one without pages. The [^s] keeps out "/Type /Pages", the node of the
// page tree, which would otherwise add to the count.
int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 maps each byte to one character, so the binary streams in the file can't upset the
    // decoding.
    const QString text = QString::fromLatin1(file.readAll());
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// The application comes before the printer.
struct WithApp {
    WithApp() { UiTestApp(); }
};

// WithApp is a base and not a member because bases are constructed before members: the application
// exists by the time the QPrinter member is made.
class PrintDriverTest : public ::testing::Test, WithApp {
protected:
    PrintDriverTest()
    {
        // The chosen printer outlives a fixture, so one confirmed in an earlier test would
        // otherwise carry over into this one.
        ForgetChosenPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer{QPrinter::HighResolution};
    RecordingPrintable printable;
};

TEST_F(PrintDriverTest, ThePrintDialogThenEveryPage)
{
    int dialogs = 0;
    ModalHookScope hook([&dialogs](QDialog& dialog) {
        // The cast gives null for other kinds of dialog, so the sum counts print dialogs alone.
        dialogs += qobject_cast<QPrintDialog*>(&dialog) != nullptr;
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(RunPrintJob(printable, printer));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(printable.calls, (QStringList{"prepare", "begin", "dc 1", "print 1", "dc 2", "print 2", "dc 3",
                                            "print 3", "end"}));
    EXPECT_EQ(PdfPageCount(pdf), 3);
}

TEST_F(PrintDriverTest, AnUnknownCountEndsWhereThePrintableStops)
{
    printable.knownCount = false;
    ASSERT_TRUE(RunPrintJob(printable, printer, true));
    // The filter matches substrings: "print 1" to "print 3" pass, while "prepare" and the extra
    // "dc 4" don't.
    EXPECT_EQ(printable.calls.filter(QStringLiteral("print")).size(), 3);
    EXPECT_EQ(printable.calls.last(), QStringLiteral("end"));
    EXPECT_EQ(PdfPageCount(pdf), 3);
}

TEST_F(PrintDriverTest, CancelledByPreparingOrByTheDialog)
{
    printable.prepareOk = false;
    EXPECT_FALSE(RunPrintJob(printable, printer));
    // A refusal while preparing ends the job before the dialog, and without a cancel call; the
    // rejected dialog below does bring one.
    EXPECT_EQ(printable.calls, QStringList{"prepare"});

    printable.prepareOk = true;
    printable.calls.clear();
    ModalHookScope hook([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(RunPrintJob(printable, printer));
    EXPECT_EQ(printable.calls, (QStringList{"prepare", "cancel"}));
    // Neither run got as far as "begin", so no output file was started.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintDriverTest, ThePreviewRunsTheSameLoopWhileItShows)
{
    int previewPages = 0;
    ModalHookScope hook([&previewPages](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        if (!preview)
            return int(QDialog::Rejected);
        // Requests the pages at once, so the count read next is that of a finished run and not of
        // a dialog that has yet to paint.
        preview->updatePreview();
        previewPages = preview->pageCount();
        return int(QDialog::Rejected);
    });
    QStringList shown;
    RunPrintPreview(printable, printer,
                    [&shown](QDialog* on) { shown << (on ? QStringLiteral("on") : QStringLiteral("off")); });
    // The callback gets the dialog when the preview opens and null when it ends.
    EXPECT_EQ(shown, (QStringList{"on", "off"}));
    EXPECT_EQ(previewPages, 3);
    // Looks for one entry and not the whole list, since the preview may ask for its pages more
    // than once.
    EXPECT_TRUE(printable.calls.contains(QStringLiteral("begin preview")));
}

// A preview the printable refuses to prepare, or that prints no page,
// closes: no empty window stays.
TEST_F(PrintDriverTest, ARefusedOrEmptyPreviewCloses)
{
    struct Case {
        const char* situation;
        bool prepareOk;
        int pages;
        bool closes;
    };
    for (const Case c : {Case{"refused", false, 3, true}, Case{"no page", true, 0, true},
                         Case{"pages", true, 2, false}}) {
        SCOPED_TRACE(c.situation);
        RecordingPrintable shown;
        shown.prepareOk = c.prepareOk;
        shown.pages = c.pages;
        // The count stays unknown so that the empty case ends in OnPrepareDC: page 1 is already
        // above 0, and nothing prints.
        shown.knownCount = false;
        bool closed = false;
        ModalHookScope hook([&closed](QDialog& dialog) {
            auto* preview = dialog.findChild<QPrintPreviewWidget*>();
            if (!preview)
                return int(QDialog::Accepted);
            // Connected before the update, since the dialog may close during it. The hook itself
            // answers Accepted, so closed can only be set by the dialog's own rejection.
            QObject::connect(&dialog, &QDialog::rejected, [&closed] { closed = true; });
            preview->updatePreview();
            // Lets a close that was queued during the update take place before the hook returns.
            QCoreApplication::processEvents();
            return int(QDialog::Accepted);
        });
        RunPrintPreview(shown, printer);
        EXPECT_EQ(closed, c.closes);
    }
}

// The paper and orientation confirmed in a print dialog are where the next
// preview starts, on a printer of its own; a cancelled dialog chooses
// nothing.
TEST_F(PrintDriverTest, ThePageConfirmedInThePrintDialogIsWhereTheNextPreviewStarts)
{
    struct Case {
        int answer;
        QPageLayout::Orientation previewed;
        QPageSize::PageSizeId paper;
    };
    for (const Case c : {Case{QDialog::Rejected, QPageLayout::Portrait, QPageSize::A4},
                         Case{QDialog::Accepted, QPageLayout::Landscape, QPageSize::A5}}) {
        SCOPED_TRACE(c.answer);
        // Each case starts with no choice, so what one confirms can't reach the next.
        ForgetChosenPrinter();
        QPrinter fresh;
        // The default paper can depend on the system; a fixed A4 makes the rejected case's
        // expectation hold everywhere.
        fresh.setPageSize(QPageSize(QPageSize::A4));
        {
            ModalHookScope hook([&c](QDialog& dialog) {
                if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                    // The page is changed in both cases, so the rejected one shows that the edit
                    // is dropped and not merely absent.
                    print->printer()->setPageSize(QPageSize(QPageSize::A5));
                    print->printer()->setPageOrientation(QPageLayout::Landscape);
                }
                return c.answer;
            });
            RunPrintJob(printable, printer);
        }
        // Stays empty if no preview dialog comes up, which the ASSERT tells apart from a wrong
        // layout.
        std::optional<QPageLayout> previewed;
        ModalHookScope hook([&previewed](QDialog& dialog) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog))
                previewed = preview->printer()->pageLayout();
            return int(QDialog::Rejected);
        });
        // The preview gets fresh and not the printer used above, so A5 landscape can only arrive
        // through the remembered choice.
        RunPrintPreview(printable, fresh);
        ASSERT_TRUE(previewed);
        EXPECT_EQ(previewed->orientation(), c.previewed);
        EXPECT_EQ(previewed->pageSize().id(), c.paper);
    }
}

}  // namespace
