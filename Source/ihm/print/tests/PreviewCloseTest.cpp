// The main window's close box while a printout's preview shows: the close
// the window system sends reaches the frame, which closes the preview only.
#include "print/ProjectPrinting.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "FrameTestSupport.h"
#include "PrintTestApp.h"

// The window system's close of a window, as a click on its close box makes
// it (the toolkit's platform interface, whose header is not installed).
class QWindowSystemInterface {
public:
    class SynchronousDelivery;
    template <typename Delivery>
    static bool handleCloseEvent(QWindow* window);
};

namespace {

void PressCloseBox(QWidget& window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window.windowHandle());
}

QPrintPreviewDialog* ShownPreview()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(window); preview && preview->isVisible())
            return preview;
    return nullptr;
}

struct OnePage : k52::ui::IPrintable {
    bool OnPreparePrinting(k52::ui::PrintJob& job) override
    {
        job.maxPage = 1;
        return true;
    }
    void OnCancelPrinting(k52::ui::PrintJob&) override {}
    void OnBeginPrinting(QPainter&, k52::ui::PrintJob&) override {}
    void OnPrepareDC(QPainter&, k52::ui::PrintJob&) override {}
    void OnPrint(QPainter& painter, k52::ui::PrintJob&) override { painter.drawText(QPointF(100, 100), QStringLiteral("page")); }
    void OnEndPrinting(QPainter&, k52::ui::PrintJob&) override {}
};

struct PreviewCloseTest : FrameFixture {
    PreviewCloseTest() { PrintTestApp(); }
};

TEST_F(PreviewCloseTest, TheMainWindowsCloseBoxClosesOnlyThePreview)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("preview.pdf")));

    bool shown = false, stillShown = false;
    // Once the preview is up: the close box of the main window.
    QTimer::singleShot(0, frame.get(), [&] {
        QPrintPreviewDialog* preview = ShownPreview();
        shown = preview != nullptr;
        if (!preview)
            return;
        PressCloseBox(*frame);
        QCoreApplication::processEvents();
        stillShown = ShownPreview() != nullptr;
        // Ends a preview that the close left open, so that the test ends.
        if (stillShown)
            preview->reject();
    });
    OnePage printout;
    PreviewInFrame(printout, printer, frame.get());

    ASSERT_TRUE(shown);
    EXPECT_FALSE(stillShown) << "the close box did not reach the frame";
    EXPECT_FALSE(frame->IsPrintPreview());
    // The frame stays open, in reach of the user, and nothing else ran.
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(exitCode, -1);
    EXPECT_TRUE(services.calls.empty());

    // Without a preview the close box closes the frame as before.
    PressCloseBox(*frame);
    EXPECT_FALSE(frame->isVisible());
}

}  // namespace
