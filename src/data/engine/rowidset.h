#pragma once

#include <QSet>
#include <QtGlobal>

#include <vector>

namespace engine {

/// The rowids a dataset has already placed in its keyset while it reads the rest in steps: a
/// row that moved behind the last key read (changed or inserted while the reading went on) is
/// then not placed twice. Rowids are dense in practice, so a bit per rowid keeps a million rows
/// in 128 KiB; far-off rowids go to a hash.
class RowidSet
{
public:
    void insert(qint64 rowid)
    {
        if (isDense(rowid)) {
            const size_t word = size_t(rowid) / 64;
            if (word >= m_bits.size()) {
                m_bits.resize(word + 1 + word / 2, 0);
            }
            m_bits[word] |= quint64(1) << (rowid % 64);
        } else {
            m_others.insert(rowid);
        }
    }

    bool contains(qint64 rowid) const
    {
        if (isDense(rowid)) {
            const size_t word = size_t(rowid) / 64;
            return word < m_bits.size() && (m_bits[word] >> (rowid % 64)) & 1;
        }
        return m_others.contains(rowid);
    }

    void clear()
    {
        m_bits = {};
        m_others = {};
    }

private:
    static bool isDense(qint64 rowid) { return rowid >= 0 && rowid < (qint64(1) << 24); }

    std::vector<quint64> m_bits;
    QSet<qint64> m_others;
};

} // namespace engine
