/*
 * Lets Qt strings use the code page 1252 conversions for standard strings, handing the input over
 * as a view without copying it.
 */
#include "platform/CodePage1252Qt.h"

#include "platform/CodePage1252.h"

namespace k52::platform {

QString DecodeCp1252(QByteArrayView bytes)
{
    return QString::fromStdU16String(
        DecodeCp1252(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))));
}

QByteArray EncodeCp1252(QStringView text)
{
    const std::string bytes = EncodeCp1252(
        std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
    // The explicit size keeps any zero bytes inside the result.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool FitsCp1252(QStringView text)
{
    return FitsCp1252(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

}  // namespace k52::platform
