#pragma once

#include "data/engine/database.h"
#include "data/engine/rowidset.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTimer;

namespace engine {
class Statement;
}

#include <functional>
#include <vector>

namespace jet {
enum class ColumnKind;
}

namespace engine {

enum class DatasetState
{
    Inactive,
    Browse,
    Edit,
    Insert
};

/// What happens after a failed post: Fail raises the error, Abort gives up silently (AbortOp) and
/// keeps the edits, Retry posts again (the handler must have removed the cause).
enum class DataAction
{
    Fail,
    Abort,
    Retry
};

/// The kind of a field, from the schema's declared type (or from the value for computed columns).
enum class FieldKind
{
    Text,
    Integer,
    Float,
    Date,
    DateTime,
    Boolean,
    Blob
};

class Dataset;

/// A store or deletion that found its row changed or deleted by another connection since the
/// dataset read it: nothing was written. The dataset has read the row again (a changed row stays in
/// edit state with the values the user changed over the other's row; a deleted one has left it).
class RowConflict : public DbError
{
public:
    explicit RowConflict(bool deleted);
    bool deleted() const { return m_deleted; }
    /// Another clerk's work, not a fault of what was asked: every action that fails by it says so.
    QString causeText() const override { return message(); }

private:
    bool m_deleted;
};

/// Reads a stored date text: "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" (also one-digit month or day,
/// '/' or 'T' as separators, surrounding blanks). False when it is no date.
bool parseIsoDateTime(const QString& text, QDate* date, QTime* time);

/// The field kind of a column kind of the schema.
FieldKind fieldKindOf(jet::ColumnKind kind);

/// A text as a field of that kind stores it (Field::setAsString's conversion): "" (and a blank date)
/// gives NULL. Throws DbError for a text that does not convert, ValueRefused (valuecheck.h) for one
/// that converts to a value no field may hold.
QVariant storedValueOfText(const QString& text, FieldKind kind);

/// A stored value as the text of a field of that kind (Field::asString's conversion), for readers
/// that take values without moving the dataset (Dataset::peek).
QString fieldText(const QVariant& value, FieldKind kind);

/// A handle on one field of a dataset's current row. Reads NULL as "" / 0 / false / an invalid
/// date. Writes need the dataset in edit or insert state; a text written as "" is stored as NULL.
class Field
{
public:
    Field(Dataset* dataset, int index) : m_dataset(dataset), m_index(index) {}

    QString name() const;
    FieldKind kind() const;
    int index() const { return m_index; }

    QVariant value() const;
    /// The value as stored before the current edit began (Delphi's OldValue): in edit state the
    /// row as it was read, in insert state NULL, otherwise the value itself.
    QVariant oldValue() const;
    bool isNull() const;
    QString asString() const;
    qint64 asInteger() const;
    /// Throws DbError when the stored text is not a date.
    QDateTime asDateTime() const;
    QDate asDate() const;
    bool asBoolean() const;
    QByteArray asBytes() const;

    void setValue(const QVariant& value);
    /// Converted to the field's kind; "" clears. Throws DbError for a text that does not convert.
    void setAsString(const QString& text);
    void setAsInteger(qint64 value);
    void setAsDateTime(const QDateTime& value);
    void setAsDate(const QDate& value);
    void setAsBoolean(bool value);
    void setAsBytes(const QByteArray& value);
    void clear();

private:
    Dataset* m_dataset;
    int m_index;
};

/// The TDataSet of this system: an ordered set of rows with a current row, the states Inactive,
/// Browse, Edit and Insert, and Delphi's event order. A SELECT over one table keeps only the rows'
/// rowids (the keyset) and fetches field values on demand in pages, so 100 000 rows open, count
/// and scroll quickly; any other SELECT is a read-only snapshot. Statements never stay open
/// between calls.
///
/// When an index serves the order, opening reads only the first keys and the rest follows in
/// steps, each a statement that continues after the last key read; whatever needs the whole set
/// (the record count, Last, a row not read yet) reads it first. An order no index serves is read
/// whole at once, since SQLite must sort every row before it can give the first.
class Dataset : public QObject
{
    Q_OBJECT

public:
    explicit Dataset(Database* database = nullptr, QObject* parent = nullptr);
    ~Dataset() override;

    void setDatabase(Database* database);
    Database* database() const { return m_database; }

    // Opening and closing
    void open();
    void close();
    bool active() const { return m_state != DatasetState::Inactive; }
    DatasetState state() const { return m_state; }
    /// Runs the query again (posting pending changes first) and stays on the same row when it is
    /// still there, else on the row that took its place. Landing on another row (or on none) is a
    /// move: AfterScroll follows AfterRefresh, so whoever follows the current row learns of it.
    void refresh();

    // Rows
    bool isEmpty() const { return m_keys.empty() && m_rows.empty(); }
    /// Rows present, a pending new row included; reads no further keys.
    bool hasRows() const { return !isEmpty() || m_state == DatasetState::Insert; }
    /// Exact: reads the rest of the keyset first.
    int recordCount() const;
    /// 1-based number of the current row, 0 when there is none.
    int recNo() const;
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    /// True when rows can be changed (a keyset over one table).
    bool canModify() const { return m_keyset; }

    // Moving: each posts pending changes first (or drops an untouched new row).
    void first();
    void last();
    void next();
    void prior();
    /// Makes the 0-based row current; nothing happens when it already is.
    void moveTo(int row);

    // Editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    /// Deletes the current row (in insert state: cancels).
    void remove();
    /// Posts pending changes when a field was modified, else cancels.
    void checkBrowseMode();
    bool modified() const { return m_modified; }
    /// Marks the row being edited as changed although no field was: a picture kept outside the
    /// row (a photo file) is stored with the row's next post. Throws in browse state.
    void setModified();

    /// Values bound to the parameters of the select text (?, ?N, :name; the first value to ?1),
    /// in effect from the next opening or refresh. Bound instead of written into the text, the
    /// statements stay the same from value to value: the prepared ones serve again (on a server, a
    /// round trip less for each), and so does what the dataset learnt of its select (its fields,
    /// the plan of its order). A value beyond the text's parameters is left out.
    void setParameters(const QVariantList& values) { m_parameters = values; }
    QVariantList parameters() const { return m_parameters; }

    // Filter in Jet syntax ("status=1"); setting either re-queries and goes to the first row.
    void setFilter(const QString& filter);
    QString filter() const { return m_filter; }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }

    // Fields (names without regard to case)
    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const;
    /// -1 when there is no such field.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    /// Throws DbError "找不到字段 x".
    Field field(const QString& name);
    Field field(int index) { return Field(this, index); }
    FieldKind fieldKind(int index) const { return m_fields[size_t(index)].kind; }
    QString fieldName(int index) const { return m_fields[size_t(index)].name; }

    // For the item model: rows as shown, including a pending new row; reading never moves.
    /// Exact: reads the rest of the keyset first.
    int rowCount() const;
    /// The rows whose keys are read so far, a pending new row included.
    int loadedRowCount() const;
    /// True while keys remain to be read.
    bool hasUnreadKeys() const { return !m_keysComplete; }
    /// Reads the next step of keys (rowsAppended tells which rows came).
    void readMoreKeys();
    int currentRow() const;
    QVariant peek(int row, int column) const;
    /// The values of `columns` of `count` rows from `first` on, as peek gives them, read a page at a
    /// time without the row cache: for readers that go through every row once (the export).
    QList<QVariantList> peekRows(int first, int count, const QList<int>& columns) const;
    /// Hands every row, the values of `columns` in order, to `visit`, as peekRows() reads them and
    /// without moving the dataset. On a server the rows of a keyset come by the thousand, each
    /// thousand from one statement whose rows arrive one at a time: an export of every person
    /// costs a few round trips and holds at most one thousand rows, and the connection is free
    /// again whenever `visit` runs (a progress window may repaint a grid that reads). Throws DbError.
    void readRows(const QList<int>& columns, const std::function<void(const QVariantList&)>& visit) const;
    bool isPendingRow(int row) const { return m_state == DatasetState::Insert && row == m_insertPos; }

    // Following other sessions (an archive on a server; the connection tells of their changes)
    /// Another session committed `change`: a row of this keyset's table that the list shows is read
    /// again alone (and leaves the list when it no longer meets its condition); an insertion or a
    /// deletion reads the keys again, at most once a second, keeping the current row and the rows
    /// around it. The row being edited is not read again under the clerk but marked
    /// (isChangedElsewhere), and read again once the edit ends. Never throws.
    void followChange(const engine::RowChange& change);
    /// The row being edited was changed by another session since it was read.
    bool isChangedElsewhere() const;

    // Events, synchronous; a "before" handler that throws AbortOp gives the operation up silently.
    // What BeforePost and BeforeDelete write runs in one transaction with the row's own write
    // (a savepoint inside a running transaction): a refused row takes their writes back with it.
    using Event = std::function<void(Dataset&)>;
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    Event beforeRefresh, afterRefresh;
    using ErrorHandler = std::function<void(Dataset&, const DbError&, DataAction&)>;
    ErrorHandler onPostError;
    ErrorHandler onDeleteError;

signals:
    /// Rows replaced as a whole (open, close, refresh, filter).
    void datasetReset();
    /// Pairs around a row that appears (a new row) or goes (deleted, or a new row dropped).
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    /// Rows first..last (as rowCount counts them) were read in and follow the rows shown so far.
    void rowsAppended(int first, int last);
    void currentRowChanged(int row);
    void stateChanged(engine::DatasetState state);
    /// Rows first..last hold values read again (another session changed several rows).
    void rowsChanged(int first, int last);
    /// The row being edited was changed by another session (isChangedElsewhere).
    void changedElsewhere(int row);
    /// The keys were read again after other sessions' insertions or deletions: a count shown
    /// beside the list follows.
    void keysReread();

protected:
    /// The Jet SELECT text this dataset shows.
    virtual QString selectText() const = 0;

private:
    friend class Field;

    struct FieldInfo
    {
        QString name;   ///< as the result names it
        QString origin; ///< the table column it comes from (keyset only)
        FieldKind kind = FieldKind::Text;
    };

    void openCursor();
    /// Reads the result's column names, origins and kinds; whether every column is a plain
    /// column of `table` (the condition of a keyset). A select described before on the same
    /// connection keeps what was read then.
    bool describeColumns(const QString& sql, const QString& table);
    /// Binds the values in effect since the opening to the select's own parameters.
    void bindParameters(Statement& stmt) const;
    /// Reads the whole result of `sql` into memory: a query a keyset cannot serve.
    void loadSnapshot(const QString& sql);
    void loadKeys();
    /// Whether the keyset can be read in steps: every order term understood and an index that
    /// gives the rows in that order, so that no step sorts.
    bool orderServedByIndex();
    /// Reads up to `limit` further keys (all when negative) and appends them; tells nobody. On a
    /// server the first screen's keys bring their rows along (`withRows`): a list that ends within
    /// it, as a person's details do, costs one round trip.
    int appendKeys(int limit, bool withRows = false);
    /// Reads keys until `count` are there or none is left, and tells the model.
    void ensureKeys(int count) const;
    void ensureAllKeys() const { ensureKeys(-1); }
    /// The conditions that together give the rows after the last key read, in order, with their
    /// values, which are numbered after the select's own parameters.
    QList<QPair<QString, QVariantList>> continuationSteps() const;
    void loadKeysForFilter();
    void clearData();
    void setState(DatasetState state);
    void fire(const Event& event);
    void doInsertAppend(bool append);
    void internalPost();
    void internalInsert(); ///< stores the new row of an insertion
    void internalUpdate(); ///< stores the changed fields of the current row
    void internalDelete();
    /// Runs a post or delete under its error handler's decision (OnPostError, OnDeleteError).
    void runWithRetry(const std::function<void()>& operation, const ErrorHandler& onError);
    void scrollTo(int index, bool toEof, bool toBof);
    qint64 currentRowid() const;
    /// The version the current row had when it was read (a server's row_version).
    QVariant readVersion() const;
    /// Throws the RowConflict of the current row, whose version no longer matches: changed when
    /// the row is still there, else deleted.
    [[noreturn]] void refuseStaleRow() const;
    /// After a RowConflict: the other's row read again, the user's edit laid over it, or the
    /// deleted row taken out of the list.
    void takeOthersRow(const RowConflict& conflict);
    /// Takes the current row out of the keyset (its deletion is committed, here or elsewhere)
    /// and makes the row that took its place current.
    void dropCurrentRow();
    /// The row's values with pictures left out (in their place whether one is stored: they are
    /// read when asked for).
    QVariantList loadFullRow(qint64 rowid) const;
    /// A cached row as the edit buffer starts from it: the pictures' places are empty.
    QVariantList editableRow(QVariantList row) const;
    const QVariantList& cachedRow(int keyIndex) const;
    QVariant currentValue(int column) const;
    QVariant storedValue(int column) const;
    void setCurrentValue(int column, const QVariant& value);
    QString quotedTable() const;

    // following other sessions (datasetfollow.cpp)
    void followRowChange(const RowChange& change);
    /// Reads the row again alone where the list shows it; false when it left the list.
    bool rereadRow(qint64 rowid);
    void markIfChangedElsewhere(qint64 rowid);
    void followLater(int milliseconds);
    void followPending();
    void rereadKeys();
    /// Puts `keys` in place of the keyset row by row; false when the rows kept changed their order.
    bool replaceKeysRowByRow(const std::vector<qint64>& keys);
    int shownRow(int keyIndex) const;
    int keyIndexOf(qint64 rowid) const;

    QPointer<Database> m_database;
    DatasetState m_state = DatasetState::Inactive;
    std::vector<FieldInfo> m_fields;
    QHash<QString, int> m_fieldIndex; // by case-folded name

    QVariantList m_parameters;
    /// The values bound since the opening, and how many parameters the select has: the
    /// statements built around it number their own values after them.
    QVariantList m_boundParameters;
    int m_parameterCount = 0;
    /// What was read of the last select described, kept across closing and opening.
    struct Described
    {
        QString sql;
        QString table;
        quint64 connection = 0;
        std::vector<FieldInfo> fields;
        bool plain = false;
    };
    Described m_described;
    /// The planner's last answer on whether an index serves the order, by statement and values.
    struct Planned
    {
        QString sql;
        QVariantList values;
        quint64 connection = 0;
        bool served = false;
    };
    Planned m_planned;

    // keyset mode
    bool m_keyset = false;
    /// The table keeps a row version, read after the fields of every row (a server archive).
    bool m_versioned = false;
    QString m_table;
    QString m_keysetSql;
    // reading the keyset in steps
    bool m_keysComplete = true;
    QString m_stepSelect;  ///< SELECT rowid and the order terms FROM ... (no WHERE)
    QString m_firstSelect; ///< the same with the row's columns after the terms
    QString m_stepWhere;   ///< the keyset's own condition, empty when none
    QString m_stepOrder;   ///< " ORDER BY ..., rowid"
    QStringList m_orderTerms;
    std::vector<bool> m_orderDescending;
    QVariantList m_lastOrderValues; ///< the order terms' values of the last key read
    qint64 m_lastKey = 0;
    bool m_anyKeyRead = false;
    RowidSet m_keysRead;
    QString m_fetchSql;
    QString m_rowSql;
    QHash<QByteArray, QString> m_updateSql; // by the mask of changed fields
    std::vector<qint64> m_keys;
    mutable QHash<qint64, QVariantList> m_cache;
    /// The picture last read of a row, which every view of the row asks for (the list's reset,
    /// its move and its state each repaint the photo); forgotten when the row is read again.
    struct PictureRead
    {
        qint64 rowid = -1;
        int column = -1;
        QVariant value;
    };
    mutable PictureRead m_pictureRead;
    // snapshot mode
    QList<QVariantList> m_rows;

    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;

    // edit buffer
    QVariantList m_buffer;
    std::vector<bool> m_changed;
    bool m_modified = false;
    int m_insertPos = -1;

    QString m_filter;
    bool m_filtered = false;

    // following other sessions
    QTimer* m_followTimer = nullptr;
    QElapsedTimer m_sinceKeysRead;
    bool m_keysStale = false;
    qint64 m_changedElsewhere = -1; ///< the rowid of the edited row another session changed
};

} // namespace engine
