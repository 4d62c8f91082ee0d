/*
 * Checks the path helpers and the program folders against the real file system, and that the
 * library version query gives zero when there is nothing to read. The file tests work in a
 * QTemporaryDir, which removes its tree at the end of the test. The program folder test changes
 * process-wide state and an environment variable, so it clears them again as it goes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "shell/PathUtil.h"
#include "shell/ProgramFolders.h"

namespace {

// Creates an empty file or empties an existing one. A failed assertion here leaves only this
// helper, not the test that called it.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(TruncateToFolderTest, KeepsUpToTheLastSeparator)
{
    // Both kinds of slash count as separators and the last one is kept. A bare file name has no
    // folder, so it becomes empty.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/a/b.txt", "/a/"}, {"b.txt", ""}, {"C:\\a\\b.txt", "C:\\a\\"}, {"/a/b/", "/a/b/"}, {"", ""},
    };
    for (const Case& c : cases) {
        QString path = QString::fromUtf8(c.path);
        TruncateToFolder(path);
        EXPECT_EQ(path, QString::fromUtf8(c.expected)) << c.path;
    }
}

TEST(CreateFolderPathTest, CreatesOnlyWhatIsMissing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("a/b")));

    EXPECT_TRUE(CreateFolderPath(root.path() + QStringLiteral("/a/b"))) << "an existing path";
    EXPECT_TRUE(CreateFolderPath(root.path() + QStringLiteral("/a/b/c")));
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/a/b/c")).isDir());
    // Backslashes separate folders too; the next check finds the same tree through forward
    // slashes.
    EXPECT_TRUE(CreateFolderPath(root.path() + QStringLiteral("\\a\\x\\y")));
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/a/x/y")).isDir());

    // The two ".." steps climb out of the temporary folder. The call must refuse, and the next
    // line checks that nothing was created outside.
    EXPECT_FALSE(CreateFolderPath(root.path() + QStringLiteral("/a/../../escape")));
    EXPECT_FALSE(QFileInfo(root.path() + QStringLiteral("/../escape")).exists());
    EXPECT_FALSE(CreateFolderPath(QString()));
}

TEST(CreateFolderPathTest, StopsWhereItMayNotWrite)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString locked = root.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // A superuser can write in spite of the permissions, and then the refusal cannot be observed.
    if (QFileInfo(locked).isWritable())
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_FALSE(CreateFolderPath(locked + QStringLiteral("/a/b")));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ShellDeletePathTest, DeletesTreesAndRefusesRoots)
{
    QTemporaryDir root;
    // An invalid temporary folder has an empty path, and the tree to delete would then lie
    // directly under the file system root.
    ASSERT_TRUE(root.isValid());
    const QString tree = root.path() + QStringLiteral("/tree");
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/sub")));
    Touch(tree + QStringLiteral("/sub/file.txt"));

    // Empty and blank paths, the root and a path that resolves to the root are all refused. A
    // missing path counts as a failure, not as already deleted.
    EXPECT_FALSE(ShellDeletePath(QString(), true));
    EXPECT_FALSE(ShellDeletePath(QStringLiteral("   "), true));
    EXPECT_FALSE(ShellDeletePath(QStringLiteral("/"), true));
    EXPECT_FALSE(ShellDeletePath(QStringLiteral("/tmp/.."), true));
    EXPECT_FALSE(ShellDeletePath(root.path() + QStringLiteral("/missing"), true));

    EXPECT_TRUE(ShellDeletePath(tree, true));
    EXPECT_FALSE(QFileInfo::exists(tree));
}

TEST(ShellDeletePathTest, DeletesALinkNotItsTarget)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString kept = root.path() + QStringLiteral("/kept");
    ASSERT_TRUE(QDir().mkdir(kept));
    // The file inside the target shows whether the deletion followed the link.
    Touch(kept + QStringLiteral("/file.txt"));
    const QString link = root.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(kept, link));
    EXPECT_TRUE(ShellDeletePath(link, true));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/file.txt")));
}

TEST(MakeTempFileNameTest, CreatesAUserOnlyFile)
{
    QString first, second;
    ASSERT_TRUE(MakeTempFileName(QStringLiteral("K7c"), first));
    // The first file still exists here, so the same prefix must lead to a new name.
    ASSERT_TRUE(MakeTempFileName(QStringLiteral("K7c"), second));
    EXPECT_NE(first, second);
    const QFileInfo info(first);
    EXPECT_TRUE(info.isFile());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("K7c")));
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    QString escaping;
    // A prefix with path parts could place the file outside the temporary folder.
    EXPECT_FALSE(MakeTempFileName(QStringLiteral("../x"), escaping));
    EXPECT_TRUE(escaping.isEmpty());
    QFile::remove(first);
    QFile::remove(second);
}

TEST(PathTestsTest, ExistenceAndFullPaths)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    Touch(root.path() + QStringLiteral("/f.txt"));
    EXPECT_TRUE(FileExists(root.path() + QStringLiteral("/f.txt")));
    // A folder counts as existing too.
    EXPECT_TRUE(FileExists(root.path()));
    EXPECT_FALSE(FileExists(root.path() + QStringLiteral("/g.txt")));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_TRUE(IsAbsolutePath(QStringLiteral("/a")));
    EXPECT_FALSE(IsAbsolutePath(QStringLiteral("a/b")));
    // The expected path is made canonical because the temporary folder may itself lie behind a
    // symbolic link.
    EXPECT_EQ(GetFullLongPath(root.path() + QStringLiteral("/./f.txt")),
              QFileInfo(root.path() + QStringLiteral("/f.txt")).canonicalFilePath());
    EXPECT_EQ(GetFullLongPath(root.path() + QStringLiteral("/g.txt")), QString());
}

TEST(ProgramFoldersTest, OverridesAndDefaults)
{
    int position = -1;
    const QString real = GetModuleFilePath(position);
    // Everything below cuts the path at this position, so the test stops if the lookup gave -1.
    ASSERT_GT(position, 0);
    EXPECT_EQ(real.mid(position), QStringLiteral("shell_tests")) << "the case of the name is kept";
    EXPECT_TRUE(GetExeDirectory().endsWith(u'/'));

    SetExeDirectoryOverride(QStringLiteral("/opt/k52"));
    EXPECT_EQ(GetExeDirectory(), QStringLiteral("/opt/k52/"));
    EXPECT_EQ(GetCatalogueFolder(), QStringLiteral("/opt/k52/K7Ctlg/"));
    // An empty override brings back the real folder.
    SetExeDirectoryOverride(QString());
    EXPECT_EQ(GetExeDirectory(), real.left(position));

    qputenv("XDG_DATA_HOME", "/data/home");
    SetUserDataFolderNames(QStringLiteral("Acme"), QStringLiteral("Tool"));
    EXPECT_EQ(GetUserDataFolder(), QStringLiteral("/data/home/Acme/Tool/"));
    // Both names are rejected, which also puts the defaults back for later tests.
    SetUserDataFolderNames(QStringLiteral(".."), QStringLiteral("a/b"));
    EXPECT_EQ(GetUserDataFolder(), QStringLiteral("/data/home/Halvorn/vexa/"));
    // The override wins although XDG_DATA_HOME is still set, and no company or product name is
    // added to it.
    SetUserDataFolderOverride(QStringLiteral("/x"));
    EXPECT_EQ(GetUserDataFolder(), QStringLiteral("/x/"));
    SetUserDataFolderOverride(QString());
    qunsetenv("XDG_DATA_HOME");
}

}  // namespace

#include "shell/DllVersion.h"

namespace {

TEST(GetDllVersionTest, MissingLibraryOrEntryGivesZero)
{
    EXPECT_EQ(GetDllVersion(QString()), 0u);
    EXPECT_EQ(GetDllVersion(QStringLiteral("no_such_library.so")), 0u);
    // A language module has no version entry.
    EXPECT_EQ(GetDllVersion(QStringLiteral("Lang_0.so")), 0u);
}

}  // namespace
