// The fixture of the network block tests: a document with a label table, a
// daughter-board configuration, a program table, usage records and a user
// folder for label files.
#pragma once

#include "FctBlockTestSupport.h"

#include "ProgramTable.h"
#include "FakeAppState.h"
#include "base/FctLabelTable.h"
#include "fct/FctCarteFille.h"
#include "fct/FctModeFonc.h"

#include <QTemporaryDir>

#include <map>

// The table pointer starts null and nothing here frees it. A test that needs a program table
// assigns one that it keeps alive itself.
class ProgramBlockList : public FakeBlockList {
public:
    ProgramTable* GetProgramTable() const override { return table; }
    ProgramTable* table = nullptr;
};

// The getters hand out addresses of the document's own members, so the label table and the
// configuration live exactly as long as the document. The class is also the owner its label table
// refers to, but that link exists only once SetUp has called SetOwner.
class NetworkDocument : public FakeDocument, public ILabelTableOwner {
public:
    CFctLabelTable* GetLabelTable() override { return &labels; }
    CProgCarteFille* GetCarteFille() override { return &carte; }
    int GetDateFormat() const override { return dateFormat; }
    QString GetLabelOwnerPath() const override { return QStringLiteral("/projets/Essai.pk7"); }

    CFctLabelTable labels;
    CProgCarteFille carte;
    int dateFormat = 0;
};

// The texts of the network panels, so that details can be read back.
class NetworkTexts : public FakeUserInteraction {
public:
    QString LoadResString(std::uint32_t number) override
    {
        // Built once, on the first call, and shared by later calls and tests.
        static const std::map<std::uint32_t, QString> kTexts = {
            {38206, QStringLiteral("Voir détails plus loin")},
            {41390, QStringLiteral("Plage d'adresse des entrées")},
            {41819, QStringLiteral("Archiver périodiquement")},
            {36350, QStringLiteral("Sauvegarde sur coupure secteur")},
            {41972, QStringLiteral("Donnée")},
            {41973, QStringLiteral("Labels")},
            {41974, QStringLiteral("Valeur d'initialisation")},
            {36332, QStringLiteral("Unité")},
            {41975, QStringLiteral("Décimales")},
            {41957, QStringLiteral("Message")},
            {41959, QStringLiteral("SMS")},
            {41525, QStringLiteral("Email")},
            {35210, QStringLiteral("FTP")},
            {41463, QStringLiteral("Objet")},
            {41462, QStringLiteral("Corps")},
        };
        const auto found = kTexts.find(number);
        // A number missing from the table falls through to the base class, so texts that are not
        // specific to the network panels still resolve as before.
        return found == kTexts.end() ? FakeUserInteraction::LoadResString(number) : found->second;
    }
};

class FctReseauTest : public FctBlockTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, so the texts, state and document installed below are the
        // ones in force when the test body starts, whatever the base installed.
        FctBlockTest::SetUp();
        SetBaseUserInteraction(&netTexts);
        // QTemporaryDir::path() ends without a separator. One is added here so that a file name
        // can be appended directly to userFolder.
        appState.userFolder = folder.path() + u'/';
        SetBaseAppState(&appState);
        netDoc.labels.SetOwner(&netDoc);
        netDoc.blockList = &list;
        netDoc.monitor = &monitor;
        list.document = &netDoc;
        SetActiveProjetDoc(&netDoc);
    }
    void TearDown() override
    {
        // The palette is emptied while the fixture's environment is still installed. The
        // application state pointer is then cleared, because appState is a member and dies with
        // the fixture.
        palette.DeleteAll();
        SetBaseAppState(nullptr);
        FctBlockTest::TearDown();
    }

    // Usage records for the given types, so that deleting knows how many are left.
    void TrackUsage(std::initializer_list<std::uint16_t> types)
    {
        // The palette is constructed with false. It is switched to owning its children here
        // because the blocks created below are handed to it and released by DeleteAll in TearDown.
        palette.SetOwnsChildren(true);
        for (const std::uint16_t type : types)
            palette.Add(CFctGestFonction::CreateFonction(type));
        // The palette must be filled before this call, since the usage records are built from it.
        modeFonc.Build(&netDoc, palette);
        netDoc.modeFonc = &modeFonc;
    }
    // The type must have been passed to TrackUsage earlier in the test: the record found is
    // dereferenced at once.
    CFctInfo& Usage(std::uint16_t type) { return *FindFctInfo(&modeFonc, type); }

    // A block of a network type with a model of its pins and parameters.
    std::unique_ptr<CFctBase> MakeBlock(std::uint16_t type, const TestModel& model)
    {
        // The model is registered before the block exists because LoadModel looks it up, and the
        // instance is made last, from the loaded model.
        models.Provide(type, model);
        auto block = Create(type);
        block->LoadModel();
        EXPECT_TRUE(block->TryCreateInstance());
        return block;
    }

    // Members are destroyed in reverse order, so the document goes last, after the list and the
    // usage records that were given its address.
    NetworkDocument netDoc;
    ProgramBlockList list;
    NetworkTexts netTexts;
    FakeAppState appState;
    QTemporaryDir folder;
    CBaseGestObjet palette{false};
    CFctModeFonc modeFonc;
    S_CNX source{};
};

// Models of the network blocks as the block-model library declares them.
inline TestModel NetworkInputModel(const char* pin, std::int32_t kind, bool statusFirst, std::int32_t unset = 0)
{
    TestModel model("NET_IN");
    int first = 1;
    // A status bit takes the first output place, so the eight value outputs are then numbered O2R
    // to O9R instead of O1R to O8R.
    if (statusFirst) {
        model.Output("O1R_ETAT", kKindBit);
        first = 2;
    }
    for (int i = first; i < first + 8; ++i)
        model.Output(QStringLiteral("O%1R_%2%1").arg(i).arg(QString::fromLatin1(pin)).toLatin1().constData(), kind);
    // The unset argument becomes the default of the address parameter. With the eight parameters
    // added by the loop, the model has ten.
    model.Param("P1_ADRESSE", kKindWord, unset).Param("P2_RECUP_COUPURE_SECT", kKindWord, 1);
    for (int i = 3; i <= 10; ++i)
        model.Param(QStringLiteral("P%1").arg(i).toLatin1().constData());
    return model;
}

inline TestModel NetworkOutputModel(const char* pin, std::int32_t kind, bool onOffLast, std::int32_t unset = 0)
{
    TestModel model("NET_OUT");
    for (int i = 1; i <= 8; ++i)
        model.Input(QStringLiteral("I%1L_%2%1").arg(i).arg(QString::fromLatin1(pin)).toLatin1().constData(), kind);
    // The on/off input comes after the eight value inputs, so it has index 8 when inputs are
    // counted from zero.
    if (onOffLast)
        model.Input("I9L_TOR", kKindBit);
    model.Param("P1_ADRESSE", kKindWord, unset);
    // The second parameter exists only when the address has a non-zero default. With unset at 0
    // the model has a single parameter.
    if (unset)
        model.Param("P2", kKindWord, 10);
    return model;
}

// Models of the event and data-logging blocks as the block-model library declares them.
inline TestModel EventModel()
{
    return TestModel("EVENT")
        .Input("I1L_VALIDATION", kKindBit)
        .Input("I2L_ENTIER2", kKindWord)
        .Input("I3L_ENTIER3", kKindWord)
        .Input("I4L_RESET_ACK", kKindBit)
        .Output("O1R_ACK_CF", kKindBit)
        .Param("P1_ADRESSE");
}

inline TestModel DataloggingModel()
{
    TestModel model("DATA_LOGGING");
    model.Input("I1L_TOR", kKindBit);
    // Pin number and value number differ by one because a bit input comes first: i = 1 gives
    // I2L_ENTIER1 and i = 8 gives I9L_ENTIER8. The bit added after the loop is the tenth input.
    for (int i = 1; i <= 8; ++i)
        model.Input(QStringLiteral("I%1L_ENTIER%2").arg(i + 1).arg(i).toLatin1().constData(), kKindWord);
    model.Input("I10L_TOR", kKindBit).Output("O1R_ETAT", kKindBit);
    model.Param("P1_ADRESSE").Param("P2").Param("P3").Param("P4");
    return model;
}
