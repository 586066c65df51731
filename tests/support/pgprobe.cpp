// A second process for the tests of the throw-away server: starts the program's server, prints its
// folder and the server's process id, then ends as its argument says: "exit" returns from main,
// "abort" dies as a crash does.
#include "pgserver.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    PgServer& server = PgServer::shared();
    QFile pidFile(server.folder() + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) {
        return 3;
    }
    std::printf("%s\n%s", qPrintable(server.folder()), pidFile.readLine().constData());
    std::fflush(stdout);
    if (std::strcmp(argv[1], "abort") == 0) {
        std::abort();
    }
    return 0;
}
