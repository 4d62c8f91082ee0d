/*
 * Decides whether an operation on a password-protected controller may go on. The controller is
 * asked for its state first: without a password, or with one accepted, the answer is yes at once,
 * and a blocked controller is reported with its waiting time. Otherwise the person is asked, the
 * entry is compared here and the verdict goes to the controller, again and again until it accepts
 * or blocks, a call fails, or the person gives up.
 */
#include "connexion/ControllerPassword.h"

#include <array>
#include <cstring>

#include "base/BaseUserInteraction.h"
#include "connexion/AccessCodes.h"
#include "dll/DllK52DC46.h"
#include "platform/CodePage1252Qt.h"

namespace {
constexpr std::int32_t kNoPassword = 30;
constexpr std::int32_t kBlocked = 33;
constexpr std::int32_t kAccepted = 0;
constexpr std::uint16_t kEnteredCode = 1;

constexpr std::uint32_t kTextMinutesLeft = 38028;
constexpr std::uint32_t kTextLessThanAMinute = 38038;
constexpr std::uint32_t kTextWriteBlocked = 37096;
constexpr std::uint32_t kTextReadBlocked = 38231;
constexpr std::uint32_t kTextCompareNotDone = 37067;
constexpr std::uint32_t kTextReadNotDone = 37069;
constexpr std::uint32_t kTextWriteNotDone = 37068;
constexpr std::uint32_t kTextNoDebugging = 37070;

// Zeroes a record that held a password when it goes out of scope.
template <std::size_t N>
struct WipedRecord {
    std::array<std::uint8_t, N> bytes{};
    ~WipedRecord()
    {
        // Written through a volatile pointer, because the compiler may drop plain writes to an
        // object about to end.
        volatile std::uint8_t* bytePointer = bytes.data();
        for (std::size_t i = 0; i < N; ++i)
            bytePointer[i] = 0;
    }
};

// The controller keeps twice the minutes left in the second byte.
QString MinutesLeft(std::uint8_t halfMinutes)
{
    // 0 and 1 are less than a minute; 7 gives 7 >> 1 = 3 minutes.
    if (halfMinutes < 2)
        return LoadResString(kTextLessThanAMinute);
    return FormatText(LoadResString(kTextMinutesLeft), {QString::number(halfMinutes >> 1)});
}

void ShowTwo(std::uint32_t first, const QString& second)
{
    // Both texts go in by one arg call, so that a place marker inside the first is not filled with
    // the second.
    MessageBoxText(QStringLiteral("%1\n\n%2").arg(LoadResString(first), second), kBaseMbOk);
}

// The typed text into the record's 8-byte field with its terminating zero;
// false when it does not fit.
bool FillEntered(const QString& typed, std::array<std::uint8_t, kAccessRecordBytes>& entered)
{
    QByteArray bytes = k52::platform::EncodeCp1252(typed);
    // The text starts after the 2-byte code. Empty text also fits and leaves the field zero;
    // MatchAccessCodes then refuses it.
    const bool fits = CopyCStringToBuffer(bytes, entered.data() + 2, kAccessTextBytes) == 1;
    // The code of an entry is not compared with the stored one, but it must lie in 1 to 9999 for
    // the match to go on.
    if (fits)
        std::memcpy(entered.data(), &kEnteredCode, 2);
    // This copy held the password too, so it is cleared whether it fitted or not.
    bytes.fill('\0');
    return fits;
}

void ShowRefusal(int operation, std::uint8_t halfMinutes)
{
    switch (operation) {
    case kPasswordForCompare:
        ShowTwo(kTextCompareNotDone, MinutesLeft(halfMinutes));
        break;
    case kPasswordForRead:
        ShowTwo(kTextReadNotDone, MinutesLeft(halfMinutes));
        break;
    case kPasswordForWrite:
        ShowTwo(kTextWriteNotDone, MinutesLeft(halfMinutes));
        break;
    case kPasswordForDebug:
        MessageBoxId(kTextNoDebugging, kBaseMbOk);
        break;
    default:
        MessageBoxText(MinutesLeft(halfMinutes), kBaseMbOk);
        break;
    }
}
}  // namespace

int CheckTargetPassword(CDllK52DC46* loader, int operation, const PasswordAsker& ask)
{
    if (!loader)
        return 0;
    WipedRecord<32> exchange;
    WipedRecord<kAccessRecordBytes> reference;
    std::int32_t result = 0;
    if (!loader->ExistePasswd(kLoaderController, exchange.bytes.data(), &result, reference.bytes.data()))
        return 0;
    if (result == kNoPassword || result == kAccepted)
        return 1;
    if (result == kBlocked) {
        // Blocked before any entry: each operation but the write gets the read text here, unlike
        // in ShowRefusal.
        ShowTwo(operation == kPasswordForWrite ? kTextWriteBlocked : kTextReadBlocked, MinutesLeft(exchange.bytes[1]));
        return 0;
    }
    std::int32_t previous = kPasswordFirstRequest;
    for (;;) {
        // A missing asker counts as giving up. `previous` lets the asker tell a first request from
        // a refused entry.
        std::optional<QString> typed = ask ? ask(previous, exchange.bytes[0]) : std::nullopt;
        if (!typed)
            return 0;
        // Made anew in each pass, so that one entry is wiped before the next is asked for.
        WipedRecord<kAccessRecordBytes> entered;
        const bool fits = FillEntered(*typed, entered.bytes);
        typed->fill(QChar(u'\0'));
        if (!fits)
            return 0;
        // The controller gets the verdict, 1 or 0, in the first byte; the entered record is not
        // passed on.
        exchange.bytes[0] = MatchAccessCodes(entered.bytes.data(), reference.bytes.data()) ? 1 : 0;
        if (!loader->VerifPasswd(kLoaderController, exchange.bytes.data(), &result))
            return 0;
        if (result == kAccepted)
            return 1;
        if (result == kBlocked) {
            ShowRefusal(operation, exchange.bytes[1]);
            return 0;
        }
        // Any other code means that the entry was refused but another try is left.
        previous = result;
    }
}
