// Makes the template database from the schema: filora-mktemplate <path of dbm.mdb>
#include "core/Failure.h"
#include "store/Database.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: filora-mktemplate <dbm.mdb>\n");
        return 2;
    }
    try {
        filora::Database::createTemplate(QString::fromLocal8Bit(argv[1]));
    } catch (const filora::Failure &f) {
        std::fprintf(stderr, "filora-mktemplate: %s\n", f.what());
        return 1;
    }
    return 0;
}
