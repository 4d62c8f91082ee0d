// The undo history on a fake document whose state serialises to known bytes:
// the memory slots, the ring of temporary files, names, limits and failures.
#include "BaseTestSupport.h"

#include "base/ProgUndo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A document that is one byte string.
class FakeTarget : public IProgUndoTarget {
public:
    // Stores the state as a four-byte length followed by its bytes and reads it back the same way.
    // The two expectations run on both directions, so a history that passes a stream with a
    // header, or one that is not on the file medium, fails in whichever test does so.
    bool SerializeDocument(CBaseFile& stream, bool messagesAllowed) override
    {
        EXPECT_TRUE(stream.IsHeaderless());
        EXPECT_EQ(stream.GetMedium(), kBaseMediumFile);
        if (stream.IsStoring()) {
            if (refuseStore)
                return false;
            stream.WriteDword(static_cast<uint32_t>(state.size()));
            stream.WriteRaw(state.constData(), static_cast<uint32_t>(state.size()));
            return true;
        }
        // Noted before either failure switch is looked at, so a load that fails is recorded too.
        loadMessages.push_back(messagesAllowed);
        if (throwOnLoad)
            ThrowBaseException(CBaseException::kUnexpectedData);
        if (refuseLoad)
            return false;
        uint32_t length = 0;
        stream.ReadDword(length);
        state.resize(length);
        stream.ReadRaw(state.data(), length);
        return true;
    }
    // Emptying the state here means that whatever a test finds after a restore was read from the
    // snapshot and is not left over. It also shows whether a failed undo got as far as preparing
    // the target.
    void PrepareRestore() override
    {
        ++prepared;
        state.clear();
    }
    void SetModifiedFlag() override { ++modified; }
    void UpdateFrameTitles() override { ++titles; }
    void SetZeroImageOnSave() override { ++zeroImage; }
    void RefreshAfterUndo() override
    {
        ++refreshed;
        // Sampled inside the callback, because IsRestoring is false again by the time Undo
        // returns. The pointer is tested first since it stays null until the fixture sets it.
        restoringWhileRefreshing = undo && undo->IsRestoring();
    }
    void OnProgramChanged() override { ++changed; }
    void CrossOutUnavailableBlocks() override { ++crossed; }
    void CleanupAfterLoadError() override { ++cleanups; }

    QByteArray state;
    bool throwOnLoad = false;
    bool refuseLoad = false;
    bool refuseStore = false;
    std::vector<bool> loadMessages;
    int prepared = 0, modified = 0, titles = 0, zeroImage = 0, refreshed = 0, changed = 0, crossed = 0,
        cleanups = 0;
    bool restoringWhileRefreshing = false;
    // Not owned. The fixture points it at the new history whenever it replaces the old one.
    const CProgUndo* undo = nullptr;
};

// The state after n actions; some states are larger than the growth step.
QByteArray State(int n)
{
    QByteArray state = QByteArrayLiteral("level-") + QByteArray::number(n);
    // True for 3, 10, 17 and so on. State(3) is the seven bytes of level-3 followed by 5003 times
    // the letter d, 5010 bytes in all.
    if (n % 7 == 3)
        state += QByteArray(5000 + n, char('a' + n % 26));
    return state;
}

// Builds independently the bytes FakeTarget stores for a state, so snapshots can be compared
// exactly. State(0) has 7 bytes and gives 11.
QByteArray Serialized(const QByteArray& state)
{
    QByteArray bytes;
    const auto length = static_cast<uint32_t>(state.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    return bytes + state;
}

// The form a snapshot takes in a temporary file: its length, its bytes, and the same length again.
// The 11 bytes of the first snapshot become 19.
QByteArray Record(const QByteArray& snapshot)
{
    QByteArray bytes;
    const auto length = static_cast<uint32_t>(snapshot.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes += snapshot;
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    return bytes;
}

// The marker text keeps a file that cannot be opened from being mistaken for an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QString Name(int n)
{
    return QStringLiteral("action %1").arg(n);
}

class ProgUndoTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        RestartHistory();
        target.state = State(0);
    }

    // A fresh history; the fake document follows it, never the deleted one.
    void RestartHistory()
    {
        // The new history is built before the assignment deletes the old one, so for a moment both
        // exist with their temporary files. A test that needs the old one gone first has to reset
        // the pointer itself.
        undo = std::make_unique<CProgUndo>(&target);
        target.undo = undo.get();
    }

    // One action: a step, the change, the step closed.
    void Act(int n)
    {
        const CProgUndo::Position position = undo->BeginStep(Name(n));
        ASSERT_NE(position, CProgUndo::kNoPosition) << "step " << n;
        target.state = State(n);
        ASSERT_TRUE(undo->EndStep(position, false));
    }
    void ActUpTo(int count)
    {
        for (int n = 1; n <= count; ++n)
            Act(n);
    }

    // Declared before the history so that it is destroyed after it: the history holds a pointer to
    // this target.
    FakeTarget target;
    std::unique_ptr<CProgUndo> undo;
};

// Ten steps store State(0) to State(9) and fill the ten memory slots. The tenth BeginStep then
// moves them all to the first file, which empties the slots, sets the slot back to 0 and the file
// index to 1.
TEST_F(ProgUndoTest, TenthStepMovesTheSnapshotsToTheFirstFileAndTheEleventhWritesSlotZero)
{
    ActUpTo(10);
    EXPECT_EQ(undo->GetSlot(), 0u);
    EXPECT_TRUE(undo->IsSpilled());
    EXPECT_EQ(undo->GetFileIndex(), 1);
    QByteArray expected;
    // The file holds the records oldest first, with nothing before, between or after them.
    for (int n = 0; n < 10; ++n)
        expected += Record(Serialized(State(n)));
    EXPECT_EQ(ReadFile(undo->GetTempFilePath(0)), expected);
    for (uint32_t slot = 0; slot < CProgUndo::kSlots; ++slot)
        EXPECT_TRUE(undo->GetSnapshotBytes(slot).isEmpty()) << slot;

    Act(11);
    // The eleventh snapshot is State(10), one of the large states, so reuse of an emptied slot is
    // checked with more data than a short one would give.
    EXPECT_EQ(undo->GetSnapshotBytes(0), Serialized(State(10)));
    EXPECT_EQ(undo->GetSlot(), 1u);
    // The flag describes the latest step, not the history: the first file is still in use although
    // this is false again.
    EXPECT_FALSE(undo->IsSpilled());
    EXPECT_EQ(undo->GetFileIndex(), 1);
    EXPECT_EQ(ReadFile(undo->GetTempFilePath(0)), expected);
    EXPECT_EQ(target.modified, 11);
    EXPECT_EQ(target.titles, 11);
}

TEST_F(ProgUndoTest, UndoRightAfterAnActionCapturesThePresentSoThatRedoComesBack)
{
    EXPECT_FALSE(undo->CanUndo());
    ActUpTo(2);
    EXPECT_TRUE(undo->CanUndo());
    EXPECT_FALSE(undo->CanRedo());
    EXPECT_EQ(undo->GetUndoName(), Name(2));

    QString error;
    // Snapshots exist for State(0) and State(1) only. This undo first stores State(2), without
    // which the redo at the end would have nothing to load.
    ASSERT_TRUE(undo->Undo(error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(target.state, State(1));
    EXPECT_EQ(target.zeroImage, 1);
    EXPECT_EQ(undo->GetLevel(), 1u);
    EXPECT_EQ(undo->GetUndoName(), Name(1));
    EXPECT_EQ(undo->GetRedoName(), Name(2));
    EXPECT_TRUE(undo->CanRedo());
    EXPECT_TRUE(target.restoringWhileRefreshing);
    EXPECT_FALSE(undo->IsRestoring());

    ASSERT_TRUE(undo->Undo(error));
    EXPECT_EQ(target.state, State(0));
    EXPECT_EQ(undo->GetUndoName(), QString());
    EXPECT_EQ(undo->GetRedoName(), Name(1));
    EXPECT_FALSE(undo->CanUndo());

    ASSERT_TRUE(undo->Redo(error));
    EXPECT_EQ(target.state, State(1));
    EXPECT_EQ(undo->GetUndoName(), Name(1));
    EXPECT_EQ(undo->GetRedoName(), Name(2));
    ASSERT_TRUE(undo->Redo(error));
    EXPECT_EQ(target.state, State(2));
    EXPECT_EQ(undo->GetUndoName(), Name(2));
    EXPECT_FALSE(undo->CanRedo());
    // Nothing left to redo: TRUE and nothing done.
    ASSERT_TRUE(undo->Redo(error));
    EXPECT_EQ(target.state, State(2));

    // Undo loads without messages, redo with them unless fully silent.
    EXPECT_EQ(target.loadMessages, (std::vector<bool>{false, false, true, true}));
    // Undo passes false in any case, so it is the redo after it that shows the effect of the
    // silent mode.
    BasePushSilentMode(1);
    ASSERT_TRUE(undo->Undo(error));
    ASSERT_TRUE(undo->Redo(error));
    BasePopSilentMode();
    EXPECT_EQ(target.loadMessages.back(), false);
    EXPECT_EQ(target.changed, target.crossed);
    // Three undos and three redos that did something; the empty redo is not counted.
    EXPECT_EQ(target.changed, 6);
}

// Every level comes back exactly, down through the memory slots and the file
// ring and up again.
TEST_F(ProgUndoTest, UndoAndRedoRestoreEveryLevelAcrossSlotZeroAndTheFileRing)
{
    // The counts sit around the limits of ten slots. With 9 or 19 actions the captured present
    // takes the last slot, with 10 or 30 the snapshots have just been moved out, with 11 one is
    // back in memory, and 49 stays just under the fifty undos allowed.
    for (int actions : {1, 9, 10, 11, 19, 30, 49}) {
        SCOPED_TRACE(actions);
        RestartHistory();
        target.state = State(0);
        ActUpTo(actions);
        QString error;
        for (int level = actions - 1; level >= 0; --level) {
            ASSERT_TRUE(undo->Undo(error)) << error.toStdString();
            ASSERT_EQ(target.state, State(level)) << "undo to " << level;
            EXPECT_EQ(undo->GetLevel(), static_cast<uint32_t>(level));
            EXPECT_EQ(undo->GetRedoName(), Name(level + 1));
        }
        EXPECT_FALSE(undo->CanUndo());
        // At the bottom an undo returns true and changes nothing, just like a redo at the top.
        ASSERT_TRUE(undo->Undo(error));
        EXPECT_EQ(target.state, State(0));
        for (int level = 1; level <= actions; ++level) {
            ASSERT_TRUE(undo->Redo(error)) << error.toStdString();
            ASSERT_EQ(target.state, State(level)) << "redo to " << level;
            EXPECT_EQ(undo->GetUndoName(), Name(level));
        }
        EXPECT_FALSE(undo->CanRedo());
        // And down again half way, after the present was captured once.
        for (int level = actions - 1; level >= actions / 2; --level) {
            ASSERT_TRUE(undo->Undo(error));
            ASSERT_EQ(target.state, State(level));
        }
    }
}

// A history whose capture of the present fills the last slot (59, 69
// actions) moves the snapshots out without dropping the oldest ones that
// the fiftieth undo needs.
TEST_F(ProgUndoTest, FiftyUndosInARowAtMostThoughOlderSnapshotsExist)
{
    for (int actions : {59, 60, 69}) {
        SCOPED_TRACE(actions);
        RestartHistory();
        target.state = State(0);
        ActUpTo(actions);
        // 59 actions give 9, so the loop below runs from level 58 to level 9, which is exactly
        // fifty undos.
        const int oldest = actions - 50;
        QString error;
        for (int level = actions - 1; level >= oldest; --level) {
            ASSERT_TRUE(undo->CanUndo()) << level;
            ASSERT_TRUE(undo->Undo(error)) << error.toStdString();
            ASSERT_EQ(target.state, State(level));
        }
        EXPECT_FALSE(undo->CanUndo());
        EXPECT_EQ(undo->GetLevel(), static_cast<uint32_t>(oldest));
        // The fifty-first call succeeds without moving, although snapshots below this level were
        // once taken.
        ASSERT_TRUE(undo->Undo(error));
        EXPECT_EQ(target.state, State(oldest));
        for (int level = oldest + 1; level <= actions; ++level) {
            ASSERT_TRUE(undo->Redo(error));
            ASSERT_EQ(target.state, State(level));
        }
    }
}

// Five actions and two undos leave the history at State(3) with actions 4 and 5 to redo. Closing a
// new step replaces both, and the undo that follows captures the new state and returns to
// State(3), so the new step becomes the one to redo.
TEST_F(ProgUndoTest, ANewStepAfterUndosDropsTheRedoRange)
{
    ActUpTo(5);
    QString error;
    ASSERT_TRUE(undo->Undo(error));
    ASSERT_TRUE(undo->Undo(error));
    ASSERT_EQ(target.state, State(3));
    EXPECT_TRUE(undo->CanRedo());

    const CProgUndo::Position position = undo->BeginStep(QStringLiteral("new"));
    target.state = "new state";
    undo->EndStep(position, false);
    EXPECT_FALSE(undo->CanRedo());
    EXPECT_EQ(undo->GetRedoName(), QString());
    EXPECT_EQ(undo->GetUndoName(), QStringLiteral("new"));
    ASSERT_TRUE(undo->Redo(error));
    EXPECT_EQ(target.state, "new state");
    ASSERT_TRUE(undo->Undo(error));
    EXPECT_EQ(target.state, State(3));
    EXPECT_EQ(undo->GetUndoName(), Name(3));
    EXPECT_EQ(undo->GetRedoName(), QStringLiteral("new"));
}

// A cancelled step leaves the history as it was, also when it had moved the
// memory snapshots into a file, and after undos with the steps to redo: a
// dialog cancelled after an Undo keeps the Redo.
TEST_F(ProgUndoTest, ACancelledStepGivesEverythingBack)
{
    struct Case {
        const char* label;
        int actions;
        int undos;
    };
    // What matters is the level at which the step opens, actions minus undos. It is 9 for 9 - 0
    // and 12 - 3, and 19 for 19 - 0 and 20 - 1, where the snapshot takes the tenth slot; 3 and 0
    // stay in memory.
    for (const Case& c : {Case{"in memory", 3, 0}, Case{"spilled", 9, 0}, Case{"second file", 19, 0},
                          Case{"after undos, spilled", 12, 3}, Case{"after undos, in memory", 5, 2},
                          Case{"after undos, at slot 9 of a file", 20, 1}, Case{"after every undo", 4, 4}}) {
        SCOPED_TRACE(c.label);
        RestartHistory();
        target.state = State(0);
        ActUpTo(c.actions);
        QString error;
        for (int i = 0; i < c.undos; ++i)
            ASSERT_TRUE(undo->Undo(error));
        const int level = c.actions - c.undos;
        // Read before the step opens, so that the comparison after the cancel covers the position
        // as well as the names.
        const uint32_t slot = undo->GetSlot();
        const uint8_t fileIndex = undo->GetFileIndex();
        const QString undoName = undo->GetUndoName();
        const bool canUndo = undo->CanUndo();

        const CProgUndo::Position position = undo->BeginStep(QStringLiteral("cancelled"));
        ASSERT_NE(position, CProgUndo::kNoPosition);
        // Opening a step at level 9 or 19 fills the last slot and moves the snapshots out at once,
        // so the cancel has a file move to take back.
        EXPECT_EQ(undo->IsSpilled(), level % 10 == 9);
        // Another position than the open step's closes nothing.
        EXPECT_TRUE(undo->EndStep(position + 1, true));
        EXPECT_TRUE(undo->IsStepOpen());
        ASSERT_TRUE(undo->EndStep(position, true));

        EXPECT_FALSE(undo->IsStepOpen());
        EXPECT_EQ(undo->GetSlot(), slot);
        EXPECT_EQ(undo->GetFileIndex(), fileIndex);
        EXPECT_EQ(undo->GetLevel(), static_cast<uint32_t>(level));
        EXPECT_EQ(undo->GetUndoName(), undoName);
        EXPECT_EQ(undo->CanUndo(), canUndo);
        EXPECT_EQ(undo->GetRedoName(), c.undos > 0 ? Name(level + 1) : QString());
        EXPECT_EQ(undo->CanRedo(), c.undos > 0);
        EXPECT_EQ(target.state, State(level));
        // Walking all the way up and then down to level 0 shows that each snapshot survived, not
        // just the one next to the cancelled step.
        for (int n = level + 1; n <= c.actions; ++n) {
            ASSERT_TRUE(undo->Redo(error)) << error.toStdString();
            ASSERT_EQ(target.state, State(n)) << "redo to " << n;
            EXPECT_EQ(undo->GetUndoName(), Name(n));
        }
        EXPECT_FALSE(undo->CanRedo());
        for (int n = c.actions - 1; n >= 0; --n) {
            ASSERT_TRUE(undo->Undo(error)) << error.toStdString();
            ASSERT_EQ(target.state, State(n)) << "undo to " << n;
        }
    }
}

TEST_F(ProgUndoTest, TemporaryFilesAreTheOwnersOnlyAndGoWithTheHistory)
{
    QTemporaryDir current;
    ASSERT_TRUE(current.isValid());
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QString savedCurrent = QDir::currentPath();
    // The directory named here does not exist, so the history has to fall back to the current
    // directory, which is a fresh one for this test.
    qputenv("TMPDIR", QFile::encodeName(current.filePath(QStringLiteral("missing"))));
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    auto history = std::make_unique<CProgUndo>(&target);
    // The files are created in the constructor, so the environment and the current directory can
    // be put back right after it.
    qputenv("TMPDIR", savedTmp);
    QDir::setCurrent(savedCurrent);

    QStringList paths;
    for (uint32_t i = 0; i < CProgUndo::kFiles; ++i) {
        const QString path = history->GetTempFilePath(i);
        ASSERT_FALSE(path.isEmpty()) << i;
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QFileInfo(current.path()).absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("und"))) << info.fileName().toStdString();
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        // Readable and writable by the owner, with no rights for group or others.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        paths << path;
    }
    EXPECT_EQ(paths.size(), static_cast<qsizetype>(CProgUndo::kFiles));
    // removeDuplicates returns how many entries it dropped and works in place, hence the temporary
    // copy.
    EXPECT_EQ(QStringList(paths).removeDuplicates(), 0);
    // Destroyed explicitly while the directory still exists; otherwise the removal of the
    // directory could account for the missing files.
    history.reset();
    for (const QString& path : paths)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
}

TEST_F(ProgUndoTest, AFailedRestoreDisablesTheHistoryForGood)
{
    ActUpTo(3);
    target.throwOnLoad = true;
    QString error;
    EXPECT_FALSE(undo->Undo(error));
    // The text comes from the exception raised in the target. The load refused further down raises
    // none and leaves the text empty.
    EXPECT_EQ(error, QStringLiteral("Données inattendues"));
    EXPECT_TRUE(undo->HasError());
    EXPECT_FALSE(undo->IsRestoring());
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(undo->CanRedo());
    EXPECT_EQ(undo->BeginStep(QStringLiteral("later")), CProgUndo::kNoPosition);
    // The target could load again from here on, yet the history must stay disabled.
    target.throwOnLoad = false;
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(undo->CanRedo());

    // A load that fails without throwing stops the history the same way.
    RestartHistory();
    ActUpTo(3);
    target.refuseLoad = true;
    EXPECT_FALSE(undo->Undo(error));
    // The variable still held the message of the first failure, so this also shows that Undo
    // clears it.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(undo->CanUndo());
}

TEST_F(ProgUndoTest, ASnapshotThatCannotBeTakenOpensNoStepAndKeepsTheHistory)
{
    ActUpTo(3);
    QString error;
    ASSERT_TRUE(undo->Undo(error));
    // The step is tried at level 2 with State(3) still to redo. The refused snapshot must not
    // damage either side, which the undo and the two redos below confirm.
    target.refuseStore = true;
    EXPECT_EQ(undo->BeginStep(QStringLiteral("refused")), CProgUndo::kNoPosition);
    // A refused snapshot is not an error of the history, unlike a failed move to a file, which
    // stops it for good.
    EXPECT_FALSE(undo->HasError());
    target.refuseStore = false;
    ASSERT_TRUE(undo->Undo(error));
    EXPECT_EQ(target.state, State(1));
    ASSERT_TRUE(undo->Redo(error));
    EXPECT_EQ(target.state, State(2));
    ASSERT_TRUE(undo->Redo(error));
    EXPECT_EQ(target.state, State(3));
    EXPECT_EQ(undo->GetUndoName(), Name(3));
}

TEST_F(ProgUndoTest, ADamagedTemporaryFileIsAFailureNotASuccess)
{
    ActUpTo(12);
    // State(0) to State(9) are in this file, State(10) and State(11) in memory. Six bytes leave
    // the first length and two bytes of its snapshot.
    ASSERT_TRUE(QFile::resize(undo->GetTempFilePath(0), 6));
    QString error;
    ASSERT_TRUE(undo->Undo(error));
    ASSERT_TRUE(undo->Undo(error));
    EXPECT_EQ(target.state, State(10));
    // The next undo needs the first file back.
    EXPECT_FALSE(undo->Undo(error));
    EXPECT_TRUE(undo->HasError());
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_FALSE(undo->CanRedo());
    // PrepareRestore would have emptied the state, so the damaged file was noticed before the
    // target was touched.
    EXPECT_EQ(target.state, State(10));
}

// Holds every free descriptor so that no file can be created meanwhile.
class DescriptorExhaustion {
public:
    DescriptorExhaustion()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        // The lower soft limit keeps the loop below short; dup fails once no number under 64 is
        // free. Descriptor 0 has to be open, or the loop would end at once and hold nothing.
        low.rlim_cur = 64;
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::dup(0)) >= 0;)
            m_held.push_back(fd);
    }
    ~DescriptorExhaustion()
    {
        for (int fd : m_held)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }

private:
    rlimit m_saved{};
    std::vector<int> m_held;
};

TEST_F(ProgUndoTest, AMissingTemporaryFileStopsTheHistoryAtTheFirstMove)
{
    // Only the new history meets the exhaustion: closing the fixture's files
    // needs none, but the sanitizers' checks of those calls do.
    undo.reset();
    {
        // The inner block gives the descriptors back before the steps run, so what remains of the
        // shortage is a history without files.
        DescriptorExhaustion exhaustion;
        RestartHistory();
    }
    ASSERT_TRUE(undo->GetTempFilePath(0).isEmpty());
    // Nine snapshots fit into memory and need no file. The tenth fills the last slot and forces
    // the move, which fails.
    ActUpTo(9);
    EXPECT_EQ(undo->BeginStep(Name(10)), CProgUndo::kNoPosition);
    EXPECT_TRUE(undo->HasError());
    EXPECT_FALSE(undo->CanUndo());
    QString error;
    // Once stopped, the history answers true and does nothing; only the call in which a restore
    // fails returns false.
    EXPECT_TRUE(undo->Undo(error));
    EXPECT_EQ(target.state, State(9));
}

}  // namespace
