// Recipients and their directory: the checks of the fields, the searches,
// the free index and the records of the phone book.
#include "BaseTestSupport.h"

#include "base/BaseDestinataire.h"
#include "base/BaseFile.h"

namespace {

class RecipientDirectoryTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // The three texts differ, so comparing a box with ui.texts[message] tells which one was
        // shown: 41917 for an empty name, 41920 for a malformed address, 41985 for a required
        // address left empty.
        ui.texts[41917] = QStringLiteral("Veuillez préciser un nom de destinataire.");
        ui.texts[41920] = QStringLiteral("L'adresse Email doit respecter le format \"*@*.*\", sans espace.");
        ui.texts[41985] = QStringLiteral("L'adresse Email doit être renseigné valide");
    }

    // Returns a raw pointer that the tests hand to a directory with Add and do not delete
    // themselves. The status defaults to 0 here, whereas a newly built recipient has 255.
    static CBaseDestinataire* Make(std::uint8_t index, const QString& name, std::uint8_t status = 0)
    {
        auto* recipient = new CBaseDestinataire;
        recipient->SetIndex(index);
        recipient->SetName(name);
        recipient->SetStatus(status);
        return recipient;
    }
};

TEST_F(RecipientDirectoryTest, EmailRule)
{
    // The function answers true for a bad address, and the flag reads the same way. A '.' has to
    // follow the '@' with something between them: in "a.b@cd" the '.' is at 1 and the '@' at 3, so
    // the address is refused.
    const struct {
        const char16_t* address;
        bool invalid;
    } cases[] = {
        {u"a@b.c", false},
        {u"jean.dupont@exemple.fr", false},
        {u"x_y-z!#%&'*+/=?{}[]$\u00A3\u00A7@d.org", false},
        {u"", true},
        {u"@b.c", true},          // '@' first
        {u"a@.c", true},          // nothing between '@' and the last '.'
        {u"a@b.", true},          // ends with '.'
        {u"a@b@c.d", true},       // two '@'
        {u"a b@c.d", true},       // a space
        {u"a@bc", true},          // no '.' after the '@'
        {u"a.b@cd", true},        // the only '.' lies before the '@'
        {u"\u00E9lodie@b.c", true},  // outside the allowed characters
        {u"abc", true},           // no '@'
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBaseDestinataire::IsEmailInvalid(QString::fromUtf16(c.address)), c.invalid)
            << QString::fromUtf16(c.address).toStdString();
}

TEST_F(RecipientDirectoryTest, CheckFieldsCodesAndMessagesOnlyWhenAsked)
{
    // Code 1 reports a missing name and code 3 an address problem, where the message alone tells
    // empty from malformed. An empty address passes with 0 unless it is required. Message 0 means
    // that no box is expected.
    const struct {
        const char16_t* name;
        const char16_t* email;
        bool required;
        int code;
        std::uint32_t message;
    } cases[] = {
        {u"", u"a@b.c", false, 1, 41917},
        {u"Martin", u"", false, 0, 0},
        {u"Martin", u"", true, 3, 41985},
        {u"Martin", u"  a@b.c ", true, 0, 0},
        {u"Martin", u"a@b", false, 3, 41920},
        {u"Martin", u"a @b.c", false, 0, 0},  // its spaces are removed first
    };
    for (const auto& c : cases) {
        for (const bool show : {false, true}) {
            ui.boxes.clear();
            // CheckFields rewrites both strings in place, so each pass needs fresh ones; " 06 12 "
            // comes back as "0612".
            QString phone = QStringLiteral(" 06 12 ");
            QString email = QString::fromUtf16(c.email);
            EXPECT_EQ(CBaseDestinataire::CheckFields(QString::fromUtf16(c.name), phone, email, c.required, show),
                      c.code);
            const bool expectBox = show && c.message != 0;
            ASSERT_EQ(ui.boxes.size(), expectBox ? 1u : 0u);
            if (expectBox) {
                EXPECT_EQ(ui.boxes[0].text, ui.texts[c.message]);
            }
            if (c.code != 1) {
                EXPECT_EQ(phone, QStringLiteral("0612"));
                EXPECT_FALSE(email.contains(u' '));
            }
        }
    }
    CBaseDestinataire recipient;
    recipient.SetName(QStringLiteral("Martin"));
    ui.boxes.clear();
    // The argument makes the address required, and the result comes back without a box: a name
    // alone gives 3 with true and 0 with false.
    EXPECT_EQ(recipient.Check(true), 3);
    EXPECT_EQ(recipient.Check(false), 0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(RecipientDirectoryTest, SearchesAndFreeIndex)
{
    CBaseAnnuaireDestinataire directory;
    EXPECT_EQ(directory.GetKind(), 0x20000013u);
    EXPECT_EQ(directory.NextFreeIndex(), 0);
    directory.Add(Make(0, QStringLiteral("Martin"), 2));
    directory.Add(Make(1, QStringLiteral("Élodie"), 1));
    directory.Add(Make(3, QStringLiteral("Paul"), 2));
    // Indexes 0, 1 and 3 are taken, so the lowest gap, 2, is returned and not the number after the
    // highest.
    EXPECT_EQ(directory.NextFreeIndex(), 2);
    directory.Add(Make(2, QStringLiteral("Zoé")));
    // 258 is 0x102 and its low byte is 2, so the lookup finds the recipient with index 2.
    EXPECT_EQ(directory.FindByIndex(258)->GetName(), QStringLiteral("Zoé"));
    // Names match without regard to case, accented letters included, but over their whole length:
    // "Élodi" finds nothing.
    EXPECT_EQ(directory.FindByName(QStringLiteral("éLODIE"))->GetIndex(), 1);
    EXPECT_EQ(directory.FindByName(QStringLiteral("Élodi")), nullptr);
    EXPECT_EQ(directory.CountByStatus(2), 2);

    // Every index the image can hold taken: none is handed out.
    CBaseAnnuaireDestinataire full;
    for (int i = 0; i < 40; ++i)
        full.Add(Make(static_cast<std::uint8_t>(i), QString::number(i)));
    EXPECT_EQ(full.NextFreeIndex(), -1);

    CBaseAnnuaireDestinataire copy;
    // An entry put in beforehand shows that CopyTo replaces the content: if it were kept, the two
    // directories would differ.
    copy.Add(Make(9, QStringLiteral("gone")));
    directory.CopyTo(copy);
    EXPECT_TRUE(copy.IsEqual(directory));
    // Position 3 is Zoé, added last although its index is 2. Changing the copy alone makes them
    // differ, which shows that the recipients were duplicated and not shared.
    copy.GetAt(3)->SetPhone(QStringLiteral("1"));
    EXPECT_FALSE(copy.IsEqual(directory));
}

TEST_F(RecipientDirectoryTest, RecordRoundTripThroughThePhoneBookStream)
{
    CBaseAnnuaireDestinataire directory;
    CBaseDestinataire* recipient = Make(4, QStringLiteral("Hélène Çà"), 1);
    recipient->SetPhone(QStringLiteral("06 12 34 56 78"));
    recipient->SetEmail(QStringLiteral("h@b.fr"));
    directory.Add(recipient);

    CBaseFile out(true, true);
    out.CreateFileObject(CBaseFile::kDefaultGrowth);
    directory.Serialize(out);
    const QByteArray bytes = out.GetMemFile()->GetBytes();
    // Header, count, then the record: version 1, index, three strings, status.
    EXPECT_EQ(Hex(bytes.mid(0, 4)), "13 00 00 20");
    // Offset 8 follows the 8-byte header: 01 00 is the count, 01 00 the version and 04 the index,
    // the words with the low byte first.
    EXPECT_EQ(Hex(bytes.mid(8, 5)), "01 00 01 00 04");
    EXPECT_EQ(static_cast<std::uint8_t>(bytes.back()), 1);

    CBaseFile in(false, true);
    in.CreateFileObject(CBaseFile::kDefaultGrowth);
    in.GetMemFile()->SetBytes(bytes);
    CBaseAnnuaireDestinataire back;
    // This entry must be gone after reading, hence the expected count of 1 and not 2.
    back.Add(Make(7, QStringLiteral("replaced")));
    back.Serialize(in);
    EXPECT_FALSE(in.HasReadPastEnd());
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_TRUE(back.GetAt(0)->IsEqual(*recipient));
    EXPECT_EQ(back.GetAt(0)->GetPhone(), QStringLiteral("0612345678"));

    // A name in other case is the same recipient; another phone is not.
    CBaseDestinataire other;
    other.CopyFrom(*recipient);
    other.SetName(QStringLiteral("HÉLÈNE çÀ"));
    EXPECT_TRUE(other.IsEqual(*recipient));
    other.SetPhone(QStringLiteral("0612345679"));
    EXPECT_FALSE(other.IsEqual(*recipient));
}

TEST_F(RecipientDirectoryTest, StatusTexts)
{
    // The text numbers run against the status: the number is 41925 minus the status, so 0 gives
    // 41925 and 2 gives 41923.
    ui.texts[41923] = QStringLiteral("Administrateur");
    ui.texts[41924] = QStringLiteral("Opérateur");
    ui.texts[41925] = QStringLiteral("Utilisateur");
    CBaseDestinataire recipient;
    EXPECT_EQ(recipient.GetStatus(), 255);
    EXPECT_EQ(recipient.GetIndex(), 0);
    EXPECT_EQ(recipient.GetStatusText(), QStringLiteral("???"));
    const std::pair<std::uint8_t, const char*> cases[] = {{0, "Utilisateur"}, {1, "Opérateur"}, {2, "Administrateur"}};
    for (const auto& [status, text] : cases) {
        recipient.SetStatus(status);
        EXPECT_EQ(recipient.GetStatusText(), QString::fromUtf8(text));
    }
}

}  // namespace
