#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace vorlane {

// One running program per user. The first start holds a lock in the user's
// runtime folder and listens on a local socket beside it; a later start hands
// its arguments (package and archive paths, made absolute) to the running
// program over that socket and ends, so that no package is ever opened by two
// engines and no run marker is cleared by another process. The lock belongs to
// the process: the system drops it when the process dies, and the next start
// takes over the socket the crashed one left.
//
// Only processes of the same user are heard; a message is at most 1 MiB.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,    // this process runs the program; call listen() once the event loop can run
        handedOver, // the running program took the arguments: end with status 0
        failed,     // another process holds the lock but does not answer
    };

    // folder: where the lock and the socket live; the user's runtime folder by default.
    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Before the application object exists: takes the lock, or hands the
    // paths over to the process that holds it (waiting up to waitMs for it to
    // listen and answer: a program still starting answers only once its
    // start is done, which on a busy machine opening a large show takes a
    // while). Relative paths are taken from the current folder.
    Role claim(const QStringList& paths, int waitMs = 30000);
    // The primary process starts listening; false when the socket cannot be made.
    bool listen();

    // The user's runtime folder ($XDG_RUNTIME_DIR).
    static QString defaultFolder();
    QString socketPath() const;

Q_SIGNALS:
    // The paths a later start handed over, on the main thread; an empty list
    // means it was started without any: bring the program to the front.
    void pathsReceived(const QStringList& paths);

private:
    Role handOver(const QStringList& paths, int waitMs) const;
    void receive();

    QString m_folder;
    int m_lock = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace vorlane
