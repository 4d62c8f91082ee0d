// The macro library for tests: library and program folders in a temporary
// folder, a language index, a library host that records and scripts the
// shell, a block graphic that the object loader makes, and a drag writer
// of the diagram editor's drag-block layout.
#pragma once

#include "FctMacroTestSupport.h"
#include "base/BaseAbonne.h"
#include "FakeAppState.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "dev/DevBarreFonctions.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctLibraryHost.h"
#include "fct/FctMacroList.h"
#include "fct/FctPictures.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"
#include "platform/gfx/QtPicture.h"
#include "shell/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <vector>

// Shell openings and file questions are recorded and answered from the fields below, while
// pictures are really loaded and saved, so a test can look at the files on disk.
class FakeLibraryHost : public IFctLibraryHost {
public:
    bool ShellOpen(const QString& path) override
    {
        // The path is recorded before the result is given, so an opening scripted to fail is
        // listed too.
        opened.push_back(path);
        return openSucceeds;
    }
    QString ChooseOpenFile(const QString& title, const QString& filter, const QString& pattern,
                           const QString& extension, const QString& start) override
    {
        // One list per question, in parameter order: title at index 0, filter 1, pattern 2,
        // extension 3, start 4.
        asked.push_back({title, filter, pattern, extension, start});
        return chosen;
    }
    k52::platform::PictureHandle MakePictoByName(const QString& path) override
    {
        return k52::platform::LoadPictureFile(path);
    }
    void SaveBitmapToFile(const k52::platform::PictureHandle& bitmap, const QString& path) override
    {
        // A scripted failure of 0 or more is thrown as the exception's code before anything is
        // written; the default -1 lets the real save run.
        if (saveFailure >= 0)
            throw CFctBitmapException(saveFailure);
        if (!k52::platform::SavePictureAsBmp(bitmap, path))
            throw CFctBitmapException(CFctBitmapException::kCannotWrite);
    }

    std::vector<QString> opened;
    bool openSucceeds = true;
    std::vector<QStringList> asked;
    QString chosen;
    int saveFailure = -1;
};

// The block graphic of the diagram editor as far as the loader and the
// wizards need it: its record names its block.
class TestBlockGraphic : public CBaseAbonne, public IFctBlockGraphic {
public:
    TestBlockGraphic() { SetKind(kKindGfxFonction); }
    // Subscribing to the block is what lets CollectAbonnes find this graphic when TestDragSource
    // writes the block.
    explicit TestBlockGraphic(CFctBase* block) : block(block)
    {
        SetKind(kKindGfxFonction);
        SubscribeAbonne(block, this);
    }
    int Notify(CBaseObjet* publisher, int event, const void* payload, std::uint32_t size) override
    {
        return CBaseAbonne::Notify(publisher, event, payload, size);
    }
    bool Serialize(CBaseBuffer& stream) override
    {
        CBaseObjet::Serialize(stream);
        // One dword follows the base part in both directions, with 0 standing for no block.
        // Reading keeps only the id; the pointer is set in PostLoad.
        if (stream.IsStoring())
            stream.WriteDword(block ? block->GetId() : 0);
        else
            stream.ReadDword(storedBlock);
        return true;
    }
    void PostLoad(CBaseBuffer&) override
    {
        // An id that leads to no object, or to one that is not a CFctBase, leaves block null, and
        // then no subscription is made.
        block = dynamic_cast<CFctBase*>(FindLoadedObject(storedBlock));
        if (block)
            SubscribeAbonne(block, this);
    }
    CFctBase* GetGraphicBlock() const override { return block; }

    CFctBase* block = nullptr;
    // Carries the id from Serialize to PostLoad; it stays 0 in a graphic built directly on a
    // block.
    std::uint32_t storedBlock = 0;
};

// Writes the drag block of a block, or of every block of a list: the
// header, a selection of their graphics, then each block and its graphic.
class TestDragSource : public IFctDragSource {
public:
    bool WriteDragData(CBaseBuffer& stream, CBaseObjet* object, std::uint32_t totalSize,
                       std::uint8_t purpose) override
    {
        // Leaves before the first write, so the stream is untouched when the source is told to
        // write nothing.
        if (writesNothing)
            return false;
        std::vector<CFctBase*> blocks;
        // A single block and a list are brought to the same vector. The casts are not checked
        // afterwards, so the object must be a CFctBase or a list holding only those.
        if (auto* list = dynamic_cast<CBaseGestObjet*>(object)) {
            for (CBaseObjet* element : list->Elements())
                blocks.push_back(dynamic_cast<CFctBase*>(element));
        } else {
            blocks.push_back(dynamic_cast<CFctBase*>(object));
        }
        // The size is written as the caller gives it, not worked out here. It takes a dword
        // whatever its value, so a counting pass with 0 gives the same length as the real one.
        stream.WriteDword(totalSize);
        stream.WriteDword(0);
        stream.WriteDword(0);
        stream.WriteShortHeader();
        stream.WriteDword(0);
        stream.WriteDword(0x10000008);
        stream.WriteByte(purpose);
        CBaseGestObjet selection;
        // All graphics are gathered first because the selection precedes the first block in the
        // stream. A block is written once per graphic: if A has g1 and g2 and B has none, the
        // selection holds g1 and g2, then come A, g1, A, g2, and B is left out.
        std::vector<std::pair<CFctBase*, CBaseObjet*>> pairs;
        for (CFctBase* block : blocks) {
            CBaseGestObjet graphics;
            CollectAbonnes(block, graphics, 1, kKindGfxFonction);
            for (CBaseObjet* graphic : graphics.Elements()) {
                selection.Add(graphic);
                pairs.emplace_back(block, graphic);
            }
            // Only the temporary list is emptied; the graphics themselves are still needed through
            // selection and pairs.
            graphics.RemoveAll();
        }
        selection.Serialize(stream);
        for (auto [block, graphic] : pairs) {
            block->Serialize(stream);
            graphic->Serialize(stream);
        }
        selection.RemoveAll();
        return true;
    }
    bool writesNothing = false;
};

// The texts of the macro library, then those of the block tests.
class WizardTexts : public FakeUserInteraction {
public:
    // Numbers without a case here fall through to the base class. Texts with %s are returned with
    // the placeholder unfilled.
    QString LoadResString(std::uint32_t number) override
    {
        switch (number) {
        case 36611:
            return QStringLiteral("Une macro est déjà présente sous cet identifiant dans l'ostrane");
        case 36612:
            return QStringLiteral("Macro non sauvegardée: binaire de taille nulle");
        case 36613:
            return QStringLiteral("Macro non sauvegardée: ne peut pas créer le répertoire");
        case 36615:
            return QStringLiteral("Les fonctions métiers suivantes ne sont pas catégorisées.\n");
        case 37095:
            return QStringLiteral("Erreur lors de l'accès au fichier : %s");
        case 37185:
            return QStringLiteral("Le fichier %s est corrompu.");
        case 37556:
            return QStringLiteral("Le fichier %s n'existe pas.");
        case 37687:
            return QStringLiteral("Erreur à l'initialisation du wizard");
        case 37688:
            return QStringLiteral("Le nombre maximum de wizard a été atteint");
        case 42165:
            return QStringLiteral("Macro_New.bmp");
        case 41378:
            return QStringLiteral("Temporisateurs");
        case 41782:
            return QStringLiteral("Fichier Adobe pdf (.pdf)");
        case 41783:
            return QStringLiteral("Associer un fichier");
        default:
            return FakeUserInteraction::LoadResString(number);
        }
    }
};

// The resource pictures: a plain 43 x 43 picture for each name and number
// asked, in the colour given.
class PlainResources : public IFctResources {
public:
    // The name is recorded but no file is read, so a name that exists nowhere still gives a
    // picture.
    k52::platform::PictureHandle LoadPictureFile(const QString& name) override
    {
        files.push_back(name);
        return Plain();
    }
    k52::platform::PictureHandle LoadBitmapResource(std::uint32_t) override { return Plain(); }
    k52::platform::PictureHandle Plain() const
    {
        // A new image is made on each call, so a change of colour shows in the next picture made
        // and not in earlier ones.
        QImage image(43, 43, QImage::Format_RGB32);
        image.fill(colour);
        return k52::platform::MakeQtPicture(image);
    }
    QColor colour = Qt::darkBlue;
    // Names in the order they were asked for, repeats included; resource numbers are not recorded.
    std::vector<QString> files;
};

// SetUp points program-wide hooks at members of this fixture and sends the user data and program
// folders into the scratch folder. A derived fixture that overrides SetUp or TearDown must call
// these versions.
class FctWizardTest : public FctMacroTest {
protected:
    void SetUp() override
    {
        FctMacroTest::SetUp();
        ASSERT_TRUE(scratch.isValid());
        // filePath gives no closing slash, so one is added. Both overrides are in place before the
        // library root is asked for and created.
        SetUserDataFolderOverride(scratch.filePath(QStringLiteral("data")) + u'/');
        SetExeDirectoryOverride(scratch.filePath(QStringLiteral("bin")) + u'/');
        QDir().mkpath(scratch.filePath(QStringLiteral("bin")));
        QDir().mkpath(GetWizardLibraryRoot());
        SetBaseAppState(&appState);
        SetBaseUserInteraction(&messages);
        SetFctLibraryHost(&library);
        SetFctResources(&resources);
        // The cache outlives a single test, so pictures made from an earlier test's resources are
        // dropped here.
        CFctPictureCache::Instance().Clear();
        CFctGestFonction::RegisterLoaderCreators();
        // With this creator the loader turns each block graphic record into a TestBlockGraphic,
        // which then finds its block in PostLoad.
        RegisterObjectCreator(kKindGfxFonction, [](const BaseCreateArgs&) { return new TestBlockGraphic; });
    }
    void TearDown() override
    {
        // The graphics are destroyed here, not with the fixture's members, so that they are gone
        // before the palette, the wizards and the base fixture are cleaned up.
        for (auto& graphic : graphics)
            graphic.reset();
        CFctGestModele::Instance().Clear();
        DeleteAllWizards();
        // Emptied only after DeleteAllWizards, which first hands the loaded wizards over to the
        // palette that deletes them.
        CFctMacroList::Instance().RemoveAll();
        ClearObjectCreators();
        SetFctLibraryHost(nullptr);
        SetFctResources(nullptr);
        CFctPictureCache::Instance().Clear();
        SetBaseAppState(nullptr);
        SetUserDataFolderOverride({});
        SetExeDirectoryOverride({});
        FctMacroTest::TearDown();
    }

    QString Root() const { return GetWizardLibraryRoot(); }

    // The catalogue does not own its wizards, the palette deletes them: the
    // wizards a case loaded and never gave the palette are handed over first.
    static void DeleteAllWizards()
    {
        CFctGestModele::Instance().SyncWizards();
        CFctGestModele::Instance().ClearWizardList();
    }

    // The function bar with only its macro tab (id 9), the palette as its
    // wizard catalogue: where exported macros are listed.
    static CDevBarreFonctionsOnglet* UseMacroTabOnly()
    {
        CDevBarreFonctions& bar = GetDevBarreFonctions();
        bar.DeleteAllOnglets();
        auto tab = std::make_unique<CDevBarreFonctionsOnglet>();
        tab->id = 9;
        tab->type = CDevBarreFonctionsOnglet::kMacros;
        SetDevWizardCatalogue(&CFctGestModele::Instance());
        // The bar takes over the tab; the returned pointer is only borrowed and ends with the
        // bar's tabs, for instance at the next DeleteAllOnglets.
        return bar.AddOnglet(std::move(tab));
    }

    // Makes missing parent folders and replaces an existing file. The bytes go out unchanged,
    // without line end conversion. A failed assertion leaves only this helper, and the calling
    // test goes on.
    static void WriteText(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Unlike WriteText this makes no folder, so the target folder must exist. The format is named
    // explicitly and does not depend on the file's extension.
    static void WriteIcon(const QString& path)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path, "BMP"));
    }

    // A graphic for the block, kept by the fixture.
    TestBlockGraphic* GraphicOf(CFctBase* block)
    {
        // Each graphic has its own allocation, so the returned pointer stays valid when the vector
        // grows.
        graphics.push_back(std::make_unique<TestBlockGraphic>(block));
        return graphics.back().get();
    }

    // The bytes of the drag block of a block or a list of blocks.
    QByteArray DragBytes(CBaseObjet* object)
    {
        // Two passes: the first only counts, the second writes into an array of exactly that size.
        // If the first counts 200 bytes, the second gets 200 as its total size. Blocks need a
        // graphic from GraphicOf beforehand to appear in the result.
        CBaseBufferTaille counter(kWizardBodyMedium);
        drag.WriteDragData(counter, object, 0, kDragPurposeWizard);
        QByteArray bytes(counter.GetCount(), '\0');
        CBaseBuffer writer(true, kWizardBodyMedium);
        // The writer fills the array's own memory, so bytes must not be resized between here and
        // the end of the write.
        writer.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        drag.WriteDragData(writer, object, counter.GetCount(), kDragPurposeWizard);
        return bytes;
    }

    // A complete wizard folder with the given texts and body.
    QString MakeFolder(const QString& name, const QByteArray& texts, const QByteArray& body = "x",
                       const QString& bodyName = QStringLiteral("data.dat"))
    {
        // The name is joined to the root without a separator.
        const QString folder = Root() + name;
        QDir().mkpath(folder);
        WriteIcon(folder + QStringLiteral("/icone.bmp"));
        WriteText(folder + QStringLiteral("/text_0.ini"), texts);
        // An empty body name gives a folder with icon and texts but no body file.
        if (!bodyName.isEmpty())
            WriteText(folder + u'/' + bodyName, body);
        return folder;
    }
    // Texts("Pump") gives the section COMMUN with TOOLTIP=tip, TITLE=Pump, ID=M and TYPE=FBD, one
    // per line.
    static QByteArray Texts(const QByteArray& title, const QByteArray& id = "M", const QByteArray& type = "FBD")
    {
        return "[COMMUN]\nTOOLTIP=tip\nTITLE=" + title + "\nID=" + id + "\nTYPE=" + type + "\n";
    }

    // Declared first among these members and so destroyed last; its destructor removes the folder
    // and what the test wrote there.
    QTemporaryDir scratch;
    FakeAppState appState;
    WizardTexts messages;
    FakeLibraryHost library;
    PlainResources resources;
    TestDragSource drag;
    std::vector<std::unique_ptr<TestBlockGraphic>> graphics;
};
