/*
 * Turns a hand-over message into one length-prefixed JSON frame and back. The reader keeps partial
 * input between calls, so pieces of any size may be fed in. Its buffer is not cleared, so one
 * reader serves one message.
 */
#include "instance/handover.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace folio::handover {

QByteArray encode(const HandOver &message)
{
    const QByteArray json = QJsonDocument(QJsonObject{
                                              {QStringLiteral("cwd"), message.workingDirectory},
                                              {QStringLiteral("args"), QJsonArray::fromStringList(message.arguments)},
                                          })
                                .toJson(QJsonDocument::Compact);
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(json.size()), frame.data());
    return frame + json;
}

ReadResult Reader::feed(const QByteArray &bytes)
{
    m_buffer += bytes;
    if (m_buffer.size() < 4)
        return Incomplete{};
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Checked before waiting for the rest, so an oversized frame is refused as soon as its length
    // is in.
    if (length > static_cast<quint32>(kMaxFrameBytes))
        return Invalid{};
    const qsizetype total = 4 + static_cast<qsizetype>(length);
    if (m_buffer.size() < total)
        return Incomplete{};
    // A frame of length 20 is whole at 24 bytes; a 25th makes it invalid.
    if (m_buffer.size() > total)
        return Invalid{};

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_buffer.mid(4), &error);
    // A failed parse leaves an empty object here, so both lookups give undefined values and the
    // check below refuses them.
    const QJsonObject object = document.object();
    const QJsonValue cwd = object.value(u"cwd");
    const QJsonValue args = object.value(u"args");
    if (error.error != QJsonParseError::NoError || !cwd.isString() || !args.isArray())
        return Invalid{};
    HandOver message{cwd.toString(), {}};
    for (const QJsonValue &argument : args.toArray()) {
        if (!argument.isString())
            return Invalid{};
        message.arguments << argument.toString();
    }
    return message;
}

} // namespace folio::handover
