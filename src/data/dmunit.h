#pragma once

#include "data/agerule.h"
#include "data/engine/database.h"
#include "data/engine/dataset.h"
#include "data/engine/query.h"
#include "data/engine/table.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TextStore;
namespace engine {
class ServerTexts;
}

class SessionLeave;

namespace interaction {
class Interaction;
}

/// The data module: the one connection, every shared query and table with its stored SQL, macro
/// defaults and record hooks, the rules that keep a person and the detail rows together, the age
/// recomputation and the logged-in user. Created first at start-up and kept for the whole run;
/// windows bind to its datasets and never open the database themselves.
///
/// The data sources of the old module need no object here: windows bind to the datasets directly.
/// The picture and file dialogs and the image list belong to the windows that use them (the
/// message and file seam, the main window's icons); only the repair's file filter is kept here.
class Tdm : public QObject
{
    Q_OBJECT

public:
    /// `ui` shows the data module's messages (a person that cannot be stored, compaction, repair).
    explicit Tdm(interaction::Interaction& ui, QObject* parent = nullptr);
    ~Tdm() override;

    engine::Database* db;       ///< file name "roster5.dat" until start-up sets it
    engine::Query* adbkquery;   ///< address book
    engine::Query* notequery;   ///< notepad
    engine::Query* personquery; ///< the current set of persons, filter "status=1"
    engine::Query* honorquery;
    engine::Query* familyquery;
    engine::Query* histquery;
    engine::Query* assessquery;
    engine::Query* trainquery;
    engine::Table* persontable; ///< every person whatever the status
    engine::Table* tblpass;     ///< users, in the order of the index "subkey" (isadmin)
    engine::Query* qryStat;     ///< statistics set its SQL
    engine::Query* contractquery;
    engine::Query* redeployquery;
    /// The request to leave between the clerks of a server archive: an administrator asks the
    /// others, and a clerk asked ends his session after its delay.
    SessionLeave* leave;

    /// Where the texts that describe the archive live (the department tree, the code lists, the
    /// statistics definitions with their SQL, the tools menu): the data folder's files, or on a
    /// server archive its table of named texts, which every clerk shares.
    TextStore& sideTexts();

    /// The message boxes, file choosers and shell calls of this run.
    interaction::Interaction& ui() const { return m_ui; }

    QString loginuser;
    QString loginright; ///< "admin" or "guest" after a login
    /// A successful login: sets the user and the right and tells every open window (sessionChanged),
    /// so that none keeps the right of the user who opened it.
    void setLogin(const QString& user, const QString& right);
    /// Whether the logged-in user has the guest right (before a login: no).
    bool isGuest() const { return isGuestRight(loginright); }
    /// The one reading of a right: "guest" limits, anything else is an administrator's.
    static bool isGuestRight(const QString& right) { return right == QLatin1String("guest"); }
    /// For the actions a guest may not take: true for a guest, who is told so by the standard
    /// refusal "你是普通用户，无法完成这项操作，请找管理员协商！".
    bool refusesGuest() const;

    /// The file filter of the repair's file chooser.
    static QString databaseFileFilter() { return QStringLiteral("roster数据库文件(*.dat)|*.dat"); }

    /// The personnel window's active page (0 基本档案 ... 8 备注); set by that window. Without it no
    /// detail query is reselected.
    std::function<int()> activePage;
    /// The photo-file step after a move and after storing a person, filled in by the personnel
    /// window (it knows whether photos are files and owns the image). Called with the person's ID.
    std::function<void(const QString& personId)> photoAfterScroll;
    std::function<void(const QString& personId)> photoAfterPost;
    /// "Now" for the age rule; empty = the local clock (read once per run and advanced by a
    /// monotonic timer, so that each computation still has its own instant).
    agerule::Clock clock;
    /// "Now" as the age rule and the printed dates read it: the clock above, else the local clock.
    QDateTime now() const { return clock ? clock() : agerule::systemNow(); }

    /// The `id` of the person query's current row; empty when there is none.
    QString currentPersonId() const;

    /// The detail query shown on a page of the personnel window (its facts in detailpages),
    /// nullptr for pages 0, 8 and others.
    engine::Query* detailQuery(int page) const;

    void dbConnect(engine::Database& database);
    /// Reselects the detail query of the personnel window's active page for the current person.
    void selectdetail();
    /// The same for the detail query of one page.
    void selectdetail(int page);
    void personqueryBeforeScroll(engine::Dataset& dataset);
    /// Stores a row typed into on a page of the personnel window (or drops it, telling why, when the
    /// store fails).
    void storeDetailEdits(int page);
    void personqueryAfterScroll(engine::Dataset& dataset);
    /// A new 工号 (a new person, or a changed one): rows of that 工号 that belong to nobody are
    /// offered for deletion, and a changed 工号 takes the person's detail rows and photo along.
    void personqueryBeforePost(engine::Dataset& dataset);
    /// Before a person is deleted (from the person query or table): his detail rows and photo go
    /// with him, in the deletion's transaction.
    void personBeforeDelete(engine::Dataset& dataset);
    void personqueryAfterPost(engine::Dataset& dataset);
    void personqueryPostError(engine::Dataset& dataset, const engine::DbError& error, engine::DataAction& action);
    void familyqueryBeforePost(engine::Dataset& dataset);
    void honorqueryBeforePost(engine::Dataset& dataset);
    void histqueryBeforePost(engine::Dataset& dataset);
    void assessqueryBeforePost(engine::Dataset& dataset);
    void trainqueryBeforePost(engine::Dataset& dataset);
    void contractqueryBeforePost(engine::Dataset& dataset);
    void redeployqueryBeforePost(engine::Dataset& dataset);

    /// Recomputes age, workage and hereworkage of every person in one transaction; `progress`
    /// gets (rows done, rows in all) after each row. An error while storing a row ends the run
    /// with that error; the rows before it keep their new values. On a server only the rows
    /// whose values change are stored (agerecalc), so no other clerk's version of an unchanged
    /// person is raised.
    void recalcages(const std::function<void(int done, int total)>& progress = {});

    /// Compacts the database file the connection uses (closed for it, reopened after it) and
    /// reports to the user: "本地数据库压缩完成！" or "本地数据库压缩出错！" (the connection stays closed).
    /// A failure to reopen reaches the caller as the engine's error.
    void compactdb();
    /// Repairs a database file and reports to the user. With an empty name the user chooses the
    /// file (cancel: nothing happens) and the connection is closed around the repair; with a name
    /// (the recovery wizard) that file is repaired and the connection left alone.
    void repairdb(const QString& name);

    /// Runs a change of the database file (a restore, a compaction, a repair, an import): every
    /// edit in progress ends first (the data module's datasets are cancelled and databaseChanging
    /// tells the windows to drop theirs), and databaseChanged lets them reload afterwards, also
    /// when the change failed.
    void changeDatabaseFile(const std::function<void()>& change);

signals:
    /// The database file is about to change: an edit still in progress would be written into
    /// another file or over another row. Windows with an edit or a query of their own drop it.
    void databaseChanging();
    /// The change is over (or failed): windows that are shown open their queries again.
    void databaseChanged();
    /// A login succeeded: the windows that are open apply the new right at once.
    void sessionChanged();
    /// Persons may have come, gone or changed: a person stored or deleted through the person
    /// query (a status change, a deletion), one of their contracts stored or deleted through the
    /// contract query, or the database file changed (an import, a restore).
    /// Several may come in a row, one per person of a bulk deletion.
    void personsChanged();

private:
    /// Follows the other clerks of a server archive: the shared lists read their changes (each
    /// dataset follows its own table), and the reminder counts follow a person's or contract's.
    void followOtherClerks();
    engine::Query* makeQuery(const char* name, const QStringList& lines, const QString& where, const QString& order);
    void stampKey(engine::Dataset& detail, const QString& keyField);
    /// Gives a detail row's insert, store or deletion up silently (AbortOp) while nobody is current.
    void requireCurrentPerson() const;
    /// The file's recomputation: every person through persontable, stored by its hooks.
    void recalcagesThroughTable(const agerule::Clock& now, const std::function<void(int done, int total)>& progress);

    interaction::Interaction& m_ui;
    std::unique_ptr<engine::ServerTexts> m_serverTexts;
};
