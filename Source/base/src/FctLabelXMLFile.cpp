/*
 * Maintains an XML file of label texts in which each section is one element under a common root.
 * Both writers and RemoveSection follow the same path: load the whole file into a DOM, replace or
 * drop one section, then write the whole DOM back, so the other sections survive. The writers
 * share RewriteSection and differ in the callback that fills the fresh element. No document is
 * kept between calls, so the file on disk is the state they share. A false result from them means
 * that the file could not be used or could not be saved.
 */
#include "base/FctLabelXMLFile.h"

#include "base/BaseUserInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pugixml.hpp>

#include <memory>
#include <new>
#include <sstream>

namespace {

constexpr uint32_t kTextXmlUnavailable = 41835;
const char kRoot[] = "Labels";

// The label file as a DOM: loaded when it exists, a new "Labels" document
// otherwise. Null when the file cannot be used: it does not parse or has
// another root (left untouched, nothing said), or the DOM cannot be made.
std::unique_ptr<pugi::xml_document> LoadLabelDocument(const QString& path)
{
    std::unique_ptr<pugi::xml_document> document;
    try {
        document = std::make_unique<pugi::xml_document>();
    } catch (const std::bad_alloc&) {
        MessageBoxId(kTextXmlUnavailable, kBaseMbOk);
        return nullptr;
    }
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = file.readAll();
        // A file with nothing but white space is treated like a missing one: the DOM stays empty
        // and gets its root below, where parsing it would have failed.
        if (!bytes.trimmed().isEmpty()) {
            if (!document->load_buffer(bytes.constData(), bytes.size()))
                return nullptr;
        }
    }
    // The root name is compared with its exact case, unlike the section names in FindSection.
    pugi::xml_node root = document->document_element();
    if (!root)
        root = document->append_child(kRoot);
    else if (std::string_view(root.name()) != kRoot)
        return nullptr;
    return document;
}

pugi::xml_node FindSection(const pugi::xml_document& document, const QString& section)
{
    for (pugi::xml_node child : document.document_element().children()) {
        if (child.type() == pugi::node_element
            && QString::fromUtf8(child.name()).compare(section, Qt::CaseInsensitive) == 0)
            return child;
    }
    // A null node tests false, which is how callers see that the section is absent.
    return {};
}

bool SaveLabelDocument(const pugi::xml_document& document, const QString& path)
{
    // A user folder made here is the user's alone.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return false;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The document is turned into text in memory first, so the number of bytes to expect from the
    // write is known.
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    const std::string text = out.str();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The labels are the user's alone, whether the file is new or not.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // An error (-1) and a short write both differ from the full size; cancelling keeps the
    // previous file in place.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    // QSaveFile works on a temporary file until this point, so a failure earlier leaves the old
    // labels as they were.
    return file.commit();
}

// XML 1.0 cannot hold most C0 controls, U+FFFE, U+FFFF or a lone surrogate,
// not even as a reference: they are written as U+FFFD.
QString XmlSafeText(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        // A valid pair has to be recognised here, because IsLabelCharacter sees one UTF-16 unit
        // and refuses either half. D83D followed by DE00 is kept, while D83D at the end of the
        // text becomes U+FFFD.
        const bool pair = QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            safe += text[i];
            safe += text[++i];
        } else if (!IsLabelCharacter(ch)) {
            safe += QChar(QChar::ReplacementCharacter);
        } else {
            safe += text[i];
        }
    }
    return safe;
}

void AppendText(pugi::xml_node parent, const char* name, const QString& text)
{
    // U+0000 has already been replaced by XmlSafeText, so the zero-terminated string passed on is
    // not cut short.
    parent.append_child(name).text().set(XmlSafeText(text).toUtf8().constData());
}

void AppendLabelFields(pugi::xml_node entry, const LabelText& text)
{
    AppendText(entry, "Label", text.label);
    AppendText(entry, "Default_Value", QString::number(text.defaultValue));
    AppendText(entry, "unite", text.unit);
    AppendText(entry, "Decimal", FormatLabelDecimals(text.decimals));
}

// Opens the file, drops the section's old element and appends a new empty one.
template <typename Fill>
bool RewriteSection(const QString& path, const QString& section, Fill fill)
{
    auto document = LoadLabelDocument(path);
    if (!document)
        return false;
    pugi::xml_node root = document->document_element();
    // The old element goes before the new one is appended, so a rewritten section moves to the end
    // of the root.
    if (pugi::xml_node old = FindSection(*document, section))
        root.remove_child(old);
    const QByteArray name = section.toUtf8();
    fill(root.append_child(name.constData()), name);
    return SaveLabelDocument(*document, path);
}

// Entry numbers start at 1: index 0 in section EVENT gives EVENT_1.
QByteArray EntryName(const QByteArray& section, std::size_t index)
{
    return section + '_' + QByteArray::number(static_cast<qulonglong>(index + 1));
}

}  // namespace

bool IsLabelCharacter(char16_t ch)
{
    if (ch < 0x20)
        return ch == u'\t' || ch == u'\n' || ch == u'\r';
    return !QChar::isSurrogate(ch) && ch != 0xFFFE && ch != 0xFFFF;
}

// The result is 1 over a power of ten: 0 gives "1/1" and 3 gives "1/1000". A negative count is
// treated as 0.
QString FormatLabelDecimals(int decimals)
{
    return QStringLiteral("1/1") + QString(qMax(decimals, 0), u'0');
}

bool CFctLabelXMLFile::WriteSection(const QString& path, const QString& section,
                                    const std::vector<LabelText>& texts)
{
    // The shorter of the list and m_entryCount sets the number of entries. Nothing is padded, so
    // an empty list leaves an empty section element.
    return RewriteSection(path, section, [&](pugi::xml_node element, const QByteArray& name) {
        for (std::size_t i = 0; i < texts.size() && i < static_cast<std::size_t>(m_entryCount); ++i)
            AppendLabelFields(element.append_child(EntryName(name, i).constData()), texts[i]);
    });
}

bool CFctLabelXMLFile::WriteEventSection(const QString& path, const std::vector<EventLabelText>& texts)
{
    return RewriteSection(path, QStringLiteral("EVENT"), [&](pugi::xml_node element, const QByteArray& name) {
        for (std::size_t i = 0; i < texts.size() && i < static_cast<std::size_t>(m_entryCount); ++i) {
            pugi::xml_node entry = element.append_child(EntryName(name, i).constData());
            AppendText(entry, "Label", texts[i].name);
            AppendLabelFields(entry.append_child("EVENT_DATA_1"), texts[i].data1);
            AppendLabelFields(entry.append_child("EVENT_DATA_2"), texts[i].data2);
        }
    });
}

bool CFctLabelXMLFile::RemoveSection(const QString& path, const QString& section)
{
    auto document = LoadLabelDocument(path);
    if (!document)
        return false;
    // A section that is not there is no error: the file is still saved and the result is that of
    // the save. For a missing file this creates one with an empty root.
    if (pugi::xml_node old = FindSection(*document, section))
        document->document_element().remove_child(old);
    return SaveLabelDocument(*document, path);
}

// A missing file counts as empty, but one that does not parse or has another root does not, since
// it may hold something else.
bool CFctLabelXMLFile::IsFileEmpty(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    pugi::xml_document document;
    if (!document.load_file(QFile::encodeName(path).constData()))
        return false;
    const pugi::xml_node root = document.document_element();
    return std::string_view(root.name()) == kRoot && !root.first_child();
}
