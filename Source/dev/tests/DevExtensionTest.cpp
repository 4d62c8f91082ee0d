// Extension descriptions: settings, summaries, copies and catalogue resolution.
#include "DevTestSupport.h"

#include "dev/DevExtension.h"
#include "dev/DevReferences.h"
#include "dev/DevVexa.h"

#include <cstring>

namespace {

using DevExtensionTest = DevTest;

// The length is passed along because a string_view need not end in a zero byte.
QString Ref(std::string_view reference)
{
    return QString::fromLatin1(reference.data(), static_cast<qsizetype>(reference.size()));
}

TEST_F(DevExtensionTest, DefaultSettingsOfEachFamily)
{
    struct Case {
        QString reference;
        QByteArray head;  // the first bytes; the rest are zero
    };
    // Bytes not listed must be zero. For the Modbus rows byte 0 holds wires and format, byte 1 the
    // speed, byte 2 the slave address and byte 3 the parity; for Ethernet byte 4 holds the address
    // mode and byte 5 the timeout, 0x0a being 10.
    const Case cases[] = {
        {Ref(DevReferences::kModbusAt2[0]), QByteArray::fromHex("00110101fa")},
        {Ref(DevReferences::kModbusAt3[5]), QByteArray::fromHex("00110101fa")},
        {Ref(DevReferences::kAnalog), QByteArray::fromHex("220000000000fa")},
        {Ref(DevReferences::kEthernetAt2), QByteArray::fromHex("00000000fe0a")},
        {Ref(DevReferences::kEthernetAt3), QByteArray::fromHex("00000000fe0a")},
        {QStringLiteral("K52XDI08"), QByteArray()},
    };
    for (const Case& c : cases) {
        auto extension = MakeExtension(c.reference.toLatin1().constData(), 1, 1);
        std::uint8_t dirty[kDevSettingsSize];
        // The settings start out as 0x77 throughout, so a default that wrote only its own head and
        // left the tail alone would fail the comparison.
        std::memset(dirty, 0x77, sizeof dirty);
        extension->SetCommSettings(dirty);
        extension->SetDefaultCommSettings();
        QByteArray expected = c.head;
        // The head is padded to the full record size; for K52XDI08 it is empty, so the whole
        // record is expected to be zero.
        expected.append(QByteArray(kDevSettingsSize - c.head.size(), '\0'));
        const auto& settings = extension->GetCommSettings();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(settings.data()), kDevSettingsSize), expected)
            << c.reference.toStdString();
    }
    QString summary;
    // An extension without settings of its own gives a fixed sentence instead of an empty summary.
    MakeExtension("K52XDI08", 1, 1)->GetParamSummary(summary);
    EXPECT_EQ(summary, QStringLiteral("Pas de paramètres"));
}

TEST_F(DevExtensionTest, ModbusSummary)
{
    auto extension = MakeExtension("K52XMB31", 2, 1);
    QString summary;
    // No settings were given, so this text comes from the defaults 00 11 01 01: format code 0 is 2
    // wires RTU, speed code 0x11 is 19200, the address is 1 and parity code 1 is even.
    extension->GetParamSummary(summary);
    EXPECT_EQ(summary, QStringLiteral("Nombre de fils et format : 2 fils, RTU\nVitesse en bauds : 19200\n"
                                      "Parité : Paire\nAdresse Modbus de l'esclave : 1"));
    // Format code 17, speed code 21 (0x15, 1200 baud), address 247 and parity code 2, odd.
    std::uint8_t settings[kDevSettingsSize] = {17, 21, 247, 2};
    extension->SetCommSettings(settings);
    // The string still holds the first summary; the exact comparison shows it is replaced, not
    // appended to, and that GetSummaryText gives the same layout as GetParamSummary.
    extension->GetSummaryText(summary);
    EXPECT_EQ(summary, QStringLiteral("Nombre de fils et format : 4 fils, ASCII\nVitesse en bauds : 1200\n"
                                      "Parité : Impaire\nAdresse Modbus de l'esclave : 247"));
    // 0x10 is 38400 and 0x02 28800, as the configuration page writes them.
    for (auto [code, text] : {std::pair{std::uint8_t{0x10}, "38400"}, std::pair{std::uint8_t{0x02}, "28800"}})
        EXPECT_EQ(GetBaudRateText(code), QString::fromLatin1(text));
    // Codes outside their tables give empty values.
    std::uint8_t unknown[kDevSettingsSize] = {2, 3, 5, 3};
    extension->SetCommSettings(unknown);
    extension->GetParamSummary(summary);
    EXPECT_EQ(summary, QStringLiteral("Nombre de fils et format : \nVitesse en bauds : \nParité : \n"
                                      "Adresse Modbus de l'esclave : 5"));
}

TEST_F(DevExtensionTest, AnalogSummary)
{
    auto extension = MakeExtension("K52XAN31", 2, 1);
    // IP 0-20 mA, IQ PT100; OF PWM and OG analog; ramps 5 and 12 s; 1000 Hz.
    std::uint8_t settings[kDevSettingsSize] = {0x14, 5, 12, 4, 1, 0, 250};
    extension->SetCommSettings(settings);
    QString summary;
    extension->GetParamSummary(summary);
    // The stored ramp of 5 s for OF is not shown, since a ramp has no meaning on a PWM output; OG
    // is analog and shows its 12 s.
    EXPECT_EQ(summary, QStringLiteral("Type des Entrées :\n"
                                      "Entrée IP : 0-20 mA\n"
                                      "Entrée IQ : PT100\n\n"
                                      "Type des Sorties :\n"
                                      "Sortie OF : PWM\n"
                                      "Sortie OG : Analogique\n\n"
                                      "Rampe des sorties analogiques :\n"
                                      "Sortie OF : Non Applicable\n"
                                      "Sortie OG : 12 s\n\n"
                                      "Fréquence des sorties PWM : 1000 Hz\n\n"));
    // Input codes outside their tables, an output mode above 3 and a frequency code
    // above 8 give empty values.
    std::uint8_t odd[kDevSettingsSize] = {0x40 | 0x03, 1, 2, 9, 4};
    extension->SetCommSettings(odd);
    extension->GetParamSummary(summary);
    EXPECT_TRUE(summary.contains(QStringLiteral("Entrée IP : \n")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Entrée IQ : \n")));
    // One mode byte describes both outputs, so a single bad value empties both lines. The text
    // running on into the ramp section shows that nothing else slipped in between.
    EXPECT_TRUE(summary.contains(QStringLiteral("Sortie OF : \nSortie OG : \n\nRampe")));
    EXPECT_TRUE(summary.endsWith(QStringLiteral("Fréquence des sorties PWM : \n\n")));
}

TEST_F(DevExtensionTest, EthernetSummary)
{
    auto extension = MakeExtension("K52XET21", 1, 1);
    QString summary;
    extension->GetParamSummary(summary);
    // Address mode 0xFE in byte 4 means a dynamic address, so the address fields are left out and
    // only the timeout from byte 5 follows.
    EXPECT_EQ(summary, QStringLiteral("Adresse dynamique\nTimeout (Serveur) : 10"));

    // Byte 4 is 1, so the fixed addresses are shown: address in bytes 6 to 9, mask in 10 to 13,
    // gateway in 14 to 17, reserved address in 18 to 21. Byte 5 gives the timeout of 30.
    std::uint8_t settings[kDevSettingsSize] = {0, 0, 0, 0, 1, 30, 192, 168, 1, 20, 255, 255, 255, 0,
                                               192, 168, 1, 1, 10, 0, 0, 9};
    extension->SetCommSettings(settings);
    extension->GetParamSummary(summary);
    EXPECT_EQ(summary, QStringLiteral("Adresse IP : \n192.168.1.20\n"
                                      "Masque sous réseaux : \n255.255.255.0\n"
                                      "Adresse de la passerelle : \n192.168.1.1\n"
                                      "Adresse réservée : \n10.0.0.9\n"
                                      "Timeout (Serveur) : 30"));
}

TEST_F(DevExtensionTest, CopiesCopyWhatTheyShould)
{
    auto source = MakeExtension("K52XMB21", 1, 4);
    source->SetIoKind(3);
    source->firmwareName = QStringLiteral("XFW");
    source->position = 2;
    source->designation = QStringLiteral("Modbus");
    std::uint8_t settings[kDevSettingsSize] = {1, 2, 3};
    source->SetCommSettings(settings);

    // The target differs from the source in reference, family and catalogue number, so each check
    // below can tell a copied value from a kept one.
    auto equivalent = MakeExtension("K52XMB22", 2, 5);
    equivalent->name = QStringLiteral("Own");
    equivalent->Record().TpsNonDispoApp = 7;
    // CopyFrom takes over what describes the hardware, such as family, I/O kind and input names,
    // and leaves the target's identity alone: reference, catalogue number, name, TpsNonDispoApp,
    // settings and firmware name.
    equivalent->CopyFrom(*source);
    EXPECT_EQ(equivalent->GetFamily(), 1u);
    EXPECT_EQ(equivalent->GetIoKind(), 3);
    EXPECT_EQ(equivalent->Record().NumGene, source->Record().NumGene);
    EXPECT_STREQ(equivalent->Record().TabE[1].Nom, "I%d.B");
    EXPECT_EQ(equivalent->Record().HardwareVersion[0], 3);
    EXPECT_EQ(equivalent->GetReference(), QStringLiteral("K52XMB22"));
    EXPECT_EQ(equivalent->GetCatalogueNumber(), 5u);
    EXPECT_EQ(equivalent->Record().TpsNonDispoApp, 7u);
    EXPECT_EQ(equivalent->name, QStringLiteral("Own"));
    // The source has 1 here; 0 is the target's own default.
    EXPECT_EQ(equivalent->GetCommSettings()[0], 0);
    EXPECT_TRUE(equivalent->firmwareName.isEmpty());

    CDevExtension copy;
    // CopyRecord is the fuller copy: the record byte for byte, the settings, position and texts.
    // The firmware name and the link to a controller are still not carried over.
    copy.CopyRecord(*source);
    EXPECT_EQ(RecordBytes(copy.Record()), RecordBytes(source->Record()));
    EXPECT_EQ(copy.GetCommSettings(), source->GetCommSettings());
    EXPECT_EQ(copy.GetIoKind(), 3);
    EXPECT_EQ(copy.position, 2);
    EXPECT_EQ(copy.name, source->name);
    EXPECT_EQ(copy.designation, QStringLiteral("Modbus"));
    EXPECT_TRUE(copy.firmwareName.isEmpty());
    EXPECT_EQ(copy.GetController(), nullptr);

    // The upper half of the argument is kept; the lower half becomes 0x0204, matching position 2
    // and catalogue number 4 set above.
    EXPECT_EQ(source->GetBlockId(0xABCD0000u), 0xABCD0204u);
    // The two mappings are not inverses: position 2 gives index 1, but index 1 gives position 3.
    // Position 4 and index 2 both give 0, so do not chain them to get a value back.
    EXPECT_EQ(ExtensionPositionToIndex(2), 1);
    EXPECT_EQ(ExtensionPositionToIndex(3), 2);
    EXPECT_EQ(ExtensionPositionToIndex(4), 0);
    EXPECT_EQ(ExtensionIndexToPosition(0), 2);
    EXPECT_EQ(ExtensionIndexToPosition(1), 3);
    EXPECT_EQ(ExtensionIndexToPosition(2), 0);
}

TEST_F(DevExtensionTest, ResolveFromCatalogue)
{
    auto entry = MakeExtension("K52XMB21", 1, 4);
    entry->name = QStringLiteral("Modbus 2 fils");
    entry->inputsText = QStringLiteral("I%d.1-Entrée\n");
    entry->Record().TpsNonDispoApp = 333;
    entry->SetIoKind(2);
    // release() hands the entry over to the catalogue, so the test must not use it afterwards.
    catalogue.Add(entry.release());

    // Reference, family and number equal those of the entry, while name, timing and I/O kind are
    // still its own until it is resolved.
    auto found = MakeExtension("K52XMB21", 1, 4);
    std::uint8_t settings[kDevSettingsSize] = {16, 18, 9, 0};
    found->SetCommSettings(settings);
    found->ResolveFromCatalogue();
    EXPECT_EQ(found->name, QStringLiteral("Modbus 2 fils"));
    EXPECT_EQ(found->Record().TpsNonDispoApp, 333u);
    EXPECT_EQ(found->GetIoKind(), 2);
    EXPECT_EQ(found->GetCommSettings()[0], 16);  // the settings stay as read

    // No catalogue entry has this reference, so the texts have to be built from the record itself.
    auto missing = MakeExtension("K52XGONE", 1, 4);
    std::strcpy(missing->Record().NomX, "Sonde externe");
    // Nb_s bounds the output names that are read, so one row gives one line. A name without a
    // placeholder gets "%d." after its letter: "Q" becomes "Q%d.".
    missing->Record().Nb_s = 1;
    std::strcpy(missing->Record().TabS[0].Nom, "Q");
    missing->ResolveFromCatalogue();
    EXPECT_EQ(missing->name, QStringLiteral("Sonde externe"));
    // The designation is the name up to and including its first space, so the trailing space is
    // expected.
    EXPECT_EQ(missing->designation, QStringLiteral("Sonde "));
    EXPECT_EQ(missing->inputsText, QStringLiteral("I%d.A\nI%d.B\n"));  // "I%d.B" kept as it is
    EXPECT_EQ(missing->outputsText, QStringLiteral("Q%d.\n"));

    auto oneWord = MakeExtension("K52XGON2", 1, 4);
    std::strcpy(oneWord->Record().NomX, "Sonde");
    oneWord->ResolveFromCatalogue();
    // Without a space the whole name serves as designation.
    EXPECT_EQ(oneWord->designation, QStringLiteral("Sonde"));
}

}  // namespace
