// The block pages on a project of the workshop's window: a time switch's
// cam and a data-logging block's range and labels, edited in their
// dialogs, come back when the project is saved and opened again; a copied
// time switch keeps its cams; a display block's comment and text typed in
// its dialog are kept the same way, and Cancel changes nothing saved.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include "CatalogueWorkshop.h"

#include "app/BlockLibraryRegistration.h"
#include "app/QtFctHost.h"
#include "base/BaseAbonne.h"
#include "base/FctLabelTable.h"
#include "base/ProgCarteFille.h"
#include "controls/IhmCtrlCharGrid.h"
#include "controls/IhmCtrlEditDisplay.h"
#include "dev/DevVexa.h"
#include "display/DisplayTexts.h"
#include "fct/FctBase.h"
#include "doc/DocFctGraph.h"
#include "fct/FctGestFonction.h"
#include "fct/FctPages.h"
#include "fct/FctServices.h"
#include "param/IhmDlgParam.h"
#include "param/IhmParamCommun.h"
#include "param/IhmParamFbdDisplay32.h"
#include "param/IhmPageFactory.h"
#include "param/IhmParamFbdDatalogging.h"
#include "param/IhmParamFbdEvent.h"
#include "param/IhmParamFbdTimeSwitch.h"
#include "views/IhmEditView.h"

namespace block_pages_end_to_end_test {

constexpr std::uint16_t kPagesTimeSwitchType = 29;
constexpr std::uint16_t kDataloggingType = 144;
constexpr std::uint16_t kDisplayType = 7;
constexpr std::uint16_t kEventType = 105;

struct BlockPagesWorkshop : CatalogueWorkshop {
    static CFctBase* Place(CIhmFrameProjetDoc& project, std::uint16_t type) { return PlaceBlock(project, type); }
    // Runs the block's dialog; `drive` works on its first own page.
    template <class Page>
    void Edit(CFctBase& block, const std::function<void(Page&)>& drive)
    {
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
            host.Sheet().SetActivePage(1);
            if (auto* page = dynamic_cast<Page*>(host.Sheet().GetPage(1)))
                drive(*page);
            else
                ADD_FAILURE() << "no page";
            host.OnCommand(k52::ui::kIdOk);
            return dialog.result();
        });
        block.ShowParamDialog(0);
    }
    // The display block's text as its parameters hold it.
    static QString DisplayText(CFctBase& block)
    {
        auto params = std::make_unique<ParamBlock>();
        block.GetCurrentParamValues(params.get());
        return display::DisplayLineToText(*params);
    }
    static std::vector<int> Cells(const CFctBase& block)
    {
        std::vector<int> cells;
        for (int i = 1; i < block.GetInstanceParamCount(); ++i)
            cells.push_back(block.GetParamValue(i));
        return cells;
    }
    // The project at `path` opened by the Open command; null when it is not
    // the one document then.
    CIhmFrameProjetDoc* Open(const QString& path)
    {
        k52::ui::SetFileChooser([path](k52::ui::FileChoice& choice) {
            choice.fileName = path;
            return true;
        });
        const bool ran = Run(CAppFileCommands::kCmdFileOpen);
        k52::ui::SetFileChooser(nullptr);
        return ran ? Only() : nullptr;
    }
    static CFctBase* FindType(CIhmFrameProjetDoc& project, std::uint16_t type)
    {
        return static_cast<CFctGestFonction*>(project.GetBlockList())->FindByType(type);
    }

    // A new project whose blocks open the program's own dialogs and pages.
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        project = NewProject();
        ASSERT_TRUE(project);
        SetFctHost(&fctHost);
    }
    void TearDown() override { SetFctHost(nullptr); }

    // The block classes and the model library, as the program registers them.
    CBlockLibraryRegistration registration;
    CQtFctHost fctHost{MakeBlockParamDialog};
    CFctPageFactoryScope pages{&GetBlockPageFactory()};
    CIhmFrameProjetDoc* project = nullptr;
};

}  // namespace block_pages_end_to_end_test
using namespace block_pages_end_to_end_test;

// A data-logging block whose range is still "?" has incorrect parameters:
// the compile lists it instead of writing it to the controller.
TEST_F(BlockPagesWorkshop, ANetworkBlockWithoutItsRangeHasIncorrectParameters)
{
    CFctBase* logging = Place(*project, kDataloggingType);
    ASSERT_NE(logging, nullptr);
    ASSERT_FALSE(logging->IsConfigured());
    EXPECT_FALSE(CDocFctBlock(*logging).CheckParams());
    logging->SetParamValue(0, 1);
    ASSERT_TRUE(logging->IsConfigured());
    EXPECT_TRUE(CDocFctBlock(*logging).CheckParams());
}

TEST_F(BlockPagesWorkshop, CamsLabelsAndChannelsSurviveSavingAndOpening)
{
    CFctBase* timeSwitch = Place(*project, kPagesTimeSwitchType);
    ASSERT_NE(timeSwitch->GetInstance(), nullptr);
    Edit<CIhmParamFbdTimeSwJour>(*timeSwitch, [](CIhmParamFbdTimeSwJour& page) {
        page.Item<QPushButton>(CIhmParamFbdTimeSwJour::kNewButton)->click();
        page.Item<QLineEdit>(CIhmParamFbdTimeSwJour::kHour)->setText(QStringLiteral("7"));
        page.Item<QCheckBox>(CIhmParamFbdTimeSwJour::kDays[6])->click();
    });
    const std::vector<int> cams = Cells(*timeSwitch);
    EXPECT_EQ(cams, (std::vector<int>{0, 1, 0x80 + 0x40, 0x1F, 0x3F, 7, 0})) << "one weekly cam, Sunday off";

    CFctBase* logging = Place(*project, kDataloggingType);
    ASSERT_NE(logging->GetInstance(), nullptr);
    CFctBase* source = Place(*project, 33);
    ASSERT_GT(source->GetOutputCount(), 0);
    logging->SetInputSourceOutput(source->GetOutputRecord(0), 1);
    Edit<CIhmParamFbdDatalogging>(*logging, [](CIhmParamFbdDatalogging& page) {
        auto* ranges = page.Item<QComboBox>(CIhmParamFbdDatalogging::kRangeList);
        while (ranges->currentText() != QStringLiteral("9-16") && ranges->currentIndex() + 1 < ranges->count())
            QTest::keyClick(ranges, Qt::Key_Down);
        for (int line = 0; line < 2; ++line) {
            auto* label = page.Item<QLineEdit>(CIhmParamFbdDatalogging::kLabelEdit + line);
            label->setText(QStringLiteral("Mesure %1").arg(line + 1));
            emit label->editingFinished();
        }
    });
    EXPECT_EQ(logging->GetParamValue(0), 9);
    ASSERT_TRUE(logging->IsInputConnected(1)) << "its first value is logged";

    CFctBase* copy = Place(*project, kPagesTimeSwitchType);
    copy->CopyFrom(*timeSwitch);
    EXPECT_EQ(Cells(*copy), cams);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Pages.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened);
    CFctBase* back = FindType(*reopened, kPagesTimeSwitchType);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Cells(*back), cams);
    std::vector<LABEL_RECORD> records(static_cast<std::size_t>(GetLabelSectionSize(kLabelDatalog)));
    reopened->GetLabelTable()->GetSection(kLabelDatalog, 0, records.data(), false);
    const std::vector<LabelText> labels = LabelRecordsToTexts(records.data(), records.size());
    EXPECT_EQ(labels[8].label, QStringLiteral("Mesure 1"));
    EXPECT_EQ(labels[9].label, QStringLiteral("Mesure 2"));
    const CProgCarteFille* carte = reopened->GetCarteFille();
    ASSERT_NE(carte, nullptr);
    EXPECT_EQ(carte->Settings().Datalog.Channels9to16, 0x01) << "channel 9 only: line 2 is not connected";
}

// An event's label typed longer than 24 characters is cut to 24 with a
// message, and all 24 come back when the dialog opens again, after the
// project is saved and opened, and in the label table the controller gets.
TEST_F(BlockPagesWorkshop, AnEventLabelCutTo24CharactersKeepsAll24)
{
    const auto* controller =
        dynamic_cast<const CDevVexa*>(catalogue.FindDevice(QString::fromLatin1(kEthernetController), 0));
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(project->ApplyController(*controller, false));
    CFctBase* event = Place(*project, kEventType);
    ASSERT_NE(event, nullptr);
    const QString typed = QStringLiteral("LabelABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    ASSERT_EQ(typed.size(), 35);
    const QString kept = QStringLiteral("LabelABCDEFGHIJKLMNOPQRS");

    // The block's dialog on the screen, its event page open; `drive` works
    // on the page, then OK is clicked.
    const auto onScreen = [](CFctBase& block, const std::function<void(CIhmParamFbdEvent&)>& drive) {
        bool ran = false;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& param = dynamic_cast<CIhmDlgParam&>(dialog);
            dialog.show();
            if (!QTest::qWaitForWindowActive(&dialog)) {
                ADD_FAILURE() << "the dialog is not active";
                return static_cast<int>(k52::ui::kIdCancel);
            }
            QTabBar* tabs = param.Sheet().Tabs();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            if (auto* page = dynamic_cast<CIhmParamFbdEvent*>(param.Sheet().GetActivePage())) {
                ran = true;
                drive(*page);
            }
            QWidget* ok = param.GetDlgItem(k52::ui::kIdOk);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            return dialog.result();
        });
        block.ShowParamDialog(0);
        EXPECT_TRUE(ran) << "the event page";
    };
    const auto labelShown = [&](CFctBase& block) {
        QString shown;
        onScreen(block, [&](CIhmParamFbdEvent& page) {
            EXPECT_EQ(page.Item<QComboBox>(CIhmParamFbdEvent::kEventList)->currentText(), QStringLiteral("3"));
            shown = page.Item<QLineEdit>(CIhmParamFbdEvent::kEventLabel)->text();
        });
        return shown;
    };

    onScreen(*event, [&](CIhmParamFbdEvent& page) {
        auto* list = page.Item<QComboBox>(CIhmParamFbdEvent::kEventList);
        while (list->currentText() != QStringLiteral("3") && list->currentIndex() + 1 < list->count())
            QTest::keyClick(list, Qt::Key_Down);
        auto* label = page.Item<QLineEdit>(CIhmParamFbdEvent::kEventLabel);
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(label, typed);
        const std::size_t boxes = host.shown().size();
        QTest::keyClick(label, Qt::Key_Tab);
        ASSERT_EQ(host.shown().size(), boxes + 1);
        EXPECT_TRUE(host.shown().back().text.contains(QStringLiteral("24"))) << host.shown().back().text.toStdString();
        EXPECT_EQ(label->text(), kept);
    });
    EXPECT_EQ(event->GetParamValue(0), 3);
    EXPECT_EQ(labelShown(*event), kept) << "after OK";

    // The controller's label zone holds the label whole.
    std::vector<LABEL_RECORD> records(kLabelEventEntries * kLabelRecordsPerEvent);
    project->GetLabelTable()->GetEventSection(kLabelEvent, 0, records.data(), false);
    const LABEL_RECORD& name = records[2 * kLabelRecordsPerEvent];
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(name.Label), sizeof name.Label), kept.toLatin1());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Event.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Documents().empty());
    CIhmFrameProjetDoc* reopened = Open(path);
    ASSERT_TRUE(reopened);
    CFctBase* back = FindType(*reopened, kEventType);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(labelShown(*back), kept) << "after saving and opening";
}

TEST_F(BlockPagesWorkshop, ADisplayBlocksCommentAndTextSurviveSavingAndCancelChangesNothing)
{
    CFctBase* display = Place(*project, kDisplayType);
    ASSERT_NE(display->GetInstance(), nullptr);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Display.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_FALSE(static_cast<k52::ui::Document*>(project)->IsModified());

    // Types `comment` on the common page and `text` from the screen's first
    // cell, then presses `button`.
    const auto edit = [&](CFctBase& block, const QString& comment, const QString& text, int button) {
        bool ran = false;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
            host.Sheet().SetActivePage(1);
            auto* page = dynamic_cast<CIhmParamFbdDisplay32*>(host.Sheet().GetPage(1));
            CIhmCtrlEditDisplay* screen = page ? page->GetEditor() : nullptr;
            if (screen) {
                ran = true;
                screen->SetSelection(0, 0, 0, 0);
                screen->setFocus();
                QTest::keyClicks(screen, text);
                host.Sheet().SetActivePage(0);
                auto* comments = host.Commun().Item<QPlainTextEdit>(CIhmParamCommun::kComment);
                comments->setFocus();
                comments->selectAll();
                QTest::keyClicks(comments, comment);
            }
            host.OnCommand(screen ? button : k52::ui::kIdCancel);
            return dialog.result();
        });
        block.ShowParamDialog(0);
        EXPECT_TRUE(ran) << "the display page and its screen";
    };

    edit(*display, QStringLiteral("Niveau cuve"), QStringLiteral("CUVE"), k52::ui::kIdOk);
    EXPECT_EQ(display->GetCommentString(), QStringLiteral("Niveau cuve"));
    EXPECT_EQ(DisplayText(*display), QStringLiteral("CUVE"));
    EXPECT_TRUE(static_cast<k52::ui::Document*>(project)->IsModified());

    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileSave));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();

    // Cancel after typing: the block and the document stay as saved, so
    // closing asks nothing and the saved file is byte for byte the same.
    edit(*display, QStringLiteral("autre"), QStringLiteral("XYZ"), k52::ui::kIdCancel);
    EXPECT_EQ(display->GetCommentString(), QStringLiteral("Niveau cuve"));
    EXPECT_EQ(DisplayText(*display), QStringLiteral("CUVE"));
    EXPECT_FALSE(static_cast<k52::ui::Document*>(project)->IsModified());
    const std::size_t boxes = host.shown().size();
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(host.shown().size(), boxes) << "nothing to save";
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes);
    saved.close();

    CIhmFrameProjetDoc* reopened = Open(path);
    ASSERT_TRUE(reopened);
    CFctBase* back = FindType(*reopened, kDisplayType);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCommentString(), QStringLiteral("Niveau cuve"));
    EXPECT_EQ(DisplayText(*back), QStringLiteral("CUVE"));
}

// An input given a picture of its own on the common page of its dialog:
// the "..." button chooses the image file, OK gives the block the picture
// (index 255) and its 43 x 43 rendering, and the project carries the
// image's bytes, so that it opens with the picture after the file is gone.
TEST_F(BlockPagesWorkshop, AnInputGivenItsOwnPictureKeepsItInTheProject)
{
    constexpr std::uint16_t kInputType = 35;
    constexpr int kOwnPicture = 255;
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("pompe.bmp"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    ASSERT_TRUE(image.save(picture, "BMP"));

    // On the sheet: the picture index is the block graphic's.
    CFctBase* input = Place(*project, kInputType);
    ASSERT_GT(input->GetPictureCount(), 1) << "a block that offers a picture choice";
    CIhmEditView* view = FindMainEditView(*project);
    ASSERT_NE(view, nullptr);
    CBaseObjet* graphic = view->CreateBlockGraphic(input, 200, 100);
    ASSERT_NE(graphic, nullptr);
    input->LayoutConnexions(static_cast<CBaseAbonne*>(graphic));
    view->AddGraphic(graphic);
    bool previewed = false;
    k52::ui::SetFileChooser([&picture](k52::ui::FileChoice& choice) {
        choice.fileName = picture;
        return true;
    });
    {
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
            host.Sheet().SetActivePage(0);
            CIhmParamCommun& common = host.Commun();
            common.Item<QPushButton>(CIhmParamCommun::kChooseCustom)->click();
            previewed = !common.Item<QLabel>(CIhmParamCommun::kCustomPreview)->pixmap().isNull();
            host.OnCommand(k52::ui::kIdOk);
            return dialog.result();
        });
        input->ShowParamDialog(0);
    }
    k52::ui::SetFileChooser(nullptr);
    EXPECT_TRUE(previewed) << "the chosen picture shows in the page";
    EXPECT_EQ(input->GetPictureIndex(), kOwnPicture);
    ASSERT_NE(input->GetPictureEntry(), nullptr);
    EXPECT_EQ(input->GetPictureEntry()->GetPictureName(), picture);
    EXPECT_EQ(input->GetCustomPicture().Width(), 43);
    EXPECT_EQ(input->GetCustomPicture().Height(), 43);

    const QString path = folder.filePath(QStringLiteral("Picture.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(QFile::remove(picture));
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Documents().empty());
    CIhmFrameProjetDoc* reopened = Open(path);
    ASSERT_TRUE(reopened);
    CFctBase* back = FindType(*reopened, kInputType);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPictureIndex(), kOwnPicture);
    ASSERT_NE(back->GetPictureEntry(), nullptr);
    EXPECT_EQ(back->GetPictureEntry()->GetPictureName(), picture);
    EXPECT_FALSE(back->GetCustomPicture().IsNull()) << "drawn from the bytes the project carries";
}

// A block's dialog keeps one size whichever of its pages is open: every page
// is made before the dialog shows, so the page area is that of the largest
// page (an input's common page, with its picture list, is taller than the
// input's own page, which opens first), no page is cut, and the tab titles
// stay where the pointer found them. Each block's tabs are clicked in turn,
// their places read before and after each click.
TEST_F(BlockPagesWorkshop, EveryBlockSheetKeepsOneSizeAndItsTabTitlesStayInPlace)
{
    struct Case {
        std::uint16_t type;
        const char* name;
        // A controller with a communication extension, whose blocks that
        // send messages add the message page; null for the new program's.
        const char* controller = nullptr;
    };
    const Case cases[] = {
        {3, "boolean"},   {5, "counter"},       {6, "timer"},          {7, "display"},     {29, "time switch"},
        {98, "text"},     {125, "large display"}, {144, "data logging"}, {100, "network"}, {135, "Modbus client"},
        {35, "input"},    {33, "analog input"}, {1, "alternate"},    {82, "cam"},             {90, "totaliser"},
        {4, "compare"},   {9, "gain"},          {97, "min max"},     {83, "archive"},         {24, "timer bh"},
        {8, "timer li"},
        {kDataloggingType, "data logging on Ethernet", kEthernetController},
        {kDataloggingType, "data logging on GPRS", kGprsController},
        {kEventType, "event on Ethernet", kEthernetController},
    };
    const QString plain = project->GetController()->GetReference();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* controller = dynamic_cast<const CDevVexa*>(
            catalogue.FindDevice(c.controller ? QString::fromLatin1(c.controller) : plain, 0));
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(project->ApplyController(*controller, false));
        CFctBase* block = Place(*project, c.type);
        ASSERT_NE(block, nullptr);
        int pages = 0;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
            dialog.show();
            QCoreApplication::processEvents();
            QTabBar* tabs = host.Sheet().Tabs();
            pages = tabs->count();
            const auto places = [&] {
                std::vector<QRect> rects;
                for (int i = 0; i < tabs->count(); ++i)
                    rects.emplace_back(tabs->mapTo(&dialog, tabs->tabRect(i).topLeft()), tabs->tabRect(i).size());
                return rects;
            };
            const std::vector<QRect> before = places();
            const QSize sheet = host.Sheet().size();
            for (int i = 0; i < pages; ++i) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                QCoreApplication::processEvents();
                EXPECT_EQ(host.Sheet().GetActiveIndex(), i);
                EXPECT_EQ(places(), before) << "after opening page " << i;
                EXPECT_EQ(host.Sheet().size(), sheet) << "after opening page " << i;
                // The page area holds the page whole: nothing of it is cut.
                const QWidget* page = host.Sheet().GetPage(i);
                EXPECT_GE(page->width(), page->minimumSizeHint().width()) << "page " << i;
                EXPECT_GE(page->height(), page->minimumSizeHint().height()) << "page " << i;
            }
            // Every field within reach on a 1024 x 768 screen, whatever a
            // display shows (its numeric items add their extreme values).
            const auto fits = [&](const char* what) {
                QCoreApplication::processEvents();
                EXPECT_LE(dialog.height(), 768 - 40) << what << ": " << dialog.width() << "x" << dialog.height();
                EXPECT_LE(dialog.width(), 1024) << what << ": " << dialog.width() << "x" << dialog.height();
            };
            fits("as opened");
            // The message's subject and body show every row whole, a
            // character to a cell: the grids have no scroll bars.
            if (c.controller) {
                host.Sheet().SetActivePage(2);
                QCoreApplication::processEvents();
                for (auto* grid : host.Sheet().GetPage(2)->findChildren<CIhmCtrlCharGrid*>()) {
                    EXPECT_GE(grid->viewport()->height(), grid->verticalHeader()->length()) << grid->GetRows();
                    EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(QLatin1Char('W')))
                        << grid->GetRows();
                }
            }
            if (c.type == kDisplayType || c.type == 125) {
                host.Sheet().SetActivePage(1);
                for (auto* kind : host.Sheet().GetPage(1)->findChildren<QRadioButton*>())
                    if (kind->isVisible()) {
                        kind->click();
                        fits(kind->text().toUtf8().constData());
                    }
            }
            host.OnCommand(k52::ui::kIdCancel);
            return dialog.result();
        });
        block->ShowParamDialog(0);
        EXPECT_GE(pages, 2) << "the common page and the block's own";
        if (c.controller) {
            EXPECT_EQ(pages, 3) << "and the message page";
        }
    }
}
