#include "fcitx5/protocol/codec.h"
#include "fcitx5/protocol/socketpath.h"

#include "testing/environment.h"

#include <QTest>

using namespace tolvane_bridge;

namespace {

QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

std::string payloadOf(const std::string &frame)
{
    return frame.size() < kLengthBytes ? std::string() : frame.substr(kLengthBytes);
}

bool decodes(const QByteArray &payload, Message *out)
{
    return decodePayload(payload.constData(), std::size_t(payload.size()), out);
}

/// A message whose payload is exactly `length` bytes long.
Message messageOfPayloadLength(std::size_t length)
{
    const std::string head = "KEY\ntext=";
    return Message(kKey).set("text", std::string(length - head.size(), 'x'));
}

} // namespace

class TestCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesAMessageByteForByte()
    {
        const std::string frame = encode(Message(kMute).set("on", "1"));
        QCOMPARE(bytes(frame), QByteArray::fromHex("000000094D5554450A6F6E3D31"));

        Message decoded;
        QVERIFY(decodePayload(frame.data() + kLengthBytes, frame.size() - kLengthBytes, &decoded));
        QCOMPARE(bytes(decoded.type), "MUTE");
        QCOMPARE(decoded.fields.size(), 1u);
        QCOMPARE(bytes(decoded.get("on")), "1");
    }

    void valuesTravelIntact_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("onTheWire");
        QTest::newRow("empty") << QByteArray() << QByteArray("");
        QTest::newRow("equals signs") << QByteArray("a=b=") << QByteArray("a=b=");
        QTest::newRow("backslash and n") << QByteArray("\\n") << QByteArray("\\\\n");
        QTest::newRow("line feed") << QByteArray("a\nb") << QByteArray("a\\nb");
        QTest::newRow("CR, TAB and NUL") << QByteArray("\r\t\0x", 4) << QByteArray("\r\t\0x", 4);
        QTest::newRow("beyond the BMP") << QByteArray("\xF0\x9F\x98\x80") << QByteArray("\xF0\x9F\x98\x80");
    }

    void valuesTravelIntact()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, onTheWire);
        const std::string payload = payloadOf(encode(Message(kKey).set("text", value.toStdString())));
        QCOMPARE(bytes(payload), "KEY\ntext=" + onTheWire);

        Message decoded;
        QVERIFY(decodePayload(payload.data(), payload.size(), &decoded));
        QCOMPARE(bytes(decoded.get("text")), value);
    }

    void encodeRefusesWhatCannotBeSent_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("empty type") << QByteArray() << QByteArray("a") << QByteArray();
        QTest::newRow("type with a digit") << QByteArray("KEY2") << QByteArray("a") << QByteArray();
        QTest::newRow("type of 33") << QByteArray(33, 'A') << QByteArray("a") << QByteArray();
        QTest::newRow("key in upper case") << QByteArray("KEY") << QByteArray("Text") << QByteArray();
        QTest::newRow("key with a blank") << QByteArray("KEY") << QByteArray("a b") << QByteArray();
        QTest::newRow("value cut short") << QByteArray("KEY") << QByteArray("text") << QByteArray("\xE2\x82");
        QTest::newRow("surrogate value") << QByteArray("KEY") << QByteArray("text") << QByteArray("\xED\xA0\x80");
    }

    void encodeRefusesWhatCannotBeSent()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QVERIFY(encode(Message(type.toStdString()).set(key.toStdString(), value.toStdString())).empty());
    }

    void encodeRefusesARepeatedKey()
    {
        Message message(kKey);
        message.fields = {{"text", "a"}, {"text", "b"}};
        QVERIFY(encode(message).empty());
    }

    void payloadLengthIsBounded()
    {
        const std::string largest = encode(messageOfPayloadLength(kMaxPayloadBytes));
        QCOMPARE(largest.size(), kMaxFrameBytes);
        QCOMPARE(bytes(largest.substr(0, kLengthBytes)), QByteArray::fromHex("00010000"));
        Message decoded;
        QVERIFY(decodePayload(largest.data() + kLengthBytes, kMaxPayloadBytes, &decoded));

        QVERIFY(encode(messageOfPayloadLength(kMaxPayloadBytes + 1)).empty());
        // A long document's surrounding text.
        QVERIFY(encode(Message(kSurrounding).set("text", std::string(4 << 20, 'x'))).empty());
    }

    void decodeAcceptsUpToThirtyTwoFields()
    {
        Message message(kKey);
        for (int i = 0; i < 33; ++i) {
            std::string key = "f";
            key += std::to_string(i);
            message.set(key, "v");
        }
        const std::string withThirtyThree = payloadOf(encode(message));
        QVERIFY(!withThirtyThree.empty());
        Message decoded;
        QVERIFY(!decodePayload(withThirtyThree.data(), withThirtyThree.size(), &decoded));

        message.fields.pop_back();
        const std::string withThirtyTwo = payloadOf(encode(message));
        QVERIFY(decodePayload(withThirtyTwo.data(), withThirtyTwo.size(), &decoded));
        QCOMPARE(decoded.fields.size(), 32u);
        QCOMPARE(bytes(decoded.fields.back().first), "f31");
    }

    void decodeChecksTheGrammar_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("valid");
        QTest::newRow("type only") << QByteArray("BLUR") << true;
        QTest::newRow("key of letter, underscore, digit") << QByteArray("KEY\na_1=") << true;
        QTest::newRow("four-byte character") << QByteArray("KEY\ntext=\xF0\x9F\x98\x80") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("LF at the end") << QByteArray("KEY\ntext=a\n") << false;
        QTest::newRow("empty line") << QByteArray("KEY\n\ntext=a") << false;
        QTest::newRow("line without equals") << QByteArray("KEY\ntext") << false;
        QTest::newRow("type with a digit") << QByteArray("KEY1\ntext=a") << false;
        QTest::newRow("type in lower case") << QByteArray("Key\ntext=a") << false;
        QTest::newRow("key in upper case") << QByteArray("KEY\nText=a") << false;
        QTest::newRow("key from a digit") << QByteArray("KEY\n1text=a") << false;
        QTest::newRow("key from an underscore") << QByteArray("KEY\n_text=a") << false;
        QTest::newRow("key of 33") << QByteArray("KEY\n" + QByteArray(33, 'k') + "=a") << false;
        QTest::newRow("repeated key") << QByteArray("KEY\ntext=a\ntext=b") << false;
        QTest::newRow("unknown escape") << QByteArray("KEY\ntext=\\t") << false;
        QTest::newRow("backslash at the end") << QByteArray("KEY\ntext=a\\") << false;
        QTest::newRow("overlong NUL") << QByteArray("KEY\ntext=\xC0\x80") << false;
        QTest::newRow("overlong three bytes") << QByteArray("KEY\ntext=\xE0\x80\x80") << false;
        QTest::newRow("surrogate") << QByteArray("KEY\ntext=\xED\xA0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("KEY\ntext=\xF4\x90\x80\x80") << false;
        QTest::newRow("stray continuation") << QByteArray("KEY\ntext=\x80") << false;
        QTest::newRow("lead byte F5") << QByteArray("KEY\ntext=\xF5\x80\x80\x80") << false;
        QTest::newRow("cut short at the end") << QByteArray("KEY\ntext=\xE2\x82") << false;
        QTest::newRow("invalid in the type line") << QByteArray("\xC0\x80") << false;
    }

    void decodeChecksTheGrammar()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, valid);
        Message decoded(kHello);
        decoded.set("proto", "1");
        QCOMPARE(decodes(payload, &decoded), valid);
        if (!valid) {
            QCOMPARE(bytes(decoded.type), "HELLO");
            QCOMPARE(bytes(decoded.get("proto")), "1");
        }
    }

    void getAndSet()
    {
        Message message(kFocus);
        message.set("ctx", "1").set("program", "a").set("caps", "");
        QCOMPARE(bytes(message.get("missing", "fallback")), "fallback");
        QCOMPARE(bytes(message.get("missing")), "");
        message.set("program", "b");
        QCOMPARE(message.fields.size(), 3u);
        QCOMPARE(bytes(message.fields[1].first + "=" + message.fields[1].second), "program=b");
    }

    void lists_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QList<QByteArray>>("items");
        QTest::newRow("empty") << QByteArray() << QList<QByteArray>();
        QTest::newRow("one") << QByteArray("keyboard-us") << QList<QByteArray>{"keyboard-us"};
        QTest::newRow("two commas") << QByteArray("a,,b") << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("trailing comma") << QByteArray("a,") << QList<QByteArray>{"a", ""};
    }

    void lists()
    {
        QFETCH(QByteArray, value);
        QFETCH(QList<QByteArray>, items);
        std::vector<std::string> expected;
        for (const QByteArray &item : items)
            expected.push_back(item.toStdString());
        QVERIFY(splitList(value.toStdString()) == expected);
        QCOMPARE(bytes(joinList(expected)), value);
    }

    void contextIds()
    {
        const unsigned char letter = 'a';
        QCOMPARE(contextId(nullptr, 0), 0xcbf29ce484222325ULL);
        QCOMPARE(contextId(&letter, 1), 0xaf63dc4c8601ec8cULL);
        QCOMPARE(bytes(hex64(1)), "0000000000000001");
        QCOMPARE(bytes(hex64(0xaf63dc4c8601ec8cULL)), "af63dc4c8601ec8c");

        QCOMPARE(parseContextId("1"), 1u);
        QCOMPARE(parseContextId("0000000000000001"), 1u);
        QCOMPARE(parseContextId("00000000000000001"), 0u);
        QCOMPARE(parseContextId("AF63DC4C8601EC8C"), parseContextId("af63dc4c8601ec8c"));
        QCOMPARE(parseContextId("af63dc4c8601ec8c"), 0xaf63dc4c8601ec8cULL);
        for (const char *bad : {"", "0x1", "g", " 1", "-1"})
            QCOMPARE(parseContextId(bad), 0u);
    }

    void numbers()
    {
        std::uint32_t value = 7;
        QVERIFY(parseNumber("0", &value));
        QCOMPARE(value, 0u);
        QVERIFY(parseNumber("999999999", &value));
        QCOMPARE(value, 999999999u);
        QVERIFY(parseNumber("007", &value));
        QCOMPARE(value, 7u);
        for (const char *bad : {"", "1234567890", "+1", "1 ", "1a", "-0"})
            QVERIFY2(!parseNumber(bad, &value), bad);
        QCOMPARE(value, 7u);
    }

    void requestIdsStayReadable()
    {
        QCOMPARE(nextRequestId(0), 1u);
        QCOMPARE(nextRequestId(41), 42u);
        QCOMPARE(nextRequestId(kMaxRequestId - 1), kMaxRequestId);
        QCOMPARE(nextRequestId(kMaxRequestId), 1u);
        QCOMPARE(nextRequestId(UINT32_MAX), 1u);
        std::uint32_t parsed = 0;
        QVERIFY(parseNumber(std::to_string(kMaxRequestId), &parsed));
    }

    void socketPath()
    {
        ScopedEnvironment environment("XDG_RUNTIME_DIR", "/run/user/1000");
        QCOMPARE(bytes(defaultSocketPath()), "/run/user/1000/zemto-tolvane/bridge.sock");
        environment.set("XDG_RUNTIME_DIR", "");
        QCOMPARE(bytes(defaultSocketPath()), "");
        environment.unset("XDG_RUNTIME_DIR");
        QCOMPARE(bytes(defaultSocketPath()), "");
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
