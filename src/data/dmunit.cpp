#include "data/dmunit.h"

#include "data/agerecalc.h"
#include "data/archivelock.h"
#include "data/databasefile.h"
#include "data/detailpages.h"
#include "data/engine/servertexts.h"
#include "data/personrecords.h"
#include "data/pinyinkey.h"
#include "data/retirementrule.h"
#include "data/sessionleave.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "platform/paths.h"

#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <memory>

Tdm::Tdm(interaction::Interaction& ui, QObject* parent) : QObject(parent), m_ui(ui)
{
    using namespace std::placeholders;
    db = new engine::Database(this);
    db->setObjectName(QStringLiteral("db"));
    db->setFileName(QStringLiteral("roster5.dat"));
    db->beforeConnect = [this](engine::Database& database) { dbConnect(database); };
    // A program on a server archive is one of its clerks for as long as its connection is open.
    db->afterConnect = &ArchiveLock::share;
    // Rows written by a program that does not know the pinyin key (an older one, a salvage) get it.
    connect(db, &engine::Database::opened, this,
            [this] { ignoreErrors("pinyin keys", [this] { pinyinkey::fillMissing(*db); }); });

    adbkquery = makeQuery("adbkquery", {"SELECT", "*", "FROM", "addrbook", "%where", "ORDER BY", "%order"},
                          QStringLiteral("name"), QStringLiteral("name"));
    adbkquery->beforePost = &pinyinkey::stamp;
    notequery = makeQuery("notequery",
                          {"SELECT", "date,sort,caption,comments", "FROM", "notepad", "%where", "ORDER BY", "%order"},
                          QStringLiteral("caption"), QStringLiteral("date DESC"));
    personquery = makeQuery("personquery", {"SELECT", "*", "FROM person", "%where ", "ORDER BY", "%order"},
                            QStringLiteral("0"), QStringLiteral("id"));
    personquery->setFilter(QStringLiteral("status=1"));
    personquery->setFiltered(true);
    personquery->beforeScroll = [this](engine::Dataset& d) { personqueryBeforeScroll(d); };
    // A refresh may land on another person: the row typed into belongs to the one still current.
    personquery->beforeRefresh = [this](engine::Dataset& d) { personqueryBeforeScroll(d); };
    personquery->beforePost = [this](engine::Dataset& d) { personqueryBeforePost(d); };
    personquery->beforeDelete = [this](engine::Dataset& d) { personBeforeDelete(d); };
    personquery->afterScroll = [this](engine::Dataset& d) { personqueryAfterScroll(d); };
    personquery->afterPost = [this](engine::Dataset& d) { personqueryAfterPost(d); };
    personquery->afterDelete = [this](engine::Dataset&) { emit personsChanged(); };
    personquery->onPostError = [this](engine::Dataset& d, const engine::DbError& e, engine::DataAction& a) {
        personqueryPostError(d, e, a);
    };

    honorquery = makeQuery("honorquery", {"select", "* from honor", "%where", "ORDER BY", "%order"},
                           QStringLiteral("0"), QStringLiteral("sorts"));
    honorquery->beforePost = [this](engine::Dataset& d) { honorqueryBeforePost(d); };
    familyquery = makeQuery("familyquery", {"select", "*", "from family", "%where", "ORDER BY", "%order"},
                            QStringLiteral("0"), QStringLiteral("name"));
    familyquery->beforePost = [this](engine::Dataset& d) { familyqueryBeforePost(d); };
    histquery = makeQuery("histquery", {"select", "* ", "from history", "%where", "ORDER BY", "%order"},
                          QStringLiteral("0"), QStringLiteral("date1"));
    histquery->beforePost = [this](engine::Dataset& d) { histqueryBeforePost(d); };
    assessquery = makeQuery("assessquery", {"select", "*", "from assess", "%where", "ORDER BY", "%order"},
                            QStringLiteral("0"), QStringLiteral("tech"));
    assessquery->beforePost = [this](engine::Dataset& d) { assessqueryBeforePost(d); };
    trainquery = makeQuery("trainquery", {"select", "*", "from train", "%where", "ORDER BY", "%order"},
                           QStringLiteral("0"), QStringLiteral("mode"));
    trainquery->beforePost = [this](engine::Dataset& d) { trainqueryBeforePost(d); };

    persontable = new engine::Table(db, this);
    persontable->setObjectName(QStringLiteral("persontable"));
    persontable->setTableName(QStringLiteral("person"));
    persontable->beforeDelete = [this](engine::Dataset& d) { personBeforeDelete(d); };
    persontable->beforePost = [](engine::Dataset& d) {
        pinyinkey::stamp(d);
        retirementrule::stamp(d);
    };

    tblpass = new engine::Table(db, this);
    tblpass->setObjectName(QStringLiteral("tblpass"));
    tblpass->setTableName(QStringLiteral("password"));
    tblpass->setIndexName(QStringLiteral("subkey"));

    qryStat = new engine::Query(db, this);
    qryStat->setObjectName(QStringLiteral("qryStat"));

    contractquery = makeQuery("contractquery", {"select", "* ", "from contracts", "%where", "ORDER BY", "%order"},
                              QStringLiteral("0"), QStringLiteral("start_date"));
    contractquery->beforePost = [this](engine::Dataset& d) { contractqueryBeforePost(d); };
    // The reminders count the contracts' findings too.
    contractquery->afterPost = [this](engine::Dataset&) { emit personsChanged(); };
    contractquery->afterDelete = [this](engine::Dataset&) { emit personsChanged(); };
    redeployquery = makeQuery("redeployquery", {"select", "* ", "from redeployments", "%where", "ORDER BY", "%order"},
                              QStringLiteral("0"), QStringLiteral("id desc"));
    redeployquery->beforePost = [this](engine::Dataset& d) { redeployqueryBeforePost(d); };
    for (int page = 1; page < detailpages::NotesPage; ++page) {
        engine::Query* detail = detailQuery(page);
        detail->beforeInsert = [this](engine::Dataset&) { requireCurrentPerson(); };
        detail->beforeDelete = [this](engine::Dataset&) { requireCurrentPerson(); };
    }
    followOtherClerks();
}

void Tdm::followOtherClerks()
{
    leave = new SessionLeave(*this);
    db->followOtherSessions({QString::fromLatin1(SessionLeave::channel)});
    connect(db, &engine::Database::rowsChangedElsewhere, this, [this](const engine::RowChange& change) {
        if (change.table == QLatin1String("person") || change.table == QLatin1String("contracts")) {
            emit personsChanged();
        }
    });
}

Tdm::~Tdm()
{
    db->close();
}

TextStore& Tdm::sideTexts()
{
    // Before the connection opens, roster.ini tells where it will go (dbConnect reads it then).
    const bool server = db->isOpen() ? db->isServer() : !dbfile::configuredServer().isEmpty();
    if (!server) {
        return textstore::files();
    }
    if (!m_serverTexts) {
        m_serverTexts = std::make_unique<engine::ServerTexts>(*db);
    }
    return *m_serverTexts;
}

engine::Query* Tdm::makeQuery(const char* name, const QStringList& lines, const QString& where, const QString& order)
{
    auto* query = new engine::Query(db, this);
    query->setObjectName(QString::fromLatin1(name));
    query->setSql(lines);
    query->defineMacro(QStringLiteral("where"), where);
    query->defineMacro(QStringLiteral("order"), order);
    return query;
}

engine::Query* Tdm::detailQuery(int page) const
{
    const detailpages::DetailPage* facts = detailpages::detailPage(page);
    return facts ? this->*facts->query : nullptr;
}

void Tdm::setLogin(const QString& user, const QString& right)
{
    loginuser = user;
    loginright = right;
    emit sessionChanged();
}

bool Tdm::refusesGuest() const
{
    if (!isGuest()) {
        return false;
    }
    m_ui.ShowError(QStringLiteral("你是普通用户，无法完成这项操作，请找管理员协商！"));
    return true;
}

void Tdm::dbConnect(engine::Database& database)
{
    // A file name without folder ("roster5.dat") names the file next to the program.
    if (!QDir::setCurrent(paths::apppath())) {
        m_ui.StdWarning(QStringLiteral("目录转换错误！"));
    }
    // roster.ini may put the archive on a server; the file's own steps below are the file's.
    database.setServer(dbfile::configuredServer());
    if (database.isServer()) {
        // An older archive is upgraded as a file is, by the clerk who owns it, while nobody else works.
        dbfile::upgradeServer(database.server(), database.serverUser(), database.serverPassword());
        return;
    }
    // An older file is brought to the program's schema before anything reads it; a newer one, or
    // one that cannot be backed up first, is not opened.
    dbfile::upgradeFile(dbfile::pathOf(database));
}

QString Tdm::currentPersonId() const
{
    if (!personquery->active() || !personquery->hasRows()) {
        return {};
    }
    return personquery->field(QStringLiteral("id")).asString();
}

void Tdm::selectdetail()
{
    selectdetail(activePage ? activePage() : -1);
}

void Tdm::selectdetail(int page)
{
    const QString key = currentPersonId();
    engine::Query* query = detailQuery(page);
    if (!query) {
        return;
    }
    query->close();
    if (key.isEmpty()) {
        // Nobody is current: the page shows nothing, rather than every person's rows.
        query->setMacro(QStringLiteral("where"), QStringLiteral("WHERE 1 = 0"));
        query->setParameters({});
    } else {
        // The key is bound, not written into the text: the page's statements stay the same from
        // person to person, prepared once (on a server, a round trip less for each move).
        query->setMacro(QStringLiteral("where"),
                        QStringLiteral("WHERE ") + detailpages::tieField(page) + QStringLiteral(" = ?"));
        query->setParameters({key});
    }
    query->open();
}

void Tdm::personqueryBeforeScroll(engine::Dataset&)
{
    // The row belongs to the person being left: it is stored now, under that person's key, instead
    // of being dropped when the page's query is reselected for the next person.
    storeDetailEdits(activePage ? activePage() : -1);
}

void Tdm::storeDetailEdits(int page)
{
    // The row cannot wait: the page's query is reselected next. A row that cannot be stored is
    // dropped, and the user is told why.
    engine::Query* query = detailQuery(page);
    if (!query || !query->active()) {
        return;
    }
    if (!runGuarded(m_ui, [query] { query->checkBrowseMode(); })) {
        query->cancel();
    }
}

void Tdm::personqueryAfterScroll(engine::Dataset&)
{
    selectdetail();
    if (photoAfterScroll) {
        photoAfterScroll(currentPersonId());
    }
}

void Tdm::personqueryBeforePost(engine::Dataset& dataset)
{
    pinyinkey::stamp(dataset);
    retirementrule::stamp(dataset);
    const engine::Field id = dataset.field(QStringLiteral("id"));
    const QString newId = id.asString();
    const QString oldId = engine::fieldText(id.oldValue(), id.kind());
    if (newId.isEmpty() || oldId == newId) {
        return;
    }
    // Rows left behind by a person deleted long ago would otherwise become this person's.
    const int orphans = personrecords::orphanCount(*db, newId);
    if (orphans > 0 && m_ui.AskYesNo(personrecords::orphanQuestion(newId, orphans))) {
        personrecords::removeBelongings(*db, newId);
    }
    // A changed 工号 takes the person's detail rows and photo along, in the post's transaction.
    personrecords::moveBelongings(*db, oldId, newId);
}

void Tdm::personBeforeDelete(engine::Dataset& dataset)
{
    // A row still typed into on a detail page belongs to the person going now.
    for (int page = 1; page < detailpages::NotesPage; ++page) {
        detailQuery(page)->cancel();
    }
    personrecords::removeBelongings(*db, dataset.field(QStringLiteral("id")).asString());
}

void Tdm::personqueryAfterPost(engine::Dataset&)
{
    emit personsChanged();
    if (photoAfterPost) {
        photoAfterPost(currentPersonId());
    }
}

void Tdm::personqueryPostError(engine::Dataset&, const engine::DbError& error, engine::DataAction& action)
{
    if (error.isMissingValue()) {
        m_ui.ShowError(QStringLiteral("[工号]和[姓名]必须填写!"));
    } else if (!error.isConstraint()) {
        // A read-only or locked database is no duplicate number: the engine's own text says why.
        const QString cause = error.causeText();
        m_ui.ShowError(cause.isEmpty() ? error.message() : cause);
    } else {
        m_ui.ShowError(
            QStringLiteral("增加新记录出错，请注意[工号]和[姓名]必须填写，而且[工号]不能和以前的记录重复！"));
    }
    action = engine::DataAction::Abort;
}

void Tdm::requireCurrentPerson() const
{
    // A detail row of nobody would be lost to every person; with nobody current there is no row
    // to delete either (the detail queries select none).
    if (currentPersonId().isEmpty()) {
        throw AbortOp();
    }
}

void Tdm::stampKey(engine::Dataset& detail, const QString& keyField)
{
    requireCurrentPerson();
    const QString personId = currentPersonId();
    engine::Field key = detail.field(keyField);
    if (key.asString() != personId) {
        key.setAsString(personId);
    }
}

void Tdm::familyqueryBeforePost(engine::Dataset& dataset)
{
    stampKey(dataset, QStringLiteral("id"));
}

void Tdm::honorqueryBeforePost(engine::Dataset& dataset)
{
    stampKey(dataset, QStringLiteral("id"));
}

void Tdm::histqueryBeforePost(engine::Dataset& dataset)
{
    stampKey(dataset, QStringLiteral("id"));
}

void Tdm::assessqueryBeforePost(engine::Dataset& dataset)
{
    stampKey(dataset, QStringLiteral("id"));
}

void Tdm::trainqueryBeforePost(engine::Dataset& dataset)
{
    stampKey(dataset, QStringLiteral("id"));
}

void Tdm::contractqueryBeforePost(engine::Dataset& dataset)
{
    stampKey(dataset, QStringLiteral("person_id"));
}

void Tdm::redeployqueryBeforePost(engine::Dataset& dataset)
{
    stampKey(dataset, QStringLiteral("person_id"));
}

void Tdm::recalcages(const std::function<void(int done, int total)>& progress)
{
    agerule::Clock now = clock;
    if (!now) {
        // Reading the local clock looks up the time zone each time; 300 000 look-ups cost more
        // than the whole computation.
        const QDateTime local = agerule::systemNow();
        const QDateTime start(local.date(), local.time(), Qt::UTC);
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        now = [start, timer] { return start.addMSecs(timer->elapsed()); };
    }
    engine::Transaction transaction(*db);
    try {
        if (db->isServer()) {
            // A round trip a person through the dataset took minutes at 100 000 persons: the
            // server stores the changed rows a batch at a time.
            agerecalc::storeOnServer(*db, now, progress);
        } else {
            recalcagesThroughTable(now, progress);
        }
    } catch (...) {
        // The rows already passed keep their new values.
        transaction.commit();
        throw;
    }
    transaction.commit();
    if (db->isServer() && persontable->active()) {
        persontable->refresh(); // its rows were stored past it
    }
    if (personquery->active()) {
        personquery->refresh();
    }
}

void Tdm::recalcagesThroughTable(const agerule::Clock& now, const std::function<void(int done, int total)>& progress)
{
    if (!persontable->active()) {
        persontable->open();
    }
    persontable->first();
    const int total = persontable->recordCount();
    const std::pair<int, int> pairs[] = {
        {persontable->fieldIndex(QStringLiteral("birth")), persontable->fieldIndex(QStringLiteral("age"))},
        {persontable->fieldIndex(QStringLiteral("date1")), persontable->fieldIndex(QStringLiteral("workage"))},
        {persontable->fieldIndex(QStringLiteral("date2")), persontable->fieldIndex(QStringLiteral("hereworkage"))},
    };
    for (const auto& pair : pairs) {
        if (pair.first < 0 || pair.second < 0) {
            throw engine::DbError(QStringLiteral("人员表中缺少计算年龄和工龄所需的字段"));
        }
    }
    int done = 0;
    while (!persontable->eof()) {
        persontable->edit();
        for (const auto& pair : pairs) {
            // Each pair on its own: a date that cannot be read leaves its target as it was.
            ignoreErrors("age recomputation", [&] {
                const QString result = agerecalc::derivedYears(persontable->field(pair.first).asString(), now());
                persontable->field(pair.second).setAsString(result);
            });
        }
        persontable->next();
        ++done;
        if (progress) {
            progress(done, total);
        }
    }
}

namespace {

/// The wait cursor for the whole application while a file operation blocks the window.
class WaitCursor
{
public:
    WaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    ~WaitCursor()
    {
        if (m_shown) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

} // namespace

void Tdm::changeDatabaseFile(const std::function<void()>& change)
{
    for (engine::Dataset* dataset : findChildren<engine::Dataset*>()) {
        dataset->cancel();
    }
    emit databaseChanging();
    try {
        change();
    } catch (...) {
        emit databaseChanged();
        emit personsChanged();
        throw;
    }
    emit databaseChanged();
    emit personsChanged();
}

void Tdm::compactdb()
{
    bool compacted = false;
    QString refusal;
    changeDatabaseFile([this, &compacted, &refusal] {
        db->close();
        const WaitCursor wait;
        try {
            dbfile::compactDatabase(*db, paths::apppath() + QStringLiteral("temp.dat"));
        } catch (const std::exception& e) {
            qWarning().noquote() << exceptionText(e);
            // A server may refuse the clerk's login (only the owner compacts): he is told why.
            if (db->isServer()) {
                refusal = u'\n' + exceptionText(e);
            }
            return;
        }
        db->open();
        compacted = true;
    });
    if (compacted) {
        m_ui.ShowInfo(QStringLiteral("本地数据库压缩完成！"));
    } else {
        m_ui.ShowError(QStringLiteral("本地数据库压缩出错！") + refusal);
    }
}

void Tdm::repairdb(const QString& name)
{
    QString file = name;
    // The menu's repair of an archive on a server repairs that archive; no file is chosen.
    const bool onServer = name.isEmpty() && db->isServer();
    const bool chosen = file.isEmpty() && !onServer;
    if (chosen) {
        file = m_ui.chooseOpenFile(QStringLiteral("数据库修复"), databaseFileFilter(), paths::apppath());
        if (file.isEmpty()) {
            return;
        }
    }
    bool repaired = false;
    QString missing;
    QString lost;
    changeDatabaseFile([this, &file, chosen, onServer, &repaired, &missing, &lost] {
        if (chosen) {
            db->close();
        }
        const WaitCursor wait;
        try {
            if (onServer) {
                dbfile::repairServer(db->server());
            } else {
                lost = dbfile::lossReport(file, dbfile::repairFile(file));
            }
        } catch (const std::exception& e) {
            qWarning().noquote() << exceptionText(e);
            // On a server nothing is salvaged: what could not be read is said as the check found it.
            missing = onServer ? u'\n' + exceptionText(e) : dbfile::missingLine(e);
            return;
        }
        if (chosen) {
            db->open();
        }
        repaired = true;
    });
    if (repaired) {
        // Lost rows are said after the success, with the place of the file they may still be read from.
        m_ui.ShowInfo(lost.isEmpty() ? QStringLiteral("本地数据库修复完成！")
                                     : QStringLiteral("本地数据库修复完成！\n") + lost);
    } else {
        m_ui.ShowError(QStringLiteral("数据库修复出错！") + missing);
    }
}
