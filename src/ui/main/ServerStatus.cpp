#include "ui/main/ServerStatus.h"

#include "archive/Archive.h"

namespace filora {

ServerStatus::ServerStatus(Archive &archive, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("serverStatus"));
    setTextFormat(Qt::PlainText);
    const std::optional<ServerConnection> server = archive.server();
    if (!server) {
        hide();
        return;
    }
    setText(server->encrypted ? tr("Archive on %1, encrypted").arg(server->shown)
                              : tr("Archive on %1, not encrypted").arg(server->shown));
    setToolTip(server->encrypted ? tr("The connection to the database server uses TLS.")
                                 : tr("The connection to the database server is not encrypted: the server offers no "
                                      "TLS, or the connection is a local socket."));
}

} // namespace filora
