// Journeys of a person who stops a controller command while it waits: the
// wait window's Cancel ends the wait without the controller's answer, no
// error box follows, and the next command works. `k52emu` runs as a program
// of its own; its logs tell which requests came and which answers went out.
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "ControllerState.h"
#include "ControllerSteps.h"
#include "Journey.h"

using journey::Workshop;
using namespace journey;

namespace {

const QString kWorking = QStringLiteral("Travail en cours... Veuillez patientez.");

// A datagram socket on a loopback address of its own (no emulator of any
// journey lives there, and none announces itself from it) that reads nothing
// and answers nothing: an address where no controller answers a search.
class SilentAddress {
public:
    SilentAddress()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(kHost);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentAddress()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    SilentAddress(const SilentAddress&) = delete;
    SilentAddress& operator=(const SilentAddress&) = delete;

    // Whether a search has reached it.
    bool Reached() const
    {
        pollfd waiting{m_fd, POLLIN, 0};
        return poll(&waiting, 1, 0) > 0;
    }

    static constexpr std::uint32_t kHost = 0x7F000002;
    static inline const QString kHostText = QStringLiteral("127.0.0.2");
    std::uint16_t port = 0;

private:
    int m_fd = -1;
};

// Watches for the wait window while a command runs. Once `ready` says the
// work waits on the network, presses the window's Cancel as a person does;
// then notes what `answered` says when the window has gone.
class WaitCanceller {
public:
    WaitCanceller(Workshop& workshop, std::function<bool()> ready, std::function<int()> answered)
        : m_workshop(workshop), m_ready(std::move(ready)), m_answered(std::move(answered))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start(20);
    }

    bool pressed = false;
    bool gone = false;
    int answeredAtPress = -1;
    int answeredWhenGone = -1;

private:
    void Look()
    {
        QWidget* text = m_workshop.WithText(kWorking);
        if (!pressed) {
            if (!text || !m_ready())
                return;
            QWidget* cancel = m_workshop.WithText(QStringLiteral("Annuler"), text->window());
            if (!cancel)
                return;
            pressed = true;
            answeredAtPress = m_answered();
            m_workshop.Click(cancel);
            return;
        }
        if (!gone && !text) {
            gone = true;
            answeredWhenGone = m_answered();
            m_poll.stop();
        }
    }

    Workshop& m_workshop;
    std::function<bool()> m_ready;
    std::function<int()> m_answered;
    QTimer m_poll;
};

// Notes every box and every other window that shows, and closes it as a
// person who reads it does.
void NoteWindows(Workshop& workshop, QStringList& boxes, QStringList& windows)
{
    workshop.WhenAnyModalShows([&workshop, &boxes, &windows](QWidget& window) {
        if (auto* box = qobject_cast<QMessageBox*>(&window))
            boxes << box->text();
        else
            windows << window.windowTitle();
        if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
            workshop.Key(Qt::Key_Escape);
    });
}

}  // namespace

// The controller holds its answer to the diagnostic's first read of its
// status, and never sends it. The person starts the diagnostic and, while it
// waits, presses Cancel: the wait window goes while the controller still
// holds its answer, nothing else shows, and the diagnostic asked again
// reaches the controller, says that it holds no program, and shows.
TEST(CancelJourney, CancelOnASlowDiagnosticEndsTheWaitBeforeTheAnswerAndTheNextCommandWorks)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, {}, {QStringLiteral("--hold-read"), QString::number(k52emu::kStatusWord)});
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        ASSERT_EQ(emulator.Requests(), 0) << "the held answer is the diagnostic's";

        QStringList boxes;
        QStringList windows;
        NoteWindows(workshop, boxes, windows);
        {
            // Ready once the controller holds the read of its status: a
            // request only on its way to its answer is not held.
            WaitCanceller canceller(
                workshop, [&emulator] { return emulator.ReadsAt(k52emu::kStatusWord) > 0; },
                [&emulator] { return emulator.Replies(); });
            workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Diagnostic du contrôleur")});
            EXPECT_TRUE(Workshop::WaitFor([&canceller] { return canceller.gone; }));
            ASSERT_TRUE(canceller.pressed) << "the wait window with its Cancel showed";
            EXPECT_TRUE(canceller.gone) << "the wait window went";
            EXPECT_EQ(canceller.answeredWhenGone, canceller.answeredAtPress)
                << "the wait window went before the controller sent its answer";
        }
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
        EXPECT_TRUE(windows.isEmpty()) << "nothing of the cancelled diagnostic shows: "
                                       << windows.join(u'|').toStdString();
        EXPECT_EQ(workshop.WithText(kWorking), nullptr);

        const int answered = emulator.Replies();
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Diagnostic du contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        EXPECT_EQ(boxes, QStringList{kNoProgram}) << boxes.join(u'|').toStdString();
        EXPECT_FALSE(windows.isEmpty()) << "the diagnostic showed";
        EXPECT_GT(emulator.Replies(), answered) << "the controller answered the next diagnostic";
    }));
}

// "Ajouter un contrôleur" > Test on an address where the search gets no
// answer (a socket that listens and never answers): the person presses the
// wait window's Cancel, the wait ends at once with no box, the dialog stays
// as it was, and the test of the controller's own port then succeeds.
TEST(CancelJourney, CancelOnASilentAddressTestEndsTheSearchAndTheNextTestWorks)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        EmulatorProgram emulator;
        ASSERT_TRUE(emulator.Listening());
        SilentAddress silent;
        ASSERT_NE(silent.port, 0);

        QStringList boxes;
        QStringList windows;
        bool cancelled = false;
        bool gone = false;
        bool addStayed = false;
        QStringList afterCancel;
        std::string missed = "the add dialog";
        workshop.WhenModalShows([&](QWidget& discovery) {
            workshop.WhenModalShows([&](QWidget& add) {
                QPointer<QWidget> addDialog(&add);
                missed = FillAddress(workshop, add, emulator.tcpPort, silent.port, SilentAddress::kHostText);
                if (missed.empty()) {
                    // Ready once the search reached the silent address.
                    WaitCanceller canceller(
                        workshop, [&silent] { return silent.Reached(); }, [] { return 0; });
                    if (!PressButtonReading(workshop, add, QStringLiteral("Tester")))
                        missed = "the test button";
                    Workshop::WaitFor([&canceller] { return canceller.gone; });
                    cancelled = canceller.pressed;
                    gone = canceller.gone;
                    addStayed = addDialog && addDialog->isVisible();
                    afterCancel = boxes;
                }
                if (missed.empty()) {
                    // The controller's own address and ports: the search finds it.
                    missed = FillAddress(workshop, add, emulator.tcpPort, emulator.discoveryPort);
                    if (missed.empty() && !PressButtonReading(workshop, add, QStringLiteral("Tester")))
                        missed = "the test button, the second time";
                }
                if (addDialog && addDialog->isVisible())
                    workshop.Key(Qt::Key_Escape);
            });
            if (QWidget* addButton = workshop.WithAccessibleName(QStringLiteral("Ajouter un contrôleur"), &discovery))
                workshop.Click(addButton);
            if (discovery.isVisible())
                workshop.Key(Qt::Key_Escape);
        });
        NoteWindows(workshop, boxes, windows);
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Configurer la connexion..."),
                             QStringLiteral("Ethernet")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});
        ASSERT_TRUE(workshop.ModalsAnswered()) << "the connection and add dialogs showed";
        ASSERT_EQ(missed, "");
        EXPECT_TRUE(cancelled) << "the wait window with its Cancel showed";
        EXPECT_TRUE(gone) << "the wait window went";
        EXPECT_TRUE(afterCancel.isEmpty()) << "no box after the cancel: " << afterCancel.join(u'|').toStdString();
        EXPECT_TRUE(addStayed) << "the add dialog stays for the person to go on";
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Connexion réussie")}) << boxes.join(u'|').toStdString();
    }));
}
