/*
 * Reads a controller's data-log area and writes it out as CSV files, one for each channel group
 * that is enabled. The orders run in a fixed sequence: state, stop if needed, size and region
 * offsets, one background read of area and labels, then the closing order once the files are done.
 * Decoding starts only after the background read has ended without error, and a group that fails
 * does not hold back the others.
 */
#include "datalog/DatalogReader.h"

#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include "base/BaseUserInteraction.h"
#include "base/FctLabelTable.h"

namespace {
constexpr std::int32_t kStopped = 22;
constexpr std::uint32_t kTextStopRunning = 37699;
constexpr std::uint32_t kTextNoDatalogs = 40033;
constexpr std::uint32_t kTextCannotCreate = 40034;
constexpr std::uint32_t kTextNotWritten = 40035;
constexpr std::uint32_t kTextWritten = 40036;
// An area of this size or less counts as holding no data log.
constexpr std::uint32_t kNoArea = 4;

// The summary of the reading in one box.
void Report(const QStringList& rangesNotWritten, const DatalogReadOutcome& outcome)
{
    QString text;
    // Either part may be missing; the line break keeps the two apart when both are shown, and with
    // neither there is no box.
    if (!outcome.notWritten.isEmpty())
        text = FormatText(LoadResString(kTextNotWritten),
                          {rangesNotWritten.join(QStringLiteral(", ")), outcome.notWritten.join(QStringLiteral(", "))}) +
               u'\n';
    if (!outcome.written.isEmpty()) {
        QString names;
        for (const QString& path : outcome.written)
            names += u'\n' + QFileInfo(path).fileName();
        text += FormatText(LoadResString(kTextWritten), {names});
    }
    if (!text.isEmpty())
        MessageBoxText(text, kBaseMbOk | kBaseMbIconInformation);
}
}  // namespace

// The outcome's close flag is set when there is no data log or once the groups have been handled.
// A failed order, a refused stop or a cancel returns without it, and the dialog stays open for
// another try.
DatalogReadOutcome ReadDatalogs(IDatalogController& controller, IDatalogReadUi& ui, const DatalogReadRequest& request,
                                const QDateTime& now)
{
    DatalogReadOutcome outcome;
    std::int32_t state = 0;
    if (!controller.ReadEtat(&state))
        return outcome;
    if (state != kStopped) {
        if (MessageBoxId(kTextStopRunning, kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes)
            return outcome;
        std::int32_t result = 0;
        if (!controller.StopTarget(&result))
            return outcome;
    }
    std::uint32_t size = 0;
    std::array<std::uint32_t, 3> offsets{};
    std::int32_t result = 0;
    if (!controller.Ordre77(&size, offsets, &result))
        return outcome;
    if (size <= kNoArea) {
        MessageBoxId(kTextNoDatalogs, kBaseMbOk | kBaseMbIconInformation);
        outcome.close = true;
        return outcome;
    }
    // The size comes from the controller: it never sizes more than the
    // largest area.
    if (size > kDatalogAreaMax)
        return outcome;
    // Rounds up to whole blocks, so that a size of 3000 is read as 4096.
    size = (size + kDatalogAreaBlock - 1) / kDatalogAreaBlock * kDatalogAreaBlock;
    // 0xFF is also the erased mark that ends a region, so bytes the answer leaves unfilled decode
    // as the end of the records.
    std::vector<std::uint8_t> area(size, 0xFF);
    // The label zone is long to read too: one wait, whose bar fills once,
    // covers it with the area.
    std::vector<std::uint8_t> labels(CFctLabelTable::kSize, 0);
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    std::int32_t readResult = 0;
    if (!controller.StartReadAsync(area.data(), size, size, labels.data(), &readResult, &done))
        return outcome;
    const bool read = ui.WaitUntil(done);
    // The worker writes into locals of this function, so even a cancelled wait must last until it
    // has finished. The event is manual-reset: after a normal wait it is still set and this
    // returns at once.
    done.Wait();
    if (!read || readResult != 0)
        return outcome;

    ui.SetBusy(true);
    const QDate date = now.date();
    const QTime time = now.time();
    const QString stamp =
        DatalogStamp(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
    DatalogLayout layout;
    layout.settings = request.settings;
    layout.decimalSeparator = request.decimalSeparator;
    layout.labelTable = labels.data();

    QStringList rangesNotWritten;
    for (int group = 0; group < kDatalogGroups; ++group) {
        // Group 0 is code 64 (channels 1-8), 65 is 9-16 and 66 is 17-24; offsets and file names
        // follow the same order.
        const int code = kDatalogFirstGroupCode + group;
        if (layout.GroupMask(code) == 0)
            continue;
        const QString name = DatalogStampedName(request.fileNames[static_cast<std::size_t>(group)], stamp);
        const auto notWritten = [&] {
            rangesNotWritten << DatalogRangeText(code);
            outcome.notWritten << name;
        };
        std::string text;
        // A region without any record for this group also counts as not written, and no file is
        // created for it.
        if (!DatalogDecodeRecords(text, area.data(), area.size(), offsets[static_cast<std::size_t>(group)], layout,
                                  code) ||
            text.empty()) {
            notWritten();
            continue;
        }
        // A folder typed in the dialog that does not exist yet is made.
        QDir().mkpath(request.directory);
        const QString path = QDir(request.directory).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            MessageBoxIdStr(kTextCannotCreate, name, kBaseMbOk | kBaseMbIconError);
            notWritten();
            continue;
        }
        const std::string header = DatalogBuildHeader(layout, code);
        // The flush brings out write errors, such as a full disk, while the partial file can still
        // be removed and reported.
        if (file.write(header.data(), static_cast<qint64>(header.size())) != static_cast<qint64>(header.size()) ||
            file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
            !file.flush()) {
            file.remove();
            MessageBoxIdStr(kTextCannotCreate, name, kBaseMbOk | kBaseMbIconError);
            notWritten();
            continue;
        }
        outcome.written << path;
    }
    ui.SetBusy(false);
    Report(rangesNotWritten, outcome);
    // Sent even when some groups failed, since the controller's part of the reading is over.
    controller.Ordre83(&result);
    outcome.close = true;
    return outcome;
}
