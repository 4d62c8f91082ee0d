// The fixture of the timer, counter, time-switch, cam, analogue and system
// block tests: the program's French texts by number, and blocks made with a
// model of numbered parameters and parameter outputs whose values the tests
// set directly.
#pragma once

#include "FctBlockTestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <map>
#include <string>

// Texts from the workshop's French table; the fake's own texts otherwise.
class FrenchTexts : public FakeUserInteraction {
public:
    FrenchTexts()
    {
        QFile file(QStringLiteral(K52_TEXTS_FR_FILE));
        if (!file.open(QIODevice::ReadOnly))
            return;
        static const QRegularExpression line(QStringLiteral("^(\\d+) \"(.*)\"$"));
        for (const QString& row : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QRegularExpressionMatch match = line.match(row);
            if (match.hasMatch())
                m_table[match.captured(1).toUInt()] = Unescape(match.captured(2));
        }
    }
    QString LoadResString(std::uint32_t number) override
    {
        const auto found = m_table.find(number);
        return found != m_table.end() ? found->second : FakeUserInteraction::LoadResString(number);
    }

private:
    static QString Unescape(const QString& text)
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'\\' || i + 1 == text.size()) {
                out += text[i];
                continue;
            }
            const QChar next = text[++i];
            out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        }
        return out;
    }
    std::map<std::uint32_t, QString> m_table;
};

class FctValueBlockTest : public FctBlockTest {
protected:
    void SetUp() override
    {
        FctBlockTest::SetUp();
        SetBaseUserInteraction(&french);
    }

    // A block of the type whose model has `params` parameters "P1".."Pn"
    // and `ps` parameter outputs, with its instance record.
    std::unique_ptr<CFctBase> MakeBlock(std::uint16_t type, int params, int ps = 0)
    {
        TestModel model("M");
        for (int i = 1; i <= params; ++i)
            model.Param(("P" + std::to_string(i)).c_str(), kKindWord, 0);
        for (int i = 1; i <= ps; ++i)
            model.Ps(("O" + std::to_string(i) + "R_PS").c_str(), kKindWord, 0);
        models.Provide(type, model);
        auto block = Create(type);
        block->TryCreateInstance();
        return block;
    }
    // Makes another document active in place of the fixture's, with the
    // fixture's block list and monitor.
    void ActivateOther(FakeDocument& other, int mode = kFctModeEdition)
    {
        other.mode = mode;
        other.blockList = &blockList;
        other.monitor = &monitor;
        blockList.document = &other;
        SetActiveProjetDoc(&other);
    }
    static void SetParams(CFctBase& block, std::initializer_list<std::int32_t> values)
    {
        int i = 0;
        for (const std::int32_t value : values)
            block.SetParamValue(i++, value);
    }
    static void SetPs(CFctBase& block, std::initializer_list<std::int32_t> values)
    {
        int i = 0;
        for (const std::int32_t value : values) {
            if (PS_CNX* record = block.GetPsRecord(i++))
                record->ValInit = value;
        }
    }

    FrenchTexts french;
};
