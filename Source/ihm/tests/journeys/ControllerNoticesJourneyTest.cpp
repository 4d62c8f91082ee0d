// What the workshop shows around the controller commands, met as a person
// meets it: the notice after a write, the discovery list with another
// workshop listening on this machine, and a controller added by address that
// becomes the link. The controller emulator runs as a program of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

#include "ControllerSteps.h"
#include "Journey.h"
#include "NetworkNamespaceCase.h"
#include "ProgramSteps.h"

using namespace journey;

namespace {

constexpr std::uint16_t kDiscoveryPort = 35007;

// Another program holding the discovery port on this machine, as a second
// workshop does: bound to every address, sharing the port.
class OtherListener {
public:
    OtherListener()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kDiscoveryPort);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~OtherListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OtherListener(const OtherListener&) = delete;
    OtherListener& operator=(const OtherListener&) = delete;
    bool Bound() const { return m_bound; }

private:
    int m_fd = -1;
    bool m_bound = false;
};

// A name of this run's own: emulators of other runs may answer too.
QString OwnLabel()
{
    return QStringLiteral("NOTE%1").arg(QCoreApplication::applicationPid() % 1000000);
}

// The rows of the connection window's list, "label@address" each.
QStringList ListedRows(Workshop& workshop, QWidget& window)
{
    QStringList rows;
    for (QTreeWidget* list : workshop.Shown<QTreeWidget>(&window))
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            rows << list->topLevelItem(row)->text(0).trimmed() + u'@' + list->topLevelItem(row)->text(2);
    return rows;
}

QStringList EthernetConnection()
{
    return {QStringLiteral("Contrôleur"), QStringLiteral("Configurer la connexion..."), QStringLiteral("Ethernet")};
}

// The icon as the window draws it: the picture over the window's ground.
QImage IconAsDrawn(QStyle::StandardPixmap icon, const QLabel& label)
{
    const int size = label.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &label);
    QImage drawn(size, size, QImage::Format_RGB32);
    drawn.fill(label.palette().color(label.backgroundRole()));
    QPainter painter(&drawn);
    painter.drawPixmap(0, 0, label.style()->standardIcon(icon, nullptr, &label).pixmap(size, size));
    return drawn;
}

// How far apart two pictures of one size are: the mean difference of their
// channels, 0 to 255 (255 for pictures of other sizes).
double Difference(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return 255.0;
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return total / (3.0 * a.width() * a.height());
}

// Whether a picture holds more than one colour (something was drawn).
bool Drawn(const QImage& image)
{
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

// What the screen shows where the notice draws its icon.
QImage IconOnScreen(QLabel& icon)
{
    const int size = icon.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &icon);
    return OnScreen(icon, QRect(0, 0, size, size)).convertToFormat(QImage::Format_RGB32);
}

// The workshop's windows answered as a person who goes on does; a notice is
// looked at and left alone.
struct NoticeSeen {
    QString text;
    bool informationIcon = false;
    bool warningIcon = false;
    bool closedByItself = false;
};

void AnswerAndLookAtNotices(Workshop& workshop, QStringList& said, std::vector<NoticeSeen>& notices)
{
    workshop.WhenAnyModalShows([&](QWidget& window) {
        auto* icon = qobject_cast<QLabel*>(workshop.WithAccessibleName(QStringLiteral("Information"), &window));
        if (!icon)
            return AnswerWindowGoingOn(workshop, said, window);
        NoticeSeen notice;
        for (QLabel* label : workshop.Shown<QLabel>(&window))
            if (label != icon)
                notice.text += label->text();
        // The icon the screen shows is the nearest of the four a box can show.
        const QStyle::StandardPixmap kinds[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion};
        QImage onScreen;
        if (Workshop::WaitFor([&] { return Drawn(onScreen = IconOnScreen(*icon)); })) {
            QStyle::StandardPixmap nearest = kinds[0];
            double distance = 256.0;
            for (QStyle::StandardPixmap kind : kinds)
                if (const double d = Difference(onScreen, IconAsDrawn(kind, *icon)); d < distance) {
                    distance = d;
                    nearest = kind;
                }
            notice.informationIcon = nearest == QStyle::SP_MessageBoxInformation;
            notice.warningIcon = nearest == QStyle::SP_MessageBoxWarning;
        }
        // Nobody presses OK: it goes by itself once its time has passed.
        QPointer<QWidget> shown(&window);
        notice.closedByItself = Workshop::WaitFor([&] { return !shown || !shown->isVisible(); });
        notices.push_back(notice);
    });
}

}  // namespace

// Another workshop holds the discovery port; an emulator started after the
// workshop is listed at the list's first opening. The case runs in a network
// of its own: its emulator answers on the workshop's own discovery port, and
// every workshop of another test program running meanwhile on this machine
// would list that controller too, in place of the emulator it looks for.
TEST(ControllerNoticesJourney, TheListShowsAControllerAtItsFirstOpeningWhileAnotherListenerSharesThePort)
{
    RUN_IN_NAMESPACE();
    OtherListener other;
    ASSERT_TRUE(other.Bound()) << "the port cannot be shared on this machine";
    const QString label = OwnLabel();
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        EmulatorProgram emulator(false, {},
                                 {QStringLiteral("--discovery-port"), QString::number(kDiscoveryPort),
                                  QStringLiteral("--label"), label});
        ASSERT_TRUE(emulator.Listening());
        QStringList rows;
        bool listed = false;
        workshop.WhenModalShows([&](QWidget& window) {
            listed = Workshop::WaitFor([&] {
                rows = ListedRows(workshop, window);
                return rows.contains(label + QStringLiteral("@127.0.0.1"));
            });
            workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu(EthernetConnection());
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_TRUE(listed) << rows.join(u'|').toStdString();
    }));
}

// "Ajouter un contrôleur" with the emulator's address: Test says the
// connection succeeded, OK adds it; OK in the list, no row clicked, makes it
// the link. The bar names that link, and the diagnostic reaches the emulator.
TEST(ControllerNoticesJourney, AControllerAddedByAddressBecomesTheLinkTheBarNames)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true);
        ASSERT_TRUE(emulator.Listening());

        QString tested;
        std::string missed;
        workshop.WhenModalShows([&](QWidget& list) {
            workshop.WhenModalShows([&](QWidget& add) {
                workshop.WhenModalShows([&](QWidget& box) {
                    if (auto* message = qobject_cast<QMessageBox*>(&box))
                        tested = message->text();
                    if (!PressButtonReading(workshop, box, QStringLiteral("OK")))
                        workshop.Key(Qt::Key_Escape);
                });
                // The address and ports typed, then Test before OK.
                missed = AddByAddressThenTest(workshop, add, emulator);
                if (!missed.empty() || add.isVisible())
                    workshop.Key(Qt::Key_Escape);
            });
            if (QWidget* addButton = workshop.WithAccessibleName(QStringLiteral("Ajouter un contrôleur"), &list))
                workshop.Click(addButton);
            // The chosen controller's name shows once the list has its row.
            Workshop::WaitFor([&] {
                const QList<QLineEdit*> fields = workshop.Shown<QLineEdit>(&list);
                return !fields.isEmpty() && !fields.front()->text().trimmed().isEmpty();
            });
            if (!PressButtonReading(workshop, list, QStringLiteral("OK")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu(EthernetConnection());
        ASSERT_TRUE(workshop.ModalsAnswered());
        ASSERT_EQ(missed, "");
        EXPECT_EQ(tested.toStdString(), "Connexion réussie");

        // The link button of the bar tells the link as its tooltip.
        QString linkShown;
        EXPECT_TRUE(Workshop::WaitFor([&] {
            for (QWidget* widget : workshop.ShownWidgets(&workshop.Window()))
                if (widget->toolTip().contains(QStringLiteral("IP: 127.0.0.1")))
                    linkShown = widget->toolTip();
            return !linkShown.isEmpty();
        }));

        QStringList said;
        QString kind;
        workshop.WhenAnyModalShows([&](QWidget& window) {
            if (window.windowTitle() != QStringLiteral("Diagnostic du contrôleur"))
                return AnswerWindowGoingOn(workshop, said, window);
            if (QWidget* field = FieldRightOf(workshop.WithText(QStringLiteral("Type de contrôleur"), &window)))
                if (auto* edit = qobject_cast<QLineEdit*>(field))
                    kind = edit->text();
            if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
                workshop.Key(Qt::Key_Escape);
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Diagnostic du contrôleur")});
        Workshop::WaitFor([] { return !Workshop::ActiveModal(); });
        workshop.WhenAnyModalShows({});
        EXPECT_FALSE(kind.isEmpty()) << said.join(u'|').toStdString();
        EXPECT_GT(emulator.Requests(), 0) << said.join(u'|').toStdString();
    }));
}

// After a write, "Ecriture dans le contrôleur réussie." shows as a notice
// with the information icon (as the screen shows it, not a warning), and
// goes by itself without OK being pressed.
TEST(ControllerNoticesJourney, TheWritesNoticeShowsTheInformationIconAndClosesByItself)
{
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        // The controller a new program is made for.
        EmulatorProgram emulator(true, QStringLiteral("1"));
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        ASSERT_TRUE(journey::NewProgram(workshop));

        QStringList said;
        std::vector<NoticeSeen> notices;
        AnswerAndLookAtNotices(workshop, said, notices);
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Ecrire vers le contrôleur")});
        EXPECT_TRUE(Workshop::WaitFor([] { return !Workshop::ActiveModal(); }));
        workshop.WhenAnyModalShows({});

        ASSERT_FALSE(notices.empty()) << said.join(u'|').toStdString();
        const NoticeSeen& written = notices.front();
        EXPECT_EQ(written.text.toStdString(), "Ecriture dans le contrôleur réussie.");
        EXPECT_TRUE(written.informationIcon);
        EXPECT_FALSE(written.warningIcon);
        EXPECT_TRUE(written.closedByItself);
        for (const QString& text : said)
            EXPECT_NE(text.toStdString(), "Ecriture dans le contrôleur réussie.") << "also shown as a box";
    }));
}
