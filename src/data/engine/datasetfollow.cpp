// A keyset dataset following the other sessions of a server archive: their changed rows read again
// alone, their insertions and deletions by reading the keys again at most once a second, the
// current row and the rows around it kept, the row being edited left to the clerk.
#include "data/engine/dataset.h"
#include "data/engine/statement.h"
#include "platform/errorboundary.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace engine {

namespace {

/// Keys are read again at most this often; a whole keyset at a million persons costs up to a second.
constexpr int keyRereadInterval = 1000;
/// More rows than this coming or going at once are shown anew rather than one by one.
constexpr int rowByRowLimit = 200;

} // namespace

bool Dataset::isChangedElsewhere() const
{
    return m_state == DatasetState::Edit && m_changedElsewhere >= 0 && m_changedElsewhere == currentRowid();
}

void Dataset::followChange(const RowChange& change)
{
    if (!active() || !m_keyset || m_table.compare(change.table, Qt::CaseInsensitive) != 0) {
        return;
    }
    // The list stays as it was read; the next change or the clerk's own refresh brings it up to date.
    ignoreErrors("following another session's change", [this, &change] { followRowChange(change); });
}

void Dataset::followRowChange(const RowChange& change)
{
    if (change.manyRows()) {
        if (change.kind == RowChange::Kind::Update) {
            // Pages are read again as they are shown; the row being edited keeps the values its
            // edit began from.
            const qint64 edited = m_state == DatasetState::Edit ? currentRowid() : -1;
            const QVariantList editedRow = edited >= 0 ? cachedRow(m_current) : QVariantList();
            m_cache.clear();
            m_pictureRead = {};
            if (edited >= 0) {
                m_cache.insert(edited, editedRow);
                markIfChangedElsewhere(edited);
            }
            if (loadedRowCount() > 0) {
                emit rowsChanged(0, loadedRowCount() - 1);
            }
        }
        if (change.kind != RowChange::Kind::Update || !m_stepWhere.isEmpty()) {
            m_keysStale = true;
        }
    } else if (change.kind == RowChange::Kind::Update) {
        const int index = keyIndexOf(change.rowid);
        if (index >= 0 && m_state == DatasetState::Edit && index == m_current) {
            markIfChangedElsewhere(change.rowid);
        } else if (index >= 0) {
            m_keysStale |= !rereadRow(change.rowid);
        } else {
            // A row outside the list may have come to meet its condition.
            m_keysStale |= !m_stepWhere.isEmpty();
        }
    } else {
        // A row already shown is not inserted again, nor a row never shown deleted.
        const bool shown = keyIndexOf(change.rowid) >= 0;
        m_keysStale |= (change.kind == RowChange::Kind::Insert) != shown;
    }
    if (m_keysStale) {
        const qint64 since = m_sinceKeysRead.isValid() ? m_sinceKeysRead.elapsed() : keyRereadInterval;
        followLater(int(std::max<qint64>(0, keyRereadInterval - since)));
    }
}

int Dataset::keyIndexOf(qint64 rowid) const
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), rowid);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

int Dataset::shownRow(int keyIndex) const
{
    return m_state == DatasetState::Insert && keyIndex >= m_insertPos ? keyIndex + 1 : keyIndex;
}

bool Dataset::rereadRow(qint64 rowid)
{
    const int index = keyIndexOf(rowid);
    if (index < 0) {
        return true;
    }
    if (!m_stepWhere.isEmpty()) {
        Statement listed(*m_database, m_stepSelect + QStringLiteral(" WHERE (") + m_stepWhere +
                                          QStringLiteral(") AND rowid=?%1").arg(m_parameterCount + 1));
        bindParameters(listed);
        listed.bind(m_parameterCount + 1, rowid);
        if (!listed.step()) {
            return false;
        }
    }
    QVariantList row;
    try {
        row = loadFullRow(rowid);
    } catch (const DbError&) {
        return false; // deleted meanwhile: it goes with the next reading of the keys
    }
    m_cache.insert(rowid, row);
    if (m_pictureRead.rowid == rowid) {
        m_pictureRead = {};
    }
    emit rowChanged(shownRow(index));
    return true;
}

void Dataset::markIfChangedElsewhere(qint64 rowid)
{
    const int index = keyIndexOf(rowid);
    if (index < 0) {
        return;
    }
    // The values the edit began from stay as read: storing compares with them, and the clerk's
    // typing is never replaced.
    const QVariantList& read = cachedRow(index);
    bool changed = true;
    try {
        changed = loadFullRow(rowid) != read;
    } catch (const DbError&) {
        changed = true; // deleted by the other session
    }
    if (!changed) {
        return;
    }
    m_changedElsewhere = rowid;
    emit changedElsewhere(shownRow(index));
    followLater(keyRereadInterval);
}

void Dataset::followLater(int milliseconds)
{
    if (!m_followTimer) {
        m_followTimer = new QTimer(this);
        m_followTimer->setSingleShot(true);
        connect(m_followTimer, &QTimer::timeout, this,
                [this] { ignoreErrors("following other sessions' changes", [this] { followPending(); }); });
    }
    if (!m_followTimer->isActive()) {
        m_followTimer->start(milliseconds);
    }
}

void Dataset::followPending()
{
    if (!active() || !m_keyset) {
        m_keysStale = false;
        m_changedElsewhere = -1;
        return;
    }
    // Not under an edit, nor inside a transaction whose rows may yet be rolled back: later.
    if (m_state != DatasetState::Browse || m_database->inTransaction()) {
        followLater(keyRereadInterval);
        return;
    }
    if (m_changedElsewhere >= 0) {
        const qint64 rowid = std::exchange(m_changedElsewhere, -1);
        m_keysStale |= !rereadRow(rowid);
    }
    if (m_keysStale) {
        rereadKeys();
    }
}

void Dataset::rereadKeys()
{
    std::vector<qint64> keys;
    {
        Statement stmt(*m_database, m_keysetSql);
        bindParameters(stmt);
        while (stmt.step()) {
            keys.push_back(stmt.int64(0));
        }
    }
    m_sinceKeysRead.start();
    m_keysStale = false;
    m_keysComplete = true;
    m_keysRead.clear();
    const qint64 rowid = currentRowid();
    if (!replaceKeysRowByRow(keys)) {
        m_keys = std::move(keys);
        const int index = rowid >= 0 ? keyIndexOf(rowid) : -1;
        m_current = m_keys.empty() ? -1 : index >= 0 ? index : std::clamp(m_current, 0, int(m_keys.size()) - 1);
        emit datasetReset();
    }
    m_eof = m_keys.empty();
    m_bof = m_keys.empty();
    emit currentRowChanged(m_current);
    emit keysReread();
    if (currentRowid() != rowid) {
        // The current row went (or the list had none): a move, so the details follow.
        fire(afterScroll);
    }
}

bool Dataset::replaceKeysRowByRow(const std::vector<qint64>& keys)
{
    const QSet<qint64> before(m_keys.begin(), m_keys.end());
    const QSet<qint64> after(keys.begin(), keys.end());
    std::vector<qint64> kept;
    std::copy_if(m_keys.begin(), m_keys.end(), std::back_inserter(kept),
                 [&after](qint64 k) { return after.contains(k); });
    std::vector<qint64> stay;
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(stay),
                 [&before](qint64 k) { return before.contains(k); });
    const size_t moves = (m_keys.size() - kept.size()) + (keys.size() - stay.size());
    if (kept != stay || moves > size_t(rowByRowLimit)) {
        return false;
    }
    for (int i = int(m_keys.size()) - 1; i >= 0; --i) {
        if (after.contains(m_keys[size_t(i)])) {
            continue;
        }
        emit rowAboutToBeRemoved(i);
        m_cache.remove(m_keys[size_t(i)]);
        m_keys.erase(m_keys.begin() + i);
        // The row that takes the place of a current one that went becomes current.
        if (i < m_current || m_current >= int(m_keys.size())) {
            --m_current;
        }
        emit rowRemoved(i);
    }
    for (int i = 0; i < int(keys.size()); ++i) {
        if (before.contains(keys[size_t(i)])) {
            continue;
        }
        emit rowAboutToBeInserted(i);
        m_keys.insert(m_keys.begin() + i, keys[size_t(i)]);
        if (m_current < 0 || i <= m_current) {
            ++m_current;
        }
        emit rowInserted(i);
    }
    if (m_current < 0 && !m_keys.empty()) {
        m_current = 0;
    }
    return true;
}

} // namespace engine
