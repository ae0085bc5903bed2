#include "layouts/languages.h"
#include "layouts/layoutkeymap.h"

#include <QTest>

class TestLanguages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eitherCodeNamesALanguage()
    {
        QCOMPARE(Languages::languageCode(" GR "), "el");
        QCOMPARE(Languages::layoutCode("en"), "us");
        QCOMPARE(Languages::displayName("uk"), "Ukrainian");
        QCOMPARE(Languages::displayName("Xx "), "Xx ");
        QVERIFY(Languages::isKnown("pl"));
        QVERIFY(!Languages::isKnown(" "));
        QCOMPARE(Languages::supportedCodes(), QStringList({"en", "el", "ru", "uk", "he", "ar", "de", "fr"}));
    }

    void script_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("punctuation") << "el" << QString("καλημέρα!") << true;
        QTest::newRow("combining mark") << "en" << QString("nai\u0308ve") << true;
        QTest::newRow("Ukrainian") << "uk" << QString("ґанок") << true;
        QTest::newRow("no letter") << "en" << QString("123") << false;
        QTest::newRow("mixed") << "en" << QString("woрd") << false;
        QTest::newRow("emoji") << "en" << QString("word😀") << false;
        QTest::newRow("inexact code") << "EL" << QString("και") << false;
    }

    void script()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QTEST(textInLanguageScript(code, text), "matches");
    }

    void handles()
    {
        int layoutsWithHandles = 0;
        for (const Languages::Language &language : Languages::table()) {
            if (const quint16 id = languageIdForLayoutCode(language.layoutCode)) {
                QCOMPARE(layoutCodeForHandle(3 << 16 | id), language.layoutCode);
                ++layoutsWithHandles;
            }
        }
        QCOMPARE(layoutsWithHandles, 16);

        QCOMPARE(languageIdForLayoutCode(" GR "), 0x0408);
        QCOMPARE(languageIdForLayoutCode("el"), 0);
        QCOMPARE(layoutCodeForHandle(0x0809), "us");
        QCOMPARE(layoutCodeForHandle(0x0804), "zh");
        QCOMPARE(layoutCodeForHandle(0x0415), "");
        QCOMPARE(layoutCodeForHandle(0), "");
        QCOMPARE(packKeyStroke(0x126, 1), 0x0126);
        QCOMPARE(packKeyStroke(0x1A6, 0), 0x00A6);
    }
};

QTEST_GUILESS_MAIN(TestLanguages)
#include "tst_languages.moc"
