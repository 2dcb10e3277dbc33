#pragma once

#include <QBuffer>
#include <QByteArray>

namespace filora::test {

// A device that takes the first `limit` bytes and fails every write after them, as a full
// disk or a broken share does, so that a writer is seen to notice.
class FailDevice : public QBuffer
{
public:
    explicit FailDevice(qint64 limit)
        : m_limit(limit)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 room = m_limit - size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QBuffer::writeData(data, std::min(room, length));
    }

private:
    qint64 m_limit;
};

} // namespace filora::test
