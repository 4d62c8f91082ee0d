// Deleting and moving whole folder trees: read-only entries, links that
// must not be followed, and failures (injected: the tests run as root) that
// stop the operation with their message.
#include "BaseTestSupport.h"
#include "base/BaseInstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders too, so a test can lay out a tree by naming its files. A
// failed ASSERT leaves only this helper: the test is marked as failed but goes on.
void Write(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

struct FolderOperationsTest : BaseTest {
    void SetUp() override
    {
        BaseTest::SetUp();
        ui.texts[37203] = QStringLiteral("Erreur n°%d lors du déplacement du fichier %s.");
        ui.texts[37204] = QStringLiteral("Erreur n°%d lors de la suppression du fichier ou du répertoire %s.");
        root = temp.path() + u'/';
    }
    void TearDown() override
    {
        // The installed pointer may lead to the member injected, so the default steps come back
        // before the fixture is destroyed.
        SetBaseFolderSystem(nullptr);
        BaseTest::TearDown();
    }
    // The default steps, with `path` refused with `error` by `step`.
    void Refuse(const std::string& path, int error, bool removal)
    {
        // Starts from a full copy of the default steps, so that just one step is replaced and the
        // rest act on the real disk. The replacement keeps path and error by value, since it is
        // called after Refuse has returned.
        injected = DefaultBaseFolderSystem();
        const BaseFolderSystem& real = DefaultBaseFolderSystem();
        if (removal)
            injected.removeFile = [=, &real](const std::string& p) { return p == path ? error : real.removeFile(p); };
        else
            injected.moveFile = [=, &real](const std::string& from, const std::string& to) {
                // A move is matched by its destination, a removal by the path removed.
                return to == path ? error : real.moveFile(from, to);
            };
        SetBaseFolderSystem(&injected);
    }

    QTemporaryDir temp;
    QString root;
    BaseFolderSystem injected;
};

TEST_F(FolderOperationsTest, DeletesReadOnlyEntriesAndLinksAsLinks)
{
    const QString tree = root + QStringLiteral("K7Ctlg");
    Write(tree + QStringLiteral("/a.ek7"));
    Write(tree + QStringLiteral("/sub/deeper/b.ek7"));
    // This folder lies beside the tree and is reached from inside it only through the link made
    // below.
    Write(root + QStringLiteral("outside/keep.txt"), "keep");
    ::chmod((tree + QStringLiteral("/a.ek7")).toLocal8Bit().constData(), 0444);
    ::chmod((tree + QStringLiteral("/sub")).toLocal8Bit().constData(), 0555);
    // The folder sub is already 0555 here; adding the link to it relies on the root rights the
    // tests run with.
    fs::create_directory_symlink((root + QStringLiteral("outside")).toStdString(),
                                 (tree + QStringLiteral("/sub/link")).toStdString());

    EXPECT_TRUE(DeleteDirectoryTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    // If the deletion had followed the link instead of removing it, this file would be gone.
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("outside/keep.txt")));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FolderOperationsTest, DeleteStopsAtTheFirstFailureWithItsMessage)
{
    const QString tree = root + QStringLiteral("K7Ctlg");
    Write(tree + QStringLiteral("/sub/b.ek7"));
    Write(tree + QStringLiteral("/z.ek7"));
    const std::string refused = (tree + QStringLiteral("/sub/b.ek7")).toStdString();
    Refuse(refused, EACCES, true);

    EXPECT_FALSE(DeleteDirectoryTree(tree));
    // One box for the one file refused: the folders above it, which stay because of it, must not
    // add messages of their own. ASSERT guards the access to boxes[0].
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The recorded text comes from the %d and %s form set in SetUp; the same sentence is built
    // here with Qt's own markers.
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Erreur n°%1 lors de la suppression du fichier ou du répertoire %2.")
                                    .arg(EACCES)
                                    .arg(QString::fromStdString(refused)));
    EXPECT_EQ(ui.boxes[0].type, kBaseMbOk | kBaseMbIconError);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(refused)));

    // The top folder's own removal fails without a message.
    SetBaseFolderSystem(nullptr);
    ui.boxes.clear();
    injected = DefaultBaseFolderSystem();
    // Only the top folder is refused; sub is still removed for real. Capturing by reference is
    // enough because the step is called within this test alone.
    injected.removeFolder = [&](const std::string& p) {
        return p == tree.toStdString() ? EBUSY : DefaultBaseFolderSystem().removeFolder(p);
    };
    SetBaseFolderSystem(&injected);
    // The file refused above is still there, so this second run has work to do. It returns true
    // although the top folder stays: success means that the content is gone, which the last check
    // confirms.
    EXPECT_TRUE(DeleteDirectoryTree(tree));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(QDir(tree).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

TEST_F(FolderOperationsTest, MovesNestedTreesAndNeverReplacesAFile)
{
    const QString source = root + QStringLiteral("K7CtlgNew");
    const QString destination = root + QStringLiteral("K7Ctlg");
    Write(source + QStringLiteral("/a.ek7"), "new a");
    Write(source + QStringLiteral("/sub/deeper/b.ek7"), "new b");
    EXPECT_TRUE(MoveDirectoryTree(source, destination));
    // After a full move the source folder goes too, not just its files.
    EXPECT_FALSE(QFileInfo::exists(source));
    QFile moved(destination + QStringLiteral("/sub/deeper/b.ek7"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("new b"));
    EXPECT_TRUE(ui.boxes.empty());

    // An existing destination file stops the move with its path; what was
    // moved before stays moved.
    Write(source + QStringLiteral("/a/one.ek7"), "one");
    Write(source + QStringLiteral("/b.ek7"), "new");
    Write(destination + QStringLiteral("/b.ek7"), "old");
    EXPECT_FALSE(MoveDirectoryTree(source, destination));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Erreur n°%1 lors du déplacement du fichier %2.")
                                    .arg(EEXIST)
                                    .arg(destination + QStringLiteral("/b.ek7")));
    QFile kept(destination + QStringLiteral("/b.ek7"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    EXPECT_TRUE(QFileInfo::exists(source + QStringLiteral("/b.ek7")));
    // Whether the folder a is handled before or after b.ek7 is left open. The check asks only that
    // one.ek7 exists in exactly one of the two places, so it is neither lost nor doubled.
    EXPECT_EQ(QFileInfo::exists(destination + QStringLiteral("/a/one.ek7")),
              !QFileInfo::exists(source + QStringLiteral("/a/one.ek7")));

    // An injected failure reports the error number of the step.
    ui.boxes.clear();
    Write(source + QStringLiteral("/c.ek7"));
    // Without this, b.ek7 would collide again and could stop the move with EEXIST before c.ek7 is
    // reached.
    QFile::remove(source + QStringLiteral("/b.ek7"));
    Refuse((destination + QStringLiteral("/c.ek7")).toStdString(), EROFS, false);
    EXPECT_FALSE(MoveDirectoryTree(source, destination));
    ASSERT_FALSE(ui.boxes.empty());
    // Only the start of the last message is compared; it holds the number of the injected error,
    // which shows that the step's own code is passed on.
    EXPECT_TRUE(ui.boxes.back().text.startsWith(QStringLiteral("Erreur n°%1 ").arg(EROFS)));
}

// Lists the files of a tree relative to it, with a leading slash: cutting the folder's length off
// ".../K7Ctlg/sub/pic.bmp" leaves "/sub/pic.bmp". They are sorted because QDirIterator promises no
// order.
QStringList Files(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(folder.size());
    names.sort();
    return names;
}

// A file that cannot be opened gives an empty array, so a comparison with non-empty content also
// proves that the file is there.
QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The new folder replaces the live one, by a swap in one step or, where the
// file system cannot, by renames; the live folder is whole at every moment.
TEST_F(FolderOperationsTest, SwapPutsTheStagingInPlaceOfTheLiveFolder)
{
    // The first pass uses the default exchange, the second has it answer EINVAL and so takes the
    // way by renames. Both must end in the same state.
    for (bool exchange : {true, false}) {
        const QString live = root + QStringLiteral("K7Ctlg");
        const QString staging = root + QStringLiteral("K7CtlgNew");
        Write(live + QStringLiteral("/old.ek7"), "old");
        ::chmod((live + QStringLiteral("/old.ek7")).toLocal8Bit().constData(), 0444);
        Write(staging + QStringLiteral("/K7dc15_ctlg.ek7"), "new");
        Write(staging + QStringLiteral("/sub/pic.bmp"), "pic");
        // A leftover of an interrupted swap is cleared, never installed.
        Write(IncomingFolderName(live) + QStringLiteral("/stale.ek7"), "stale");
        injected = DefaultBaseFolderSystem();
        if (!exchange)
            injected.exchangeFolders = [](const std::string&, const std::string&) { return EINVAL; };
        SetBaseFolderSystem(&injected);

        EXPECT_TRUE(ReplaceFolderTree(live, staging)) << exchange;
        EXPECT_EQ(Files(live), (QStringList{QStringLiteral("/K7dc15_ctlg.ek7"), QStringLiteral("/sub/pic.bmp")}));
        EXPECT_EQ(Content(live + QStringLiteral("/K7dc15_ctlg.ek7")), QByteArray("new"));
        // Neither way may leave a helper folder behind: not the staging, nor the incoming or
        // retired name derived from the live one.
        for (const QString& gone : {staging, IncomingFolderName(live), RetiredFolderName(live)})
            EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
        EXPECT_TRUE(ui.boxes.empty());
        // Clears the result so that the second pass starts from the same layout as the first.
        DeleteDirectoryTree(live);
    }
}

TEST_F(FolderOperationsTest, FailedSwapKeepsTheLiveFolderAndTheStaging)
{
    for (bool exchange : {true, false}) {
        ui.boxes.clear();
        const QString live = root + QStringLiteral("K7Ctlg");
        const QString staging = root + QStringLiteral("K7CtlgNew");
        Write(live + QStringLiteral("/old.ek7"), "old");
        Write(staging + QStringLiteral("/K7dc15_ctlg.ek7"), "new");
        injected = DefaultBaseFolderSystem();
        const std::string liveName = live.toStdString();
        // EIO from the exchange is a real failure, unlike EINVAL, which leads to the renames. The
        // renames are left intact in this pass and could succeed, so a false result shows that
        // they were not used as a way round the error.
        if (exchange) {
            injected.exchangeFolders = [](const std::string&, const std::string&) { return EIO; };
        } else {
            injected.exchangeFolders = [](const std::string&, const std::string&) { return EINVAL; };
            // The step that puts the new folder in place fails.
            injected.renameFolder = [liveName](const std::string& from, const std::string& to) {
                // Only the rename from the incoming name to the live one fails. All others reach
                // the disk, so any rename needed to bring the live folder back can still work.
                if (to == liveName && from.ends_with(".incoming"))
                    return EIO;
                return DefaultBaseFolderSystem().renameFolder(from, to);
            };
        }
        SetBaseFolderSystem(&injected);

        EXPECT_FALSE(ReplaceFolderTree(live, staging)) << exchange;
        EXPECT_EQ(Files(live), QStringList{QStringLiteral("/old.ek7")});
        EXPECT_EQ(Files(staging), QStringList{QStringLiteral("/K7dc15_ctlg.ek7")});
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.startsWith(QStringLiteral("Erreur n°%1 ").arg(EIO)));
        // The cleanup must run on the default steps, not on the failing ones.
        SetBaseFolderSystem(nullptr);
        DeleteDirectoryTree(live);
        DeleteDirectoryTree(staging);
    }
}

}  // namespace
