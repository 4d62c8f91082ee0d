// Header and footer templates: tokens and names both ways, the page's texts,
// and the sections the pages of a printout fall in.
#include "DocTestSupport.h"
#include "doc/IhmPrintInfo.h"
#include "doc/PrintTemplates.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

class PrintTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const std::pair<std::uint32_t, const char*> french[] = {
            {36078, "{numéro de page}"}, {36079, "{nombre de page}"},  {36080, "{date}"},
            {36081, "{heure}"},          {36082, "{image:}"},          {36099, "{Document}"},
            {36397, "{auteur}"},         {36398, "{date fichier}"},    {36399, "{date impression}"},
            {36400, "{heure impression}"}, {36401, "{titre}"},         {36402, "{version}"},
        };
        for (const auto& [number, name] : french)
            ui.texts[number] = QString::fromUtf8(name);
        SetBaseUserInteraction(&ui);
    }
    void TearDown() override
    {
        SetBaseUserInteraction(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    static PrintPageFields Fields()
    {
        PrintPageFields fields;
        fields.page = 3;
        fields.pageCount = 7;
        fields.now = QDateTime(QDate(2024, 5, 17), QTime(14, 30));
        fields.documentName = QStringLiteral("/home/u/projets/proj.pk7");
        fields.projectName = QStringLiteral("Serre");
        fields.author = QStringLiteral("Zoé");
        fields.versionMajor = 2;
        fields.versionMinor = 5;
        return fields;
    }

    static QString ExpandOne(const QString& text, const PrintPageFields& fields)
    {
        PrintCells cells;
        cells[2] = text;
        return ExpandHeaderFooter(cells, fields)[2];
    }

    DocRecordingUi ui;
};

TEST_F(PrintTemplatesTest, DisplayFormAndBack)
{
    struct Case {
        const char* tokens;
        const char* display;
    } cases[] = {
        {"{36082:/x/logo.bmp}", "{image:/x/logo.bmp}"},
        {"{36078} / {36079}", "{numéro de page} / {nombre de page}"},
        {"{36401} {36401} - {36402}", "{titre} {titre} - {version}"},
        {"texte {99999}", "texte {99999}"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.tokens);
        ReplacePrintTokensWithFieldNames(text);
        EXPECT_EQ(text, QString::fromUtf8(c.display)) << c.tokens;
        ReplacePrintFieldNamesWithTokens(text, false);
        EXPECT_EQ(text, QString::fromUtf8(c.tokens)) << c.tokens;
    }
    // Names match case-sensitively only.
    QString other = QStringLiteral("{Titre}");
    ReplacePrintFieldNamesWithTokens(other, false);
    EXPECT_EQ(other, QStringLiteral("{Titre}"));
}

TEST_F(PrintTemplatesTest, AllLanguagesApplyTheRowsInOrder)
{
    struct Case {
        const char* names;
        const char* tokens;
    } cases[] = {
        {"{numero di pagina}", "{36078}"},  // shared with the page count row: the first row wins
        {"{Seitenzahl} / {Anzahl Seiten}", "{36078} / {36079}"},
        {"{fecha} {Uhrzeit}", "{36080} {36081}"},
        {"{Bilddatei:/x.png}", "{36082:/x.png}"},
        {"{Projekt}", "{36099}"},
        {"{titre}", "{titre}"},  // not in the table of older names
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.names);
        ReplacePrintFieldNamesWithTokens(text, true);
        EXPECT_EQ(text, QString::fromUtf8(c.tokens)) << c.names;
    }
}

TEST_F(PrintTemplatesTest, PicturePaths)
{
    EXPECT_EQ(ExtractPrintImageFileName(QStringLiteral("{image:/x/logo.bmp}")), QStringLiteral("/x/logo.bmp"));
    EXPECT_EQ(ExtractPrintImageFileName(QStringLiteral("{image:/x/logo.bmp")), QString());
    EXPECT_EQ(ExtractPrintImageFileName(QStringLiteral("{titre}")), QString());
    EXPECT_EQ(ExtractPrintImagePath(QStringLiteral("{36082:/a b/c.png}")), QStringLiteral("/a b/c.png"));
    EXPECT_EQ(ExtractPrintImagePath(QStringLiteral("{36082:/a/c.png")), QString());
}

TEST_F(PrintTemplatesTest, ExpansionOfEachField)
{
    const PrintPageFields fields = Fields();
    const QString today = QLocale().toString(fields.now.date(), QLocale::ShortFormat);
    QString hiddenToday = today;
    for (QChar& c : hiddenToday) {
        if (c.isDigit())
            c = QLatin1Char('?');
    }
    PrintPageFields dated = fields;
    dated.fileDate = QDateTime(QDate(2023, 1, 2), QTime(8, 0));
    PrintPageFields titleOnly = fields;
    titleOnly.documentName = QStringLiteral("Sans titre");
    PrintPageFields undated = fields;
    undated.fileDate = QDateTime();  // present but invalid
    struct Case {
        QString text;
        PrintPageFields fields;
        QString expected;
    } cases[] = {
        {QStringLiteral("{36078} / {36079}"), fields, QStringLiteral("3 / 7")},
        {QStringLiteral("{36080} {36081}"), fields, QStringLiteral("{36080} {36081}")},
        {QStringLiteral("{36399}"), fields, today},
        {QStringLiteral("{36400}"), fields, QLocale().toString(QTime(14, 30), QLocale::ShortFormat)},
        {QStringLiteral("{36099}"), fields, QStringLiteral("proj.pk7")},
        {QStringLiteral("{36099}"), titleOnly, QStringLiteral("Sans titre")},
        {QStringLiteral("{36401} {36397} {36402}"), fields, QStringLiteral("Serre Zoé v2.5")},
        {QStringLiteral("{36398}"), fields, hiddenToday},
        {QStringLiteral("{36398}"), undated, hiddenToday},
        {QStringLiteral("{36398}"), dated, QLocale().toString(QDate(2023, 1, 2), QLocale::ShortFormat)},
        // Template texts are plain text, never a format.
        {QStringLiteral("%s %d %1 {36078}"), fields, QStringLiteral("%s %d %1 3")},
        {QStringLiteral("{36082:/x/logo.bmp}"), fields, QString()},
        {QStringLiteral("{36082:/x/logo.bmp {36078}"), fields, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandOne(c.text, c.fields), c.expected) << qPrintable(c.text);
    EXPECT_EQ(hiddenToday.count(QLatin1Char('?')), 8);

    PrintPageFields invalid = fields;
    invalid.now = QDateTime();
    EXPECT_EQ(ExpandOne(QStringLiteral("{36399}"), invalid), QStringLiteral("Invalid DateTime"));
}

TEST_F(PrintTemplatesTest, InfoExpandsItsOwnCells)
{
    CIhmPrintInfo info;
    info.m_strHeaderFooter = {QStringLiteral("{36082:/l.png}"), QStringLiteral("{36401}"),
                              QStringLiteral("{36078} / {36079}"), {}, {}, QStringLiteral("{36402}")};
    info.ExpandHeaderFooter(Fields());
    EXPECT_EQ(info.m_strExpanded, (PrintCells{QString(), QStringLiteral("Serre"), QStringLiteral("3 / 7"), QString(),
                                              QString(), QStringLiteral("v2.5")}));
}

// Cover 2, program on a 2 x 3 grid, two macros (one sheet each or grids of
// 1 x 2 and 3 x 1), tables 4.
TEST(PrintSectionsTest, PagesFallInTheirSectionsInOrder)
{
    CIhmPrintInfo info;
    info.m_nCoverPages = 2;
    info.m_nSheetsEdit = 0;
    info.m_nEditColumns = 2;
    info.m_nEditRows = 3;
    info.m_nSheetsMacros = 0;
    info.m_arrMacroColumns = {1, 3};
    info.m_arrMacroRows = {2, 1};
    info.m_nTablePages = 4;
    EXPECT_EQ(info.GetEditPageCount(), 6);
    EXPECT_EQ(info.GetMacroPageCount(), 5);
    EXPECT_EQ(info.GetTotalPageCount(), 17);
    struct Case {
        int page;
        std::uint32_t section;
        int pageInSection;
    } cases[] = {
        {1, kPrintSectionCover, 1},   {2, kPrintSectionCover, 2},   {3, kPrintSectionProgram, 1},
        {8, kPrintSectionProgram, 6}, {9, kPrintSectionMacro, 1},   {10, kPrintSectionMacro, 2},
        {11, kPrintSectionMacro, 1},  {13, kPrintSectionMacro, 3},  {14, kPrintSectionTables, 1},
        {17, kPrintSectionTables, 4}, {18, 0, 0},                   {0, 0, 0},
    };
    for (const Case& c : cases) {
        int inSection = -1;
        EXPECT_EQ(info.SectionOfPage(c.page, inSection), c.section) << c.page;
        EXPECT_EQ(inSection, c.pageInSection) << c.page;
    }
    EXPECT_EQ(info.FindMacroOfPage(3).macroIndex, 1);
    EXPECT_EQ(info.FindMacroOfPage(6).macroIndex, -1);

    // Fixed sheet choices count without the grids; left-out sections count 0.
    info.m_nSheetsEdit = 2;
    info.m_nSheetsMacros = 1;
    EXPECT_EQ(info.GetEditPageCount(), 2);
    EXPECT_EQ(info.GetMacroPageCount(), 2);
    info.m_bSkipEdit = true;
    info.m_bMacros = false;
    info.m_bCoverPage = false;
    info.m_bSummaryTable = false;
    EXPECT_EQ(info.GetTotalPageCount(), 0);

    info.ResetPrintout();
    EXPECT_FALSE(info.m_bSkipEdit);
    EXPECT_TRUE(info.m_arrMacroColumns.empty());
    EXPECT_EQ(info.m_dHeaderHeight, -1.0);
}

}  // namespace
