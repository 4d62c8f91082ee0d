// The plug-in block libraries at start-up: the three libraries of the
// program folder load through the holder's list, which then answers the
// program model's lookups; the document's check decides which stay.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <type_traits>
#include <vector>

#include "K52Entries.h"
#include "MetierBinary.h"
#include "MetierEntries.h"
#include "app/CatalogueService.h"
#include "app/DevModelLibrary.h"
#include "app/PluginBlocksService.h"
#include "dev/DevBinaire.h"
#include "dev/DevCatalogue.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dll/DllDC41.h"
#include "dll/DllGestDll.h"
#include "dll/DllGestMetier.h"
#include "dll/DllMetier.h"
#include "fct/FctDllMetier.h"
#include "fct/FctGestModele.h"
#include "fct/FctServices.h"
#include "platform/Module.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/gfx/QtPicture.h"
#include "shell/ProgramFolders.h"

#include <QImage>

namespace {

// Gives each case a scripted message host and, at its end, a process without holder or
// compatibility check. The application object is made by the first case that finds none and is
// then kept for the later ones.
class PluginBlocksServiceTest : public ::testing::Test {
protected:
    PluginBlocksServiceTest()
    {
        // QApplication keeps references to argc and argv for its whole life, which is longer than
        // this constructor's, so they are static.
        static int argc = 1;
        static char name[] = "ihm_app_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    ~PluginBlocksServiceTest() override
    {
        // This body runs before the members are destroyed, so a message raised while the holder
        // goes down still meets the scripted host.
        SetMetierCompatibility(nullptr);
        DeleteGestDll();
    }
    k52::platform::ScriptedMessageHost m_host;
    k52::platform::MessageHostScope m_scope{m_host};
};

TEST_F(PluginBlocksServiceTest, TheLibrariesOfTheProgramFolderBecomeThePluginManager)
{
    // The callback gives the language index of the workshop, as the last case of the file shows.
    CPluginBlocksService service(qEnvironmentVariable("K52_PROGRAM_DIR") + u'/', [] { return 1; });
    // The check must be installed before RemoveIncompatible, which keeps no library without one.
    // This one accepts major version 1.
    SetMetierCompatibility([](CDllMetier& metier) {
        std::uint8_t major = 0, minor = 0, build = 0;
        metier.GetModeleVersion(major, minor, build);
        return major == 1;
    });
    service.LoadAll(1);
    service.RemoveIncompatible();
    IFctPluginManager* manager = GetFctPluginManager();
    ASSERT_NE(manager, nullptr);
    for (std::uint16_t type : {40422, 40415, 40421}) {
        auto* library = static_cast<IFctDllMetier*>(manager->FindByType(type));
        ASSERT_NE(library, nullptr) << type;
        EXPECT_EQ(library->GetType(), type);
        FctMetierPage page;
        library->GetPage(page);
        EXPECT_NE(page.widget, nullptr) << "the page of a widget application";
    }
    // A type that no library carries gives null, not a neighbouring entry.
    EXPECT_EQ(manager->FindByType(40423), nullptr);
    // The palette and the function bar's choice list the same libraries.
    IFctPluginLibraries* libraries = GetFctPluginLibraries();
    ASSERT_NE(libraries, nullptr);
    std::vector<std::uint16_t> listed;
    for (int i = 0; i < libraries->GetLibraryCount(); ++i)
        listed.push_back(libraries->GetLibraryType(i));
    // Sorted because the order of the list is not part of what is checked here.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::uint16_t>{40415, 40421, 40422}));
    // Visibility belongs to the single library: hiding the first leaves the second shown.
    libraries->SetLibraryVisible(0, false);
    EXPECT_FALSE(libraries->IsLibraryVisible(0));
    EXPECT_TRUE(libraries->IsLibraryVisible(1));
    EXPECT_TRUE(m_host.shown().empty());
    // The catalogue's tables take the three descriptors.
    ASSERT_EQ(GetDevPluginLibraries(), &service);
    auto table = std::make_unique<ExecutionTimeTable>();
    *table = {};
    // The category is set before the merge. The table was reset just above, so the count of 3
    // comes from the merge alone, one entry for each library.
    table->category = 1;
    GetDevPluginLibraries()->MergeDescripteurs(*table);
    EXPECT_EQ(table->entryCount, 3u);
    // The holder goes while the service still lives, to show that both global pointers are cleared
    // with it. The manager and list pointers taken above must not be used from here on.
    DeleteGestDll();
    EXPECT_EQ(GetFctPluginManager(), nullptr) << "the holder takes its list back";
    EXPECT_EQ(GetFctPluginLibraries(), nullptr);
}

// The program draws the pictures each library made: the block's picture, its
// active one and its palette icon, decoded by the time they are drawn.
TEST_F(PluginBlocksServiceTest, TheProgramDrawsThePicturesOfEachLibrary)
{
    CPluginBlocksService service(qEnvironmentVariable("K52_PROGRAM_DIR") + u'/', [] { return 1; });
    service.LoadAll(1);
    IFctPluginManager* manager = GetFctPluginManager();
    ASSERT_NE(manager, nullptr);
    for (std::uint16_t type : {40422, 40415, 40421}) {
        auto* library = static_cast<IFctDllMetier*>(manager->FindByType(type));
        ASSERT_NE(library, nullptr) << type;
        // Handles are taken for block 0 of the library; the icon belongs to the library as a whole
        // and takes no index.
        const struct {
            const char* name;
            k52::platform::PictureHandle picture;
        } pictures[] = {{"block", library->GetBitmap(0)},
                        {"active", library->GetBitmapSet1(0)},
                        {"icon", library->GetBitmapExtra()}};
        for (const auto& [name, picture] : pictures) {
            const QImage* image = k52::platform::GetQtImage(picture);
            ASSERT_NE(image, nullptr) << type << ' ' << name;
            EXPECT_EQ(image->size(), QSize(86, 86)) << type << ' ' << name;
            // Counts the pixels that are neither fully transparent nor opaque white. A picture of
            // the right size that was never drawn into would therefore give 0.
            int inked = 0;
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x)
                    inked += qAlpha(image->pixel(x, y)) != 0 && image->pixel(x, y) != qRgb(255, 255, 255);
            EXPECT_GT(inked, 0) << type << ' ' << name << ": the block is drawn";
        }
    }
}

// Whatever controller a program is for, the compiler finds each plug-in
// block of it: the catalogue, read with the libraries loaded as at start-up,
// registers under every controller's performance category the time of each
// library's block with the slots the library declares for it (a catalogue line
// holds no slots).
TEST_F(PluginBlocksServiceTest, EveryControllerOfTheCatalogueHasThePluginBlocksTimes)
{
    CPluginBlocksService service(qEnvironmentVariable("K52_PROGRAM_DIR") + u'/', [] { return 1; });
    service.LoadAll(1);
    // Declared before the model library and its scope, which reach it by reference and must be
    // destroyed first.
    CDllDC41 bridge;
    const auto modelLibrary = k52::platform::ProgramFolder() / kDc41ModuleFile;
    ASSERT_EQ(bridge.Load(QString::fromStdString(modelLibrary.string())), 1);
    CDevModelLibrary library([&bridge] { return &bridge; });
    CDevModelLibraryScope scope(library);
    SetDevLanguageIndex(CatalogueLanguageIndex(0, GetCatalogueFolder()));
    // The compiler's question: the entry of a type under a category.
    k52::platform::Module module;
    ASSERT_TRUE(module.Load(modelLibrary));
    // The entry's declared type is a pointer to function, while EntryAs wants the function type
    // itself, so the pointer is stripped.
    const auto perf = module.EntryAs<std::remove_pointer_t<K5DC41_MODELE_PERF_FN>>("K5DC41_MODELE_PERF");
    ASSERT_NE(perf, nullptr);

    CCatalogueService catalogue;
    ASSERT_TRUE(catalogue.Load());
    int controllers = 0;
    for (CBaseObjet* object : GetDevCatalogue()->Elements()) {
        // The catalogue also holds other kinds of objects, for which the cast gives null.
        auto* controller = dynamic_cast<CDevVexa*>(object);
        if (!controller)
            continue;
        ++controllers;
        // A local copy, because the entry takes the category by a pointer that is not const.
        std::uint8_t category = controller->Record().Temps.CategPerfK7;
        for (std::uint16_t type : {40422, 40415, 40421}) {
            // A fresh entry on each turn, so that slots left by the previous type cannot satisfy
            // the check below.
            ExecutionTimeEntry entry{};
            EXPECT_EQ(perf(kDc41GetPerfEntry, nullptr, &type, &category, nullptr, nullptr, &entry), kDc41Ok)
                << controller->GetReference().toStdString() << ", category " << int(category) << ": no time of " << type;
            EXPECT_NE(entry.pluginSlots, 0) << controller->GetReference().toStdString() << ", type " << type;
        }
    }
    // Guards against a catalogue with no controllers, for which the loop would pass without
    // checking anything.
    EXPECT_GT(controllers, 1);
    EXPECT_TRUE(m_host.shown().empty());
    catalogue.Delete();
}

// Each library of the program folder ships, beside it, a target binary for
// every controller of the catalogue that takes plug-in blocks, by the name
// the library's bridge looks for: one the workshop's checks take (length and
// checksum), naming the library at its version and index, over the slots the
// library declares.
TEST_F(PluginBlocksServiceTest, EachLibraryShipsACheckedBinaryForEveryControllerOfTheCatalogue)
{
    CPluginBlocksService service(qEnvironmentVariable("K52_PROGRAM_DIR") + u'/', [] { return 1; });
    service.LoadAll(1);
    CDevCatalogueK52 catalogue;
    ASSERT_TRUE(catalogue.Load(QString(), false));
    // Collects the hardware codes of the controllers that have plug-in slots. Several controllers
    // may share one code, and std::unique drops only neighbours, so the list is sorted first: 5,
    // 3, 5 becomes 3, 5, 5 and then 3, 5.
    std::vector<unsigned> codes;
    for (CBaseObjet* object : catalogue.Elements())
        if (auto* controller = dynamic_cast<CDevVexa*>(object); controller && controller->GetNbSlotsMetier() > 0)
            codes.push_back(controller->GetHardwareCode());
    catalogue.Clear();
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    ASSERT_FALSE(codes.empty());

    // The list and its libraries belong to the holder, so these pointers hold until the fixture
    // deletes it.
    CDllGestMetier* installed = GetGestDll()->GetInstalledMetiers();
    ASSERT_NE(installed, nullptr);
    for (std::uint16_t type : {40422, 40415, 40421}) {
        SCOPED_TRACE(type);
        CDllMetier* library = installed->FindMetier(type);
        ASSERT_NE(library, nullptr);
        std::vector<unsigned> listed;
        ASSERT_TRUE(library->FindLatestBinary(&listed));
        std::sort(listed.begin(), listed.end());
        // Equality works both ways: a controller without its binary fails, and so does a binary
        // for hardware the catalogue does not have. The listed codes are not made unique, so a
        // code listed twice fails too.
        EXPECT_EQ(listed, codes) << "one binary for each controller's hardware";
        std::uint8_t version = 0, index = 0;
        library->GetVersion(version, index);
        std::uint8_t descriptor[sizeof(MetierPerfDescriptor)] = {};
        ASSERT_EQ(library->GetDescripteur(1, descriptor), 0);
        // The slot count comes from the library's own descriptor, so the file length is compared
        // with what the library declares and not with a number fixed here.
        const std::uint8_t slotCount = reinterpret_cast<const MetierPerfDescriptor*>(descriptor)->pluginSlots;
        for (unsigned code : codes) {
            SCOPED_TRACE(code);
            QString path;
            // The bridge takes the code as one byte, so hardware codes have to stay below 256.
            ASSERT_TRUE(library->GetBinaryFile(static_cast<std::uint8_t>(code), path));
            const CDevBinaireMetier binary(path);
            std::uint16_t length = 0;
            // Fatal on failure, because the checksum, the buffer and the read below all depend on
            // this length.
            ASSERT_TRUE(binary.ReadDataLength(length));
            EXPECT_EQ(length, slotCount * kMetierBinarySlotBytes) << "the library's slots";
            EXPECT_TRUE(binary.VerifyChecksum(nullptr, length));
            std::vector<std::uint8_t> data(length);
            // A short read stops here, before the header is taken from a partly filled buffer.
            ASSERT_EQ(binary.ReadData(data.data(), length), length);
            MetierBinaryHeader header{};
            ASSERT_TRUE(ReadMetierBinaryHeader(data.data(), data.size(), type, header)) << "it names its library";
            EXPECT_EQ(header.hardwareCode, code);
            // Version and index must be those the loaded library reports, so a library given a new
            // version needs its binaries rebuilt with it.
            EXPECT_EQ(header.version, version);
            EXPECT_EQ(header.index, index);
        }
    }
    EXPECT_TRUE(m_host.shown().empty());
}

// No compatibility check is set, and the fixture clears the one of an earlier case. All the
// libraries are then refused, with a single message for the lot, while the list itself remains
// with a count of 0.
TEST_F(PluginBlocksServiceTest, WithoutTheDocumentsCheckNoLibraryIsKept)
{
    CPluginBlocksService service(qEnvironmentVariable("K52_PROGRAM_DIR") + u'/', [] { return 0; });
    service.LoadAll(1);
    service.RemoveIncompatible();
    EXPECT_EQ(GetGestDll()->GetInstalledMetiers()->GetCount(), 0);
    ASSERT_EQ(m_host.shown().size(), 1u);
    EXPECT_TRUE(m_host.shown()[0].text.contains(QStringLiteral("CAME HEBDO"))) << "the refused libraries listed";
}

TEST_F(PluginBlocksServiceTest, PendingInstallationsOfAnotherFolder)
{
    QTemporaryDir folder;
    CPluginBlocksService service(folder.path() + u'/', [] { return 0; });
    EXPECT_FALSE(service.DeleteUninstallMarker());
    // The temporary stream is destroyed at the end of the statement, so the marker exists and is
    // closed before the service looks for it. The call returns true only when there was a marker
    // to delete, hence false before and after.
    std::ofstream((folder.path() + QStringLiteral("/K7DC1ADesinstall.ini")).toStdString()) << "";
    EXPECT_TRUE(service.DeleteUninstallMarker());
    EXPECT_FALSE(service.DeleteUninstallMarker());
    QDir(folder.path()).mkdir(QStringLiteral("K7DC1ANew"));
    // The question has a side effect: an empty folder of new libraries is deleted while it is
    // answered.
    EXPECT_FALSE(service.HasNewToInstall()) << "an empty folder is removed";
    EXPECT_FALSE(QDir(folder.path() + QStringLiteral("/K7DC1ANew")).exists());
}

// The installers list the libraries by their names in the workshop's
// language, which they take before anything is loaded.
TEST_F(PluginBlocksServiceTest, TheInstallersNameTheLibrariesInTheWorkshopsLanguage)
{
    QTemporaryDir folder;
    CPluginBlocksService service(folder.path() + u'/', [] { return 1; });
    // Set to 0 so that the 1 found afterwards can only come from the dialog call; the same is done
    // again before the second dialog. Nothing is loaded in this case, so the language cannot come
    // from LoadAll.
    SetMetierLanguage(0);
    service.RunUninstallDialog();
    EXPECT_EQ(GetMetierLanguage(), 1u);
    SetMetierLanguage(0);
    service.RunInstallDialog();
    EXPECT_EQ(GetMetierLanguage(), 1u);
    // The language is shared by the process, so it is put back for the cases that follow.
    SetMetierLanguage(0);
}

}  // namespace
