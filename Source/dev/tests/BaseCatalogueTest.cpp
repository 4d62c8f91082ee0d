/*
 * Checks the catalogue reader on small files that each test writes to a temporary folder. The
 * tests go from raw lines through tokens and numbers to the header, then cover the error texts and
 * a scrambled file read back. Line numbers are counted from zero throughout, in the error messages
 * too.
 */
#include "DevTestSupport.h"

#include "base/BaseFile.h"
#include "dev/BaseCatalogue.h"
#include "dev/DevEncrypt.h"
#include "dev/DevTempFolder.h"
#include "platform/CodePage1252.h"

#include <QFile>

#include <functional>
#include <optional>

namespace {

class BaseCatalogueTest : public DevTest {
protected:
    // Writes a plain catalogue file and opens it in the reader.
    void Open(const QByteArray& content, const char* name = "K7dc15_ctlg.tk7")
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing writes out the buffered bytes before the reader opens the same path.
        file.close();
        ASSERT_TRUE(reader.OpenFile(path));
    }

    // Runs `read` and returns the catalogue error it raised.
    template <typename Read>
    std::optional<CBaseCatalogException> Raised(Read read)
    {
        // An empty result means that nothing was raised. Only catalogue errors are caught; another
        // exception goes on to the test framework.
        try {
            read();
        } catch (const CBaseCatalogException& error) {
            return error;
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
    CBaseCatalogue reader;
};

TEST_F(BaseCatalogueTest, SignificantLinesDropCommentsAndCountEveryRawLine)
{
    Open("ENTREES $ note $ SEPAREES\n"
         "\n"
         "   // only a comment\n"
         "ONGLET $ start of a note\n"
         "still inside the note\n"
         "end of note $ AFTER  \n"
         "A // B $ C\n"
         "x $Y\n"
         "\tTAB\t\r\n"
         "LAST");
    struct Expected {
        const char* line;
        int counter;
        bool more;
    };
    const Expected expected[] = {
        {"ENTREES  SEPAREES", 0, true}, {"ONGLET", 3, true}, {"AFTER", 5, true},
        {"A", 6, true},  // a '$' after "//" still opens a comment ...
        {"Y", 7, true},  // ... which the next '$' closes
        {"TAB", 8, true}, {"LAST", 9, false},
    };
    for (const Expected& e : expected) {
        QString line;
        EXPECT_EQ(reader.ReadLine(line), e.more) << e.line;
        EXPECT_EQ(line, QString::fromLatin1(e.line));
        EXPECT_EQ(reader.GetLineCounter(), e.counter) << e.line;
        // Each new line resets the token counter to -1.
        EXPECT_EQ(reader.GetTokenCounter(), -1);
    }
    // A read past the end also has to empty the caller's string, not just return false.
    QString line = QStringLiteral("stale");
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_TRUE(line.isEmpty());
}

TEST_F(BaseCatalogueTest, TokensAndNumbers)
{
    Open("ENTREES $ note $ SEPAREES\n12AB AB 007\n");
    QString& line = reader.CurrentLine();
    reader.ReadLine(line);
    QString token;
    EXPECT_TRUE(reader.GetToken(line, token, false));
    EXPECT_EQ(token, QStringLiteral("ENTREES"));
    EXPECT_FALSE(reader.GetToken(line, token, false));
    EXPECT_EQ(token, QStringLiteral("SEPAREES"));
    EXPECT_FALSE(reader.GetToken(line, token, false));  // the last token stays on the line
    EXPECT_EQ(token, QStringLiteral("SEPAREES"));
    // The counter starts at -1 and rises with each call, even one that returns the last token
    // again: three calls give 2.
    EXPECT_EQ(reader.GetTokenCounter(), 2);

    reader.ReadLine(line);
    // Digits are read up to the first other character, so 12AB gives 12 and AB gives 0 without an
    // error. The final 007 is accepted with false and stays on the line, where the same token
    // raises an error with true.
    EXPECT_EQ(reader.ReadNumber(true), 12u);
    EXPECT_EQ(reader.ReadNumber(true), 0u);
    EXPECT_EQ(reader.ReadNumber(false), 7u);
    const auto error = Raised([&] { reader.ReadNumber(true); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetType(), CBaseCatalogException::kBadString);
    EXPECT_EQ(error->firstText, QStringLiteral("007"));
    EXPECT_EQ(error->line, 1);

    // A number too large for 32 bits stops at the maximum, and one with a minus sign gives 0.
    EXPECT_EQ(ParseCatalogueNumber(QStringLiteral("99999999999")), 0xFFFFFFFFu);
    EXPECT_EQ(ParseCatalogueNumber(QStringLiteral("-5")), 0u);
}

TEST_F(BaseCatalogueTest, HeaderLine)
{
    struct Case {
        const char* line;
        int major, minor;  // -1: an error is expected
        int type;
        const char* first;
        const char* second;
    };
    // Version parts are cut to a byte: 258 becomes 2. A malformed version gives 255 for both parts
    // and no error. A wrong keyword reports the text read and the one expected, while a surplus
    // word reports the version before it, not the word itself.
    const Case cases[] = {
        {"CATALOGUEK5 DATE 14/03/2017 VERSION 1.2", 1, 2, 0, "", ""},
        {"catalogueK5 date 14/03/2017 version 258.3", 2, 3, 0, "", ""},
        {"CATALOGUEK5 DATE d VERSION 1x2", 255, 255, 0, "", ""},
        {"CATALOGUEK5 DATE d VERSION 7.", 255, 255, 0, "", ""},
        {"CATALOGUEK5 14/03/2017 VERSION 1.2", -1, -1, 1, "14/03/2017", "DATE"},
        {"CATALOGUEK5 DATE d VERSION 1.2 EXTRA", -1, -1, 0, "1.2", ""},
        {"CATALOGUE DATE d VERSION 1.2", -1, -1, 1, "CATALOGUE", "CATALOGUEK5"},
    };
    for (const Case& c : cases) {
        Open(QByteArray("\n$ header $\n") + c.line + "\n");
        std::uint16_t major = 0, minor = 0;
        const auto error = Raised([&] { reader.ReadHeader(&major, &minor); });
        if (c.major >= 0) {
            ASSERT_FALSE(error) << c.line;
            EXPECT_EQ(major, c.major) << c.line;
            EXPECT_EQ(minor, c.minor) << c.line;
            continue;
        }
        ASSERT_TRUE(error) << c.line;
        EXPECT_EQ(error->GetType(), c.type) << c.line;
        EXPECT_EQ(error->line, 2) << c.line;
        EXPECT_EQ(error->firstText, QString::fromLatin1(c.first)) << c.line;
        EXPECT_EQ(error->secondText, QString::fromLatin1(c.second)) << c.line;
    }
    // Null pointers are accepted when the version is not wanted, and the date is kept in capitals.
    Open("CATALOGUEK5 DATE 14/mar/2017 VERSION 1.2");
    reader.ReadHeader(nullptr, nullptr);
    EXPECT_EQ(reader.GetDate(), QStringLiteral("14/MAR/2017"));
}

TEST_F(BaseCatalogueTest, AnEmptyFileFailsOnTheFirstKeyword)
{
    // With no line to read, the first keyword is compared with an empty text, so the error is that
    // of an unexpected string.
    Open("");
    const auto error = Raised([&] { reader.ReadHeader(nullptr, nullptr); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetType(), CBaseCatalogException::kUnexpectedString);
    EXPECT_TRUE(error->firstText.isEmpty());
}

TEST_F(BaseCatalogueTest, ACommentLeftOpenDoesNotReachTheNextFile)
{
    Open("A $ never closed\nB\n", "first.tk7");
    QString line;
    reader.ReadLine(line);
    // B lies inside the open comment, so the first file ends without another line. Opening the
    // second file has to clear that state, or NEXT would be swallowed as well.
    EXPECT_FALSE(reader.ReadLine(line));
    Open("NEXT\n", "second.tk7");
    reader.ReadLine(line);
    EXPECT_EQ(line, QStringLiteral("NEXT"));
}

TEST_F(BaseCatalogueTest, ErrorTexts)
{
    Open("\n\nFOO BAR\n");
    reader.ReadLine(reader.CurrentLine());
    auto error = Raised([&] { reader.ExpectKeyword(QStringLiteral("ENTREES"), false); });
    ASSERT_TRUE(error);
    QString text;
    error->GetErrorMessage(text);
    EXPECT_EQ(text, QStringLiteral("K7dc15_ctlg.tk7 : Erreur ligne 2, chaîne lue : FOO, chaîne attendue : ENTREES"));

    // Each case raises one kind of error on the file opened above and compares the full message. A
    // line number of -1 gives the text for an unknown error, and the message for an incompatible
    // catalogue is the only one here without the file name.
    struct Case {
        std::function<void()> raise;
        const char* text;
    };
    const Case cases[] = {
        {[&] { reader.ThrowBadString(QStringLiteral("XYZ"), 0); },
         "K7dc15_ctlg.tk7 : Erreur ligne 2, chaîne incorrecte : XYZ"},
        {[&] { reader.ThrowBadString(QStringLiteral("XYZ"), -1); }, "K7dc15_ctlg.tk7 : Erreur inconnue"},
        {[&] { reader.ThrowStringTooLong(QStringLiteral("ABCDEFGHIJ"), 8); },
         "K7dc15_ctlg.tk7 : La chaîne 'ABCDEFGHIJ' est trop longue (taille maximum : 8)."},
        {[&] { reader.ThrowError(5, {}, QStringLiteral("Contrôleur 5174XXXX")); },
         "K7dc15_ctlg.tk7 : L'élément de référence catalogue Contrôleur 5174XXXX n'existe pas dans le fichier "
         "catalogue."},
        {[&] { reader.ThrowError(2, QStringLiteral("5174ABCD"), {}); },
         "K7dc15_ctlg.tk7 : Erreur lors de la lecture du contrôleur 5174ABCD."},
        {[&] {
             // This error is raised by another object than reader, which has to open the file
             // itself for the name to appear in its message.
             catalogue.OpenFile(dir.filePath(QStringLiteral("K7dc15_ctlg.tk7")));
             catalogue.ThrowPerformanceError(12);
         },
         "K7dc15_ctlg.tk7 : Erreur lors de la lecture du modèle de performances N°12"},
        {[&] { reader.ThrowVersionMismatch(); },
         "K7dc15_ctlg.tk7 : La version de ce fichier ne correspond pas à la version du catalogue."},
        {[&] { reader.ThrowIncompatibleCatalogue(); },
         "La version actuelle est incompatible avec le nouveau catalogue. Veuillez contacter le service "
         "commercial Halvorn pour obtenir une nouvelle version de vexa soft"},
    };
    for (const Case& c : cases) {
        error = Raised(c.raise);
        ASSERT_TRUE(error) << c.text;
        error->GetErrorMessage(text);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST_F(BaseCatalogueTest, MessagesAreCutToTheBuffer)
{
    Open("X\n");
    reader.ReadLine(reader.CurrentLine());
    // The limit of 12 counts a closing NUL, so 11 characters remain. One message begins with the
    // file name and the other does not, and both are cut the same way.
    for (const int type : {CBaseCatalogException::kBadString, CBaseCatalogException::kIncompatibleVersion}) {
        const auto error = Raised([&] { reader.ThrowError(type, QStringLiteral("X"), {}); });
        ASSERT_TRUE(error);
        QString text;
        error->GetErrorMessage(text, 12);
        EXPECT_EQ(text, type == CBaseCatalogException::kBadString ? QStringLiteral("K7dc15_ctlg")
                                                                  : QStringLiteral("La version "));
    }
}

TEST_F(BaseCatalogueTest, ScrambledLineWithAccentsReadsBackAsUnicode)
{
    // The euro sign is byte 0x80 in code page 1252 and does not exist in Latin-1, so reading the
    // file back as Latin-1 would fail the final comparison.
    const QString text = QStringLiteral("Entrée_analogique Sortie_à_relais \u20AC");
    const QString plainPath = dir.filePath(QStringLiteral("K7Txtctl_0.tk7"));
    {
        // The inner scope closes the plain file, so its content is on disk before ScrambleFile
        // reads it.
        QFile plain(plainPath);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(QByteArray::fromStdString(k52::platform::EncodeCp1252(text.toStdU16String())) + "\n");
    }
    CDevEncrypt encrypt;
    const QString scrambled = dir.filePath(QStringLiteral("K7Txtctl_0.ek7"));
    ASSERT_EQ(encrypt.ScrambleFile(plainPath, scrambled), 0);
    QString copy;
    ASSERT_EQ(encrypt.DescrambleFile(scrambled, copy, true), 0);
    // Deletes the descrambled copy when the test ends, even if a later assertion stops it early.
    k52::dev::DevFileRemover remover(copy);
    ASSERT_TRUE(reader.OpenFile(copy));
    QString line;
    reader.ReadLine(line);
    EXPECT_EQ(line, text);
}

}  // namespace
