// Task S: the controller report against a scripted controller.
#include <gtest/gtest.h>

#include <cstring>

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "platform/MessageBox.h"
#include "platform/ScriptedMessageHost.h"
#include "project/DevCommandLine.h"

namespace {

// Stands in for the controller link. Each answer comes from a public field that a test can change
// after construction, and the defaults describe a healthy running controller with one extension,
// so a test sets only what it wants to differ.
struct ScriptedController : IControllerInfoSource {
    ScriptedController()
    {
        // Hardware 1.2.3, boot 4.5.6, boot loader 7.8.9, software 2.1.5.
        const std::uint8_t hardware[] = {1, 2, 3};
        const std::uint8_t rest[] = {4, 5, 6, 7, 8, 9, 2, 1, 5};
        // These offsets are the layout the report reads from the identity block: hardware at 27 to
        // 29, then boot at 80, boot loader at 83 and software at 86, three bytes each.
        std::memcpy(identity + 27, hardware, 3);
        std::memcpy(identity + 80, rest, 9);
        // The eight characters fill bytes 18 to 25 without a terminator. Byte 26 stays zero from
        // the field initialiser and separates the text from the hardware version at 27.
        std::memcpy(identity + 18, "XC12R-AB", 8);
        // Project name "Pj" at 160, version 3.4 at 184 and author "Me" at 128. The zero bytes
        // after each text end it.
        program[160] = 'P';
        program[161] = 'j';
        program[184] = 3;
        program[185] = 4;
        program[128] = 'M';
        program[129] = 'e';
        // With 0xF1 and 0x01 the report prints "Activé" and "Oui"; with 0x02 and 0 it prints
        // "Désactivé" and "Non". When both are zero the password line shows " ? ", so byte 211
        // alone separates "Non" from unknown.
        program[211] = 0xF1;
        program[212] = 0x01;
        // Byte 216 is the multiplier in "5 x 10 ms"; the 10 comes from the device record, not from
        // the program. Byte 218 picks the watchdog action, here 1 for "Alarme".
        program[216] = 5;
        program[218] = 1;
    }

    int TestDestination(std::int32_t& result) override
    {
        // Each call consumes one scripted code, and an exhausted list means success. With {0, 11}
        // the first call succeeds, the second fails with 11, and later ones succeed again.
        result = tests.empty() ? 0 : tests.front();
        if (!tests.empty())
            tests.erase(tests.begin());
        return result == 0;
    }
    int ReadStatus(std::uint32_t& status, std::int32_t& result) override
    {
        status = 0;
        result = statusResult;
        // The return value and the result code are set independently, so a test can script a call
        // that succeeds yet carries a non-zero code such as 20 or 89.
        return statusOk;
    }
    int ReadIdentiteCible(std::uint8_t* out, std::int32_t& result) override
    {
        result = identityOk ? 0 : 10;
        // Copies all 361 bytes even when the read is reported as failed, so the caller's buffer
        // must be at least that large.
        std::memcpy(out, identity, sizeof identity);
        return identityOk;
    }
    int ReadEtat(std::uint8_t* state, std::int32_t& result) override
    {
        state[0] = errorByte;
        result = stateResult;
        // Success here means 21 (running) or 22 (stopped), not zero as in the other calls.
        return stateResult == 21 || stateResult == 22;
    }
    QString ErrorText(std::int32_t code) override
    {
        // The code is embedded in the text, so an expected "texte 12" proves which code reached
        // the report. Codes 0, 21 and 22 are not errors and give an empty string.
        return code == 0 || code == 21 || code == 22 ? QString() : QStringLiteral("texte %1").arg(code);
    }
    std::unique_ptr<CDevBase> CreateDevFromIdentite(const std::uint8_t*) override
    {
        // A plain extension is still a valid device but not a controller, which makes the report
        // stop and quote the identity text instead.
        if (!isController)
            return std::make_unique<CDevExtension>();
        auto controller = std::make_unique<CDevVexa>();
        controller->name = QStringLiteral("Vexa 12");
        controller->Record().VersFW = 2;
        // Together with the 2 above this makes known firmware 2.3, which covers the 2.1 in the
        // identity block. Setting the minor to 0 gives 2.0, older than 2.1, and the report stops.
        controller->Record().IdceFW = firmwareMinor;
        controller->Record().Temps.IncrementCycleBaseK7 = 10;
        if (extensionAt3) {
            auto* extension = new CDevExtension;
            extension->name = QStringLiteral("XE10");
            // Position 3 is printed as "Extension 2", so the position is not the number shown.
            extension->position = 3;
            const std::uint8_t hardware[] = {9, 8, 7}, software[] = {6, 5, 4}, third[] = {3, 2, 1};
            std::memcpy(extension->Record().HardwareVersion, hardware, 3);
            std::memcpy(extension->Record().SoftwareVersion, software, 3);
            std::memcpy(extension->Record().ThirdVersion, third, 3);
            controller->AddExtension(extension);
        }
        return controller;
    }
    bool CanReadProgram() override { return canRead; }
    bool CheckTargetPassword() override { return true; }
    std::optional<std::int32_t> ReadProgram(const CDevVexa&, std::uint8_t* buffer, const QString& text) override
    {
        waitText = text;
        // A failed read may leave part of the buffer filled.
        std::memcpy(buffer, program, sizeof program);
        return readResult;
    }

    std::uint8_t identity[361]{};
    std::uint8_t program[256]{};
    std::vector<std::int32_t> tests;
    std::int32_t statusResult = 0;
    int statusOk = 1;
    bool identityOk = true;
    bool isController = true;
    bool extensionAt3 = true;
    std::uint8_t firmwareMinor = 3;
    std::int32_t stateResult = 21;
    std::uint8_t errorByte = 0;
    bool canRead = true;
    std::int32_t readResult = 0;
    QString waitText;
};

// Runs one report and returns everything it wrote. The return code is stored only if the caller
// passes a pointer.
QString Report(ScriptedController& controller, int* result = nullptr)
{
    QString log;
    BatchTaskContext context;
    context.controller = &controller;
    // Each chunk is decoded on its own, so an accented character must arrive whole within one
    // write. The lambda holds a reference to log, which is declared first and therefore outlives
    // the context and the command line.
    context.standardOutput = [&log](const QByteArray& bytes) { log += QString::fromUtf8(bytes); };
    CDevCommandLine line(context);
    const int answer = line.ReadControllerInfo();
    if (result)
        *result = answer;
    return log;
}

// Start of every successful report with the default identity. The controller's release number is
// padded to two digits (3 becomes 03), unlike the extension's versions, which print as 9.8.7.
const QString kIdentity = QStringLiteral(
    "Demande Status\n"
    "Type de contrôleur : Vexa 12\n"
    "Version Indice Release Matériel : 1.2.03\n"
    "Version Indice Release Boot : 4.5.06\n"
    "Version Indice Release BootLoader : 7.8.09\n"
    "Version Release logiciel du contrôleur : 2.1.05\n");

struct ControllerInfo : ::testing::Test {
    // Must be declared before scope, which refers to it: members are built in this order and
    // destroyed in reverse.
    k52::platform::ScriptedMessageHost messages;
    k52::platform::MessageHostScope scope{messages};
};

TEST_F(ControllerInfo, AFullReportWithAnExtensionInTheSecondPlaceOnly)
{
    ScriptedController controller;
    int result = 0;
    EXPECT_EQ(Report(controller, &result),
              kIdentity + QStringLiteral("Extension 2 : XE10\n"
                                         "Version Indice Release Matériel : 9.8.7\n"
                                         "Version Indice Release Boot : 3.2.1\n"
                                         "Version Release logiciel du contrôleur : 6.5.4\n"
                                         "Etat du contrôleur : Marche\n"
                                         "Code erreur : Pas d'erreur\n"
                                         "Nom du Projet : Pj\n"
                                         "Version : 3.4\n"
                                         "Auteur : Me\n"
                                         "Accès restreint au menu 'Paramètres' de la face avant du contrôleur : Activé\n"
                                         "Action du WATCHDOG : Alarme\n"
                                         "Durée du cycle de base du contrôleur : 5 x 10 ms\n"
                                         "Mot de passe : Oui\n"));
    EXPECT_EQ(result, 1);
    // The wait text is handed to ReadProgram, so this also shows that the program read was
    // reached.
    EXPECT_EQ(controller.waitText,
              QStringLiteral("Diagnostic de l'application du contrôleur en cours...\nVeuillez patienter !"));
}

TEST_F(ControllerInfo, StatesErrorBytesAndWatchdogActions)
{
    struct Row {
        std::int32_t state;
        std::uint8_t error;
        std::uint8_t watchdog;
        const char* stateText;
        const char* errorText;
        const char* watchdogText;
    };
    // Error 0 gives the "no error" text and other values print as decimal; 255 checks that the
    // byte is treated as unsigned. Watchdog value 5 has no text of its own and falls back to "?".
    for (const Row& row : {Row{21, 0, 0, "Marche", "Pas d'erreur", "Inactif"}, Row{22, 7, 1, "Arrêt", "7", "Alarme"},
                           Row{22, 255, 2, "Arrêt", "255", "Erreur"}, Row{22, 0, 5, "Arrêt", "Pas d'erreur", "?"}}) {
        ScriptedController controller;
        controller.stateResult = row.state;
        controller.errorByte = row.error;
        controller.program[218] = row.watchdog;
        controller.program[211] = 0x02;
        controller.program[212] = 0;
        const QString report = Report(controller);
        SCOPED_TRACE(report.toStdString());
        // The trailing newline makes the match cover the whole value, so an expected "7" cannot be
        // satisfied by "70".
        EXPECT_TRUE(report.contains(QStringLiteral("Etat du contrôleur : ") + QString::fromUtf8(row.stateText) + u'\n'));
        EXPECT_TRUE(report.contains(QStringLiteral("Code erreur : ") + QString::fromUtf8(row.errorText) + u'\n'));
        EXPECT_TRUE(report.contains(QStringLiteral("WATCHDOG : ") + QString::fromUtf8(row.watchdogText) + u'\n'));
        EXPECT_TRUE(report.contains(QStringLiteral(" : Désactivé\n")));
        EXPECT_TRUE(report.endsWith(QStringLiteral("Mot de passe : Non\n")));
    }
}

TEST_F(ControllerInfo, WithoutTheProgramTheReportShowsAZeroedBuffer)
{
    // Not read (no frame), failed part-way (the bytes it left are not
    // shown), and read with the loader's 53 (counts as read).
    struct Row {
        bool canRead;
        std::int32_t read;
        bool counted;
    };
    for (const Row& row : {Row{false, 0, false}, Row{true, 10, false}, Row{true, 17, false}, Row{true, 53, true}}) {
        SCOPED_TRACE(row.read);
        ScriptedController controller;
        controller.extensionAt3 = false;
        controller.canRead = row.canRead;
        controller.readResult = row.read;
        // Drops the identity lines by length. With no extension present, the next line is the
        // controller state.
        const QString tail = Report(controller).mid(kIdentity.size());
        if (row.counted) {
            EXPECT_TRUE(tail.endsWith(QStringLiteral("5 x 10 ms\nMot de passe : Oui\n"))) << tail.toStdString();
            continue;
        }
        // The scripted program was copied into the buffer for codes 10 and 17, yet none of it
        // appears. State and error code come from a separate read and remain valid, while a zero
        // cycle multiplier prints as "?".
        EXPECT_EQ(tail, QStringLiteral("Etat du contrôleur : Marche\n"
                                       "Code erreur : Pas d'erreur\n"
                                       "Nom du Projet : \n"
                                       "Version : 0.0\n"
                                       "Auteur : \n"
                                       "Accès restreint au menu 'Paramètres' de la face avant du contrôleur : Désactivé\n"
                                       "Action du WATCHDOG : Inactif\n"
                                       "Durée du cycle de base du contrôleur : ? x 10 ms\n"
                                       "Mot de passe :  ? \n"));
    }
}

TEST_F(ControllerInfo, EarlyFailuresEndWithTheirLine)
{
    struct Row {
        const char* name;
        std::function<void(ScriptedController&)> set;
        QString log;
    };
    // No row shows an identity line, although some fail after the identity was read: the state
    // read, the second connection test and the software check all come before the first version
    // line. A failed state read and newer software end the report without any message.
    const std::vector<Row> rows{
        {"no answer", [](ScriptedController& c) { c.tests = {10}; }, "Demande Status\n - Erreur : texte 10"},
        {"status 20", [](ScriptedController& c) { c.statusResult = 20; }, "Demande Status\n - Erreur : texte 20"},
        {"status 89", [](ScriptedController& c) { c.statusResult = 89; }, "Demande Status\n - Erreur : texte 89"},
        {"status fails", [](ScriptedController& c) { c.statusOk = 0, c.statusResult = 12; },
         "Demande Status\n - Erreur : texte 12"},
        {"identity fails", [](ScriptedController& c) { c.identityOk = false; }, "Demande Status\n - Erreur : texte 10"},
        {"not a controller", [](ScriptedController& c) { c.isController = false; },
         "Demande Status\n - Erreur : XC12R-AB"},
        {"state fails", [](ScriptedController& c) { c.stateResult = 10; }, "Demande Status\n"},
        {"second test fails", [](ScriptedController& c) { c.tests = {0, 11}; }, "Demande Status\ntexte 11"},
        {"newer software", [](ScriptedController& c) { c.firmwareMinor = 0; }, "Demande Status\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedController controller;
        row.set(controller);
        // Starts at 1 so that the expected 0 must come from the report itself.
        int result = 1;
        EXPECT_EQ(Report(controller, &result), row.log);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(ControllerInfo, NoControllerServiceIsAnErrorLine)
{
    QString log;
    // The controller pointer is left unset; the report must still print its heading and an error
    // line with no text after it.
    BatchTaskContext context;
    context.standardOutput = [&log](const QByteArray& bytes) { log += QString::fromUtf8(bytes); };
    CDevCommandLine line(context);
    EXPECT_EQ(line.ReadControllerInfo(), 0);
    EXPECT_EQ(log, QStringLiteral("Demande Status\n - Erreur : "));
}

}  // namespace

#include "project/WorkshopBatch.h"

namespace {

TEST_F(ControllerInfo, WithoutAConnectionTheReportEndsAtItsFirstQuestion)
{
    // The connection callback returns null, so the real source runs with no link behind it and
    // must answer every question below without one.
    CLoaderControllerInfo source([]() -> CDllK52DC46* { return nullptr; }, {});
    QString log;
    BatchTaskContext context;
    context.controller = &source;
    context.standardOutput = [&log](const QByteArray& bytes) { log += QString::fromUtf8(bytes); };
    CDevCommandLine line(context);
    EXPECT_EQ(line.ReadControllerInfo(), 0);
    EXPECT_EQ(log, QStringLiteral("Demande Status\n - Erreur : "));
    EXPECT_FALSE(source.CanReadProgram()) << "no password sequence yet";
    std::uint8_t identity[361]{};
    EXPECT_EQ(source.CreateDevFromIdentite(identity), nullptr);
}

}  // namespace
