/*
 * Supplies the MIME type, process token and window ids that mark transfer records, and wraps and
 * unwraps the record bytes; the token and the id counter are set up once per process, on first
 * use.
 */
#include "dnd/IhmTransfer.h"

#include <QMimeData>
#include <QRandomGenerator>

#include <atomic>

QString GetDiagramClipboardFormat()
{
    return QStringLiteral("application/x-k52-corvadine4");
}

std::uint32_t GetMainWindowToken()
{
    // Drawn again while 0, so a zero token field never matches this process.
    static const std::uint32_t token = [] {
        std::uint32_t value = 0;
        while (value == 0)
            value = QRandomGenerator::system()->generate();
        return value;
    }();
    return token;
}

std::uint32_t AllocateTransferWindowId()
{
    // Setting the low bit makes the start non-zero. After 0xFFFFFFFF the counter wraps to 0, which
    // the loop below skips, so the next id is 1.
    static std::atomic<std::uint32_t> next{QRandomGenerator::system()->generate() | 1u};
    std::uint32_t id = 0;
    while (id == 0)
        id = next.fetch_add(1);
    return id;
}

std::unique_ptr<QMimeData> MakeTransferMimeData(const QByteArray& record)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(GetDiagramClipboardFormat(), record);
    return data;
}

std::optional<QByteArray> TransferRecordOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(GetDiagramClipboardFormat()))
        return std::nullopt;
    return data->data(GetDiagramClipboardFormat());
}
