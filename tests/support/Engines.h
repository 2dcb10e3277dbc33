#pragma once

#include "store/Catalogue.h"
#include "support/PostgresServer.h"

#include <QList>
#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(filora::Engine)

namespace filora::test {

// The engines every test of the store and the archive that takes an "engine" column runs on,
// one row each: SQLite and the test's own PostgreSQL server.
const QList<Engine> &engines();
// The row's name: "sqlite" or "postgresql", with `what` after a colon when given.
QByteArray engineRow(Engine engine, const char *what = nullptr);

// The "engine" column and one row per engine, for a test whose cases differ only by it.
void addEngineRows();

// A new empty database with the archive's schema: a copy of the template in `folder` (its
// db.mdb), or a new database on the test's server. Its path or URI; empty, with the reason in
// `problem`, when it cannot be made.
QString freshDatabase(Engine engine, const QString &folder, QString *problem);
// Makes `folder` a data folder on the engine: db.mdb from the template, or an archive.conf
// naming a fresh database on the test's server. False, with the reason, when it cannot.
bool makeDataFolder(Engine engine, const QString &folder, QString *problem);

} // namespace filora::test

// In a test of a row with an "engine" column: skips the server's row, saying why, when the
// server cannot run here.
#define FILORA_REQUIRE_ENGINE(engine)                                                                               \
    do {                                                                                                            \
        if ((engine) == ::filora::Engine::PostgreSQL)                                                               \
            FILORA_REQUIRE_SERVER();                                                                                \
    } while (false)
