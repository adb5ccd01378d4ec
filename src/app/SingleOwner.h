// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace kv {

// One process at a time owns the stored lists, and so is the only one to run their pending entries: two
// processes over one list would each run every pending entry (a second, lossy compression of a replaced
// original) and each save over the other's changes. The first launch takes an flock on a file beside the
// settings, which it holds until it exits and which the kernel drops however it ends (a crashed owner never
// blocks the next launch; two launches at the same moment cannot both take it). The owner listens on a local
// socket; a later launch asks it there to open a new window, and leaves the lists alone.
class SingleOwner : public QObject {
    Q_OBJECT
public:
    // The lock file and the socket of the owner of the lists kept in one settings folder.
    struct Places {
        QString lockFile;
        QString socketName; // a path in the user's private runtime folder
    };
    static Places placesFor(const QString& settingsFolder);

    enum class Claim {
        Owner,      // this process owns the lists
        HandedOver, // the owner opened a new window for this launch
        NoAnswer,   // another process owns the lists and did not answer: this launch must not touch them
    };
    // Takes the lists, or asks their owner for a window. An owner that is starting or quitting does not listen:
    // the claim then keeps trying until the owner listens or is gone, for at most `patience` in all.
    static std::unique_ptr<SingleOwner> claim(const Places& places, Claim& outcome,
                                              std::chrono::milliseconds patience = std::chrono::seconds(15));

    ~SingleOwner() override;

    // What a later launch asks for; the launch is answered once it has run.
    void onNewWindowRequest(std::function<void()> open) { m_openWindow = std::move(open); }
    // Answers no more launches (the owner is quitting): they wait for the lock to be let go instead.
    void stopListening();

    // The words of the handover, for tests that play either side.
    static QByteArray newWindowRequest() { return QByteArrayLiteral("kestrovane new-window\n"); }
    static QByteArray windowOpenedAnswer() { return QByteArrayLiteral("opened\n"); }

private:
    SingleOwner(int lockFd, const QString& socketName);
    void answer(class QLocalSocket* socket);

    int m_lockFd = -1;
    QLocalServer m_server;
    std::function<void()> m_openWindow;
};

} // namespace kv
