/*
 * Keeps a label in step with the state of the archive's server connection by asking for it on a
 * timer. The constructor decides once whether there is a server; without one the label hides and
 * the timer never starts.
 */
#include "ui/main/ServerStatus.h"

#include "archive/Archive.h"

namespace filora {

namespace {

constexpr int lookEveryMs = 1000;

} // namespace

ServerStatus::ServerStatus(Archive &archive, QWidget *parent)
    : QLabel(parent)
    , m_archive(archive)
{
    setObjectName(QStringLiteral("serverStatus"));
    setTextFormat(Qt::PlainText);
    if (!archive.server()) {
        hide();
        return;
    }
    // The first timeout comes only after a full interval, so the label is filled here.
    refresh();
    m_looks.setInterval(lookEveryMs);
    connect(&m_looks, &QTimer::timeout, this, &ServerStatus::refresh);
    m_looks.start();
}

// Relies on the constructor's check, as it reads the server without testing for one. The lost
// connection is tested first, so encryption is mentioned only for a connection that stands.
void ServerStatus::refresh()
{
    const std::optional<ServerConnection> server = m_archive.server();
    if (!server->connected) {
        setText(tr("Archive on %1, not connected").arg(server->shown));
        setToolTip(tr("The database server cannot be reached now. Filora connects again at its next read or "
                      "write."));
    } else if (server->encrypted) {
        setText(tr("Archive on %1, encrypted").arg(server->shown));
        setToolTip(tr("The connection to the database server uses TLS."));
    } else {
        setText(tr("Archive on %1, not encrypted").arg(server->shown));
        setToolTip(tr("The connection to the database server is not encrypted: the server offers no TLS, or the "
                      "connection is a local socket."));
    }
}

} // namespace filora
