#pragma once

#include <QLabel>

namespace filora {

class Archive;

// The status bar's note of the database server the archive lives on, and whether the connection
// is encrypted; hidden for an archive in its data folder's db.mdb.
class ServerStatus : public QLabel
{
    Q_OBJECT

public:
    explicit ServerStatus(Archive &archive, QWidget *parent = nullptr);
};

} // namespace filora
