// A session bus of the test's own: a dbus-daemon started for it, its address
// exported to the process and its children, two connections to it (the
// workshop's and a client's), and the daemon killed by its pid at the end.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QString>
#include <QVariantList>

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool IsUp() const { return !m_address.isEmpty() && m_server.isConnected() && m_client.isConnected(); }
    const QString& Address() const { return m_address; }
    QDBusConnection& Server() { return m_server; }
    QDBusConnection& Client() { return m_client; }

    // Calls a method of the workshop's service from the client and serves
    // the call on this thread until the answer comes (no time limit: the
    // answer or an error always comes).
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {});
    // A call left going, and its answer once it comes.
    QDBusPendingCall Begin(const QString& method, const QVariantList& arguments = {});
    static QDBusMessage Finish(QDBusPendingCall& pending);
    QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});

private:
    QProcess m_daemon;
    QString m_address;
    QByteArray m_previousAddress;
    QDBusConnection m_server{QString()};
    QDBusConnection m_client{QString()};
};
