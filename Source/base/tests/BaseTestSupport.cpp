/*
 * Gives the tests a known starting point: a fixture resets the process state and installs a user
 * interface that stores message boxes and deleted-function lists instead of showing them. A
 * subscriber likewise logs each notice it hears, so a test acts first and compares the logs
 * afterwards. TearDown takes the interface out before the last reset, because the installed
 * pointer leads to a member of the fixture, which is about to be destroyed.
 */
#include "BaseTestSupport.h"

#include "base/BaseProcess.h"

#include <algorithm>

RecordingUi::RecordingUi()
{
    texts = {
        {37064, QStringLiteral("Cette fonction ainsi que toutes ses liaisons vont être détruites.")},
        {37115, QStringLiteral("Fonction %s (%d) : %s")},
        {37199, QStringLiteral("Mémoire alloué insuffisante")},
        {37200, QStringLiteral("Pas de mémoire allouée")},
        {37201, QStringLiteral("Données inattendues")},
        {37658, QStringLiteral("Les fonctions posées dans la fenêtre de supervision doivent appartenir au programme.")},
        {38098, QStringLiteral("Numéro de bloc")},
    };
}

QString RecordingUi::LoadResString(uint32_t number)
{
    const auto it = texts.find(number);
    // A number without a text gives a null string; a test that needs another text adds it to texts
    // first.
    return it == texts.end() ? QString() : it->second;
}

int RecordingUi::MessageBoxText(const QString& text, uint32_t boxType)
{
    boxes.push_back({text, boxType});
    return 1;
}

void RecordingUi::ShowDeletedFunctions(const QStringList& list, bool)
{
    deletedLists.push_back(list);
}

void BaseTest::SetUp()
{
    ResetBaseProcessState();
    SetBaseUserInteraction(&ui);
}

void BaseTest::TearDown()
{
    SetBaseUserInteraction(nullptr);
    ResetBaseProcessState();
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

int RecordingAbonne::Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size)
{
    CBaseAbonne::Notify(publisher, event, payload, size);
    CBaseObjet* carried = nullptr;
    // The payload is read as a publisher record for these two events alone; for others carried
    // stays null.
    if ((event == kAbonneEventSubscribed || event == kAbonneEventUnsubscribed) && payload)
        carried = static_cast<const BasePublisherRecord*>(payload)->publisher;
    notices.push_back({publisher, event, carried, size});
    return 0;
}

int RecordingAbonne::CountEvents(int event) const
{
    return static_cast<int>(std::count_if(notices.begin(), notices.end(),
                                          [event](const Notice& n) { return n.event == event; }));
}

std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}
