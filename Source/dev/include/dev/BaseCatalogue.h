// The reader of the catalogue text files (".tk7"): significant lines, tokens,
// the header line, and the one error type of every catalogue.
#pragma once

#include "base/BaseException.h"

#include <QString>

#include <cstdint>
#include <memory>

class CBaseFile;

// A syntax or content error of a catalogue file.
class CBaseCatalogException : public CBaseException {
public:
    // Error types and the string numbers of their texts.
    enum Type : int {
        kBadString = 0,            // 37158
        kUnexpectedString = 1,     // 37159
        kRegisterRefused = 2,      // 37160
        kPerformanceRefused = 3,   // 37161
        kIncompatibleVersion = 4,  // 37166
        kUnknownReference = 5,     // 37219
        kStringTooLong = 6,        // 37220
        kVersionMismatch = 7,      // 37549
        kUnknown = -1,             // 38051
    };
    static constexpr qsizetype kMessageBufferSize = 2048;

    explicit CBaseCatalogException(QString fileName, int type = kBadString);

    // The type's text, prefixed with the file name and " : " for every type
    // but 4, cut to a buffer of bufferSize characters (terminator included).
    bool GetErrorMessage(QString& text, qsizetype bufferSize) const;
    bool GetErrorMessage(QString& text) const override { return GetErrorMessage(text, kMessageBufferSize); }
    const char* what() const noexcept override { return "catalogue error"; }

    std::int32_t line = 0;
    QString firstText;
    QString secondText;
    std::int32_t maximum = 0;
    QString fileName;
};

class CBaseCatalogue {
public:
    CBaseCatalogue();
    virtual ~CBaseCatalogue();
    CBaseCatalogue(const CBaseCatalogue&) = delete;
    CBaseCatalogue& operator=(const CBaseCatalogue&) = delete;

    // Both counters to -1, no comment open, the file dropped.
    void Reset();
    // Resets the reader and opens `path` as the file to read; false when it
    // cannot be opened (the reader then has no file).
    bool OpenFile(const QString& path);
    // Deletes the file object, if any.
    void CloseFile();
    CBaseFile* GetFile() const { return m_file.get(); }

    // The next significant line, comments removed and trimmed; false at the end
    // of the file (the line may then still hold the last line).
    bool ReadLine(QString& line);
    // Cuts the first token off the line; false when no text remains after it
    // (the token is then the whole line, which stays as it was).
    bool GetToken(QString& line, QString& token, bool upperCase);
    // GetToken; type 0 with the token unless the text-remains result equals
    // moreExpected.
    bool ExpectToken(QString& line, QString& token, bool moreExpected, bool upperCase);
    // The next token of the current line, upper-cased, must be the keyword and
    // leave text after it exactly when moreExpected; else type 1.
    bool ExpectKeyword(const QString& keyword, bool moreExpected);
    // The next token of the current line as a decimal number ("%lu": its leading
    // digits, 0 when it does not start with a digit).
    std::uint32_t ReadNumber(bool moreExpected);
    // Reads and checks the header line; stores the date and, when given, the
    // low 8 bits of each version number.
    void ReadHeader(std::uint16_t* major, std::uint16_t* minor);

    // How the first token of a list line is kept and compared with the end keyword.
    enum class FirstToken { kUpper, kAsWritten, kAsWrittenComparedAsWritten };
    // The next line of a list that ends on `endKeyword`; its first token is cut
    // into `first` and `more` tells whether text follows. False on the end
    // line; type 1 when the file ends inside the list.
    bool NextListLine(const QString& endKeyword, QString& first, bool& more,
                      FirstToken mode = FirstToken::kUpper);
    // The next line must be the keyword alone.
    void ExpectLine(const QString& keyword);
    // The next token of the current line, which must be followed by more text
    // exactly when `moreExpected`.
    QString NextToken(bool moreExpected, bool upperCase = true);
    // A decimal token ("%lu"); type 0 when it does not start with a digit.
    std::uint32_t CheckedNumber(const QString& token) const;
    std::uint32_t NextNumber(bool moreExpected);

    [[noreturn]] void ThrowBadString(const QString& text, std::int32_t tokenCounter) const;
    [[noreturn]] void ThrowUnexpectedString(const QString& read, const QString& expected,
                                            std::int32_t tokenCounter) const;
    [[noreturn]] void ThrowStringTooLong(const QString& text, std::int32_t maximum) const;
    [[noreturn]] void ThrowIncompatibleCatalogue() const;
    [[noreturn]] void ThrowVersionMismatch() const;
    [[noreturn]] void ThrowError(int type, const QString& first, const QString& second) const;

    // The version that a header which does not parse gives; every version
    // check rejects it.
    static constexpr std::uint16_t kUnknownVersion = 255;

    QString& CurrentLine() { return m_line; }
    std::int32_t GetTokenCounter() const { return m_tokenCounter; }
    std::int32_t GetLineCounter() const { return m_lineCounter; }
    const QString& GetDate() const { return m_date; }

    std::uint16_t versionMajor = kUnknownVersion;
    std::uint16_t versionMinor = kUnknownVersion;
    std::int32_t lastErrorCode = -1;

protected:
    CBaseCatalogException MakeException(int type) const;
    // The file that errors raised while no file is open are reported against.
    void SetLastFileName(const QString& name) { m_lastFileName = name; }

private:
    // Removes the comments of a raw line; false when the whole line is comment.
    bool StripComments(QString& line);

    QString m_line;
    std::int32_t m_tokenCounter = -1;
    std::int32_t m_lineCounter = -1;
    QString m_date;
    bool m_commentOpen = false;
    std::unique_ptr<CBaseFile> m_file;
    QString m_lastFileName;
};

// The decimal number at the start of a token ("%lu"), 0 when it has none.
std::uint32_t ParseCatalogueNumber(const QString& token);
