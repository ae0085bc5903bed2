#include "fcitx5/protocol/codec.h"
#include "fcitx5/protocol/framecutter.h"

#include <QTest>

using namespace tolvane_bridge;
using Result = FrameCutter::Result;

namespace {

std::string frameOf(const char *type, const std::string &text = "t")
{
    return encode(Message(type).set("text", text));
}

std::string lengthPrefix(std::uint32_t length)
{
    return {char(length >> 24), char((length >> 16) & 0xFF), char((length >> 8) & 0xFF), char(length & 0xFF)};
}

void feed(FrameCutter *cutter, const std::string &bytes)
{
    cutter->append(bytes.data(), bytes.size());
}

/// The types of the messages that the cutter hands out until it needs more, then how it stopped.
std::pair<QByteArrayList, Result> drain(FrameCutter *cutter)
{
    QByteArrayList types;
    Message message;
    Result result;
    while ((result = cutter->next(&message)) == Result::Message)
        types.append(QByteArray::fromStdString(message.type));
    return {types, result};
}

} // namespace

class TestFrameCutter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handsOutFramesInOrder()
    {
        FrameCutter cutter;
        feed(&cutter, frameOf(kHello) + frameOf(kReserved) + frameOf(kFocus).substr(0, 5));
        const auto [types, stop] = drain(&cutter);
        QCOMPARE(types, QByteArrayList({"HELLO", "RESERVED"}));
        QCOMPARE(stop, Result::NeedMore);
        QCOMPARE(cutter.pendingBytes(), 5u);
    }

    void joinsAFrameSplitAnywhere_data()
    {
        QTest::addColumn<int>("pieceSize");
        QTest::newRow("one byte at a time") << 1;
        QTest::newRow("inside the length") << 3;
        QTest::newRow("three pieces") << 10;
    }

    void joinsAFrameSplitAnywhere()
    {
        QFETCH(int, pieceSize);
        const std::string frame = frameOf(kKey, "hello\nworld");
        FrameCutter cutter;
        Message message;
        for (std::size_t start = 0; start < frame.size(); start += std::size_t(pieceSize)) {
            QCOMPARE(cutter.next(&message), Result::NeedMore);
            feed(&cutter, frame.substr(start, std::size_t(pieceSize)));
        }
        QCOMPARE(cutter.next(&message), Result::Message);
        QCOMPARE(QByteArray::fromStdString(message.get("text")), "hello\nworld");
        QCOMPARE(cutter.next(&message), Result::NeedMore);
        QCOMPARE(cutter.pendingBytes(), 0u);
    }

    void acceptsTheLargestFrame()
    {
        FrameCutter cutter;
        feed(&cutter, lengthPrefix(kMaxPayloadBytes) + "KEY\ntext=" + std::string(kMaxPayloadBytes - 9, 'x'));
        const auto [types, stop] = drain(&cutter);
        QCOMPARE(types, QByteArrayList({"KEY"}));
        QCOMPARE(stop, Result::NeedMore);
    }

    void breaksOnABadFrame_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("length 0") << QByteArray::fromStdString(lengthPrefix(0));
        QTest::newRow("length 65537") << QByteArray::fromStdString(lengthPrefix(kMaxPayloadBytes + 1));
        QTest::newRow("huge length") << QByteArray::fromStdString(lengthPrefix(0xFFFFFFFF));
        QTest::newRow("payload ending in LF") << QByteArray::fromStdString(lengthPrefix(5) + "BLUR\n");
        QTest::newRow("invalid UTF-8") << QByteArray::fromStdString(lengthPrefix(7) + "KEY\na=\xFF");
    }

    void breaksOnABadFrame()
    {
        QFETCH(QByteArray, bad);
        FrameCutter cutter;
        feed(&cutter, frameOf(kHello) + bad.toStdString() + frameOf(kFocus));
        const auto [types, stop] = drain(&cutter);
        QCOMPARE(types, QByteArrayList({"HELLO"}));
        QCOMPARE(stop, Result::Broken);
        QVERIFY(cutter.isBroken());
        QCOMPARE(cutter.pendingBytes(), 0u);

        feed(&cutter, frameOf(kBlur));
        Message message;
        QCOMPARE(cutter.next(&message), Result::Broken);
        QCOMPARE(cutter.pendingBytes(), 0u);

        cutter.reset();
        feed(&cutter, frameOf(kBlur));
        QCOMPARE(drain(&cutter).first, QByteArrayList({"BLUR"}));
    }
};

QTEST_GUILESS_MAIN(TestFrameCutter)
#include "tst_framecutter.moc"
