/*
 * Checks the framing of the message one app instance passes to another: a four-byte big-endian
 * length, then that many bytes of JSON. Good messages must survive any split of the bytes, and bad
 * ones must be refused.
 */
#include "instance/handover.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using folio::HandOver;
namespace handover = folio::handover;

// Builds a frame by hand so that its JSON can be wrong: "{}" becomes 00 00 00 02 followed by the
// two characters.
QByteArray frame(const QByteArray &json)
{
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(json.size()), length.data());
    return length + json;
}

TEST(HandOver, RoundTripsWhateverWayTheBytesArrive)
{
    const HandOver message{QStringLiteral("/home/ä"), {QStringLiteral("/usr/bin/app"), QStringLiteral("a|b"),
                                                      QStringLiteral("folioverse://open/x")}};
    const QByteArray bytes = handover::encode(message);

    handover::Reader whole;
    EXPECT_EQ(std::get<HandOver>(whole.feed(bytes)), message);

    handover::Reader byByte;
    // Stops one byte short; only the last byte may complete the message.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        ASSERT_TRUE(std::holds_alternative<handover::Incomplete>(byByte.feed(bytes.mid(i, 1)))) << i;
    EXPECT_EQ(std::get<HandOver>(byByte.feed(bytes.right(1))), message);
}

TEST(HandOver, RefusesOversizedAndMalformedFrames)
{
    QByteArray huge(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(handover::kMaxFrameBytes + 1), huge.data());
    const QByteArray cases[] = {
        huge, // refused from its length alone, before any of the body arrives
        frame("not json"),
        frame(R"({"cwd": "/", "args": ["a", 1]})"),
        frame(R"({"cwd": 3, "args": []})"),
        frame(R"({"args": []})"),
        frame(R"({"cwd": "/", "args": []})") + "x", // bytes past the frame
    };
    for (const QByteArray &bytes : cases) {
        // A fresh reader each time, so no case sees bytes of the one before.
        handover::Reader reader;
        EXPECT_TRUE(std::holds_alternative<handover::Invalid>(reader.feed(bytes))) << bytes.toStdString();
    }

    QByteArray atCap = QByteArray(R"({"cwd": "/", "args": [")") + QByteArray(handover::kMaxFrameBytes, 'a');
    // Leaves room for the three closing characters, making the JSON exactly the maximum. The four
    // length bytes do not count towards it.
    atCap.truncate(handover::kMaxFrameBytes - 3);
    atCap += "\"]}";
    handover::Reader reader;
    ASSERT_EQ(atCap.size(), handover::kMaxFrameBytes);
    EXPECT_TRUE(std::holds_alternative<HandOver>(reader.feed(frame(atCap))));
}

} // namespace
