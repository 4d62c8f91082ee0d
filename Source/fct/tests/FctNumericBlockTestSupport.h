// The fixture of the comparison, arithmetic, display and text block tests:
// their texts, a document with a date format, controller characteristics
// and the macro-building flag, and blocks made with a model and an instance.
#pragma once

#include "FctBlockTestSupport.h"

#include <QSet>

#include <map>

class NumericBlockTexts : public FakeUserInteraction {
public:
    QString LoadResString(std::uint32_t number) override
    {
        if (const auto found = overrides.find(number); found != overrides.end())
            return found->second;
        switch (number) {
        case 34021: return QStringLiteral("MARCHE dans la zone");
        case 34022: return QStringLiteral("ARRET dans la zone");
        case 34068: return QStringLiteral("Plage");
        case 34079: return QStringLiteral("&Date");
        case 34080: return QStringLiteral("&Heure");
        case 34204: return QStringLiteral("&Calibration");
        case 34311: return QStringLiteral("Modification autorisée en L%dC%d");
        case 34331: return QStringLiteral("Gain :  y = (%d/%d) x + %d");
        case 41637: return QStringLiteral("Modification autorisée pour");
        case 41638: return QStringLiteral("Modification non autorisée pour");
        default: return FakeUserInteraction::LoadResString(number);
        }
    }
    std::map<std::uint32_t, QString> overrides;
};

class NumericBlockDocument : public FakeDocument {
public:
    int GetDateFormat() const override { return dateFormat; }
    bool IsBuildingMacro() const override { return buildingMacro; }
    bool HasControllerCapability(const QString& name) const override { return capabilities.contains(name); }

    int dateFormat = 0;
    bool buildingMacro = false;
    QSet<QString> capabilities;
};

class FctNumericBlockTest : public FctBlockTest {
protected:
    void SetUp() override
    {
        FctBlockTest::SetUp();
        SetBaseUserInteraction(&numericTexts);
        Activate();
    }

    void Activate(int mode = kFctModeEdition)
    {
        doc.mode = mode;
        doc.blockList = &blockList;
        doc.monitor = &monitor;
        blockList.document = &doc;
        SetActiveProjetDoc(&doc);
    }

    // A block of the type made by the factory with that model and an instance.
    std::unique_ptr<CFctBase> Make(std::uint16_t type, const TestModel& model)
    {
        models.Provide(type, model);
        auto block = Create(type);
        block->LoadModel();
        EXPECT_TRUE(block->TryCreateInstance());
        return block;
    }

    // Parameters from index `from` on.
    static void SetParams(CFctBase& block, std::initializer_list<std::int32_t> values, int from = 0)
    {
        for (std::int32_t value : values)
            block.SetParamValue(from++, value);
    }
    static void SetParams(CFctBase& block, const std::vector<std::int32_t>& values)
    {
        int i = 0;
        for (std::int32_t value : values)
            block.SetParamValue(i++, value);
    }

    // A source block whose output 0 is a word, and its output linked to
    // input `input` of `block`.
    void Link(CFctBase& block, int input)
    {
        if (!source)
            source = Make(80, TestModel("ADD_SUB").Output("O1R_ERREUR").Output("O2R_SORTIE CALCUL", kKindWord));
        block.SetInputSourceOutput(source->AddOutputDestination(block.GetInputCell(input), 1), input);
    }

    NumericBlockTexts numericTexts;
    NumericBlockDocument doc;
    std::unique_ptr<CFctBase> source;
};

// The model with parameters "P1" .. "P<count>", all 0 but the first.
inline TestModel WithParams(TestModel model, int count, std::int32_t firstDefault)
{
    for (int i = 1; i <= count; ++i)
        model.Param(QStringLiteral("P%1").arg(i).toLatin1().constData(), kKindWord, i == 1 ? firstDefault : 0);
    return model;
}
