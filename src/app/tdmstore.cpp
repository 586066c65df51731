#include "app/tdmstore.h"

#include "access/useradmin.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/serverlogins.h"
#include "safety/closerule.h"

void TdmStore::setDatabaseFile(const QString& fileName)
{
    m_dm.db->setFileName(fileName);
}

QString TdmStore::databaseFile() const
{
    return m_dm.db->fileName();
}

void TdmStore::openDatabase()
{
    // A server archive is opened by the clerk's own login: the installation holds no password. It
    // must be reachable, though, or the recovery wizard offers its connection settings first.
    if (onServer()) {
        engine::reachArchive(*m_dm.db);
        return;
    }
    // One engine stands for both engine versions, so one attempt is all there is to make.
    m_dm.db->open();
}

void TdmStore::closeDatabase()
{
    m_dm.db->close();
}

void TdmStore::copyToLastUse()
{
    safety::copyToLastUse(*m_dm.db);
}

QList<access::UserRecord> TdmStore::users()
{
    if (!m_dm.tblpass->active()) {
        m_dm.tblpass->open();
    }
    return access::readUsers(*m_dm.tblpass);
}

void TdmStore::setLogin(const QString& user, const QString& right)
{
    m_dm.setLogin(user, right);
}

bool TdmStore::onServer() const
{
    return !dbfile::configuredServer().isEmpty();
}

engine::LoginAnswer TdmStore::connectAs(const QString& user, const QString& password)
{
    if (!m_dm.db->isOpen()) {
        return engine::openWithLogin(*m_dm.db, user, password);
    }
    // A new login is a connection of its own: the lists the windows read through the former one
    // close with it and are read again, as after a restore (through the former login while the
    // new one is refused).
    engine::LoginAnswer answer = engine::LoginAnswer::WrongPassword;
    m_dm.changeDatabaseFile([&] { answer = engine::openWithLogin(*m_dm.db, user, password); });
    return answer;
}

void TdmStore::recalcages(const std::function<void(int, int)>& progress)
{
    m_dm.recalcages(progress);
}

std::unique_ptr<ShellStore> dataModuleStore(Tdm& dm)
{
    return std::make_unique<TdmStore>(dm);
}
