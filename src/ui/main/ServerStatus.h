#pragma once

#include <QLabel>
#include <QTimer>

namespace filora {

class Archive;

// The status bar's note of the database server the archive lives on, whether the connection
// is encrypted and whether it stands; hidden for an archive in its data folder's db.mdb. The
// archive connects again after a lost connection, maybe without TLS, so the note looks again
// every second.
class ServerStatus : public QLabel
{
    Q_OBJECT

public:
    explicit ServerStatus(Archive &archive, QWidget *parent = nullptr);

private:
    void refresh();

    Archive &m_archive;
    QTimer m_looks;
};

} // namespace filora
