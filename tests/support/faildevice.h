#pragma once

#include <QBuffer>

/// A device that takes `capacity` bytes and then fails every write, as a full disk does: the write
/// that meets the limit stores what still fits and reports the bytes taken, the next one fails.
class FailDevice : public QBuffer
{
public:
    explicit FailDevice(qint64 capacity) : m_capacity(capacity) {}

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 room = m_capacity - size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QBuffer::writeData(data, qMin(length, room));
    }

private:
    qint64 m_capacity;
};
