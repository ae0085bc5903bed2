#include "detection/keytables.h"
#include "detection/mismatchdetector.h"
#include "testing/keyboard.h"

#include <QTest>

class TestLayoutConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInTablesAgreeWithTheRealKeymaps()
    {
        using Conversion = QString (*)(const QString &);
        const std::tuple<QString, Conversion, Conversion, QString> tables[] = {
            {"gr", greekFromLatin, greekToLatin, "q"},    {"ru", russianFromLatin, russianToLatin, ""},
            {"he", hebrewFromLatin, hebrewToLatin, "qw"}, {"de", swapGermanKeys, swapGermanKeys, ""},
            {"fr", swapFrenchKeys, swapFrenchKeys, "m"},
        };
        for (const auto &[layout, fromLatin, toLatin, keysWithoutLetter] : tables) {
            for (const QString key : QString("abcdefghijklmnopqrstuvwxyz")) {
                const QString letter = keysWithoutLetter.contains(key) ? "" : keyTexts(key, "us", layout).first();
                QCOMPARE(fromLatin(key.toUpper()), letter);
                QCOMPARE(toLatin(letter), letter.isEmpty() ? "" : key);
            }
        }
    }

    void beyondThePlainLetters()
    {
        QCOMPARE(greekToLatin("Καλημέρα"), "kalhmera");
        QCOMPARE(greekToLatin("μαΐου"), "mawioy");
        QCOMPARE(hebrewFromLatin("t,"), "את");
        QCOMPARE(hebrewToLatin("את"), "");
        QCOMPARE(russianToLatin("уже"), "");
        QCOMPARE(swapGermanKeys("straße"), "");
    }

    void greekDeadKeys()
    {
        const std::pair<QString, QString> cases[] = {
            {"kalhm;era", "καλημέρα"},
            {";:i", "ΐ"},
            {":i", "ϊ"},
            {";ba", "βα"},
            {"Wi", "ι"},
            {"wi", "ςι"},
            {"a;", "α"},
            {"ab1", ""},
        };
        for (const auto &[keys, greek] : cases)
            QCOMPARE(greekFromLatinWithDeadKeys(keys), greek);
    }

    void keymapsComeFirstAndTablesStandIn()
    {
        MismatchDetector detector;
        installLayouts(detector, allLayoutCodes());
        DetectionModel &model = detector.model();
        QCOMPARE(model.fromLatin("ru", "E;t"), "уже");
        QCOMPARE(model.fromLatin("uk", "ghbdsn"), "привіт");
        QCOMPARE(model.toLatin(ScriptFamily::Arabic, "مرحبا"), "lvpfh");
        // No single key types an accented letter, so the keymap fails and the table answers.
        QCOMPARE(model.toLatin(ScriptFamily::Greek, "καλημέρα"), "kalhmera");

        model.setRuntimeMapsEnabled(false);
        QVERIFY(!model.refreshRuntimeMaps());
        QCOMPARE(model.fromLatin("ru", "ghbdtn"), "привет");
        QCOMPARE(model.fromLatin("ru", "e;t"), "");
        QCOMPARE(model.fromLatin("uk", "ghbdsn"), "");
        QVERIFY(!model.usSymbolIsLatinLetter(';'));
    }

    void variantLastActiveConverts()
    {
        QList<LayoutKeymap> keymaps = keymapsOf({"us", "ru", "uk"});
        keymaps[2].layoutCode = "ru";
        RuntimeLayoutMaps maps;
        QVERIFY(!maps.reload());
        maps.setKeymapSource([&keymaps] { return keymaps; });
        QVERIFY(maps.reload());
        const auto letterOnS = [&maps] { return maps.convert(QString("s"), u"us", u"ru"); };
        QCOMPARE(letterOnS(), "ы");

        maps.noteActiveLayout(keymaps[2].handle, "uk");
        QCOMPARE(letterOnS(), "ы");
        maps.noteActiveLayout(keymaps[2].handle, "ru");
        maps.noteActiveLayout(keymaps[0].handle, "us");
        QCOMPARE(letterOnS(), "і");
        maps.reload();
        QCOMPARE(letterOnS(), "ы");

        QCOMPARE(maps.convert(QString("sé"), u"us", u"ru"), "");
        QCOMPARE(maps.convert(QString("s"), u"us", u"gr"), "");
    }

    void symbolsThatAreLettersElsewhere()
    {
        MismatchDetector detector;
        const DetectionModel &model = detector.model();
        const auto accepted = [&model](bool (DetectionModel::*test)(QChar) const) {
            return QString("a;:,[2 é").removeIf([&](QChar unit) { return !(model.*test)(unit); });
        };

        installLayouts(detector, {"us", "de"});
        QCOMPARE(accepted(&DetectionModel::usSymbolIsLatinLetter), ";[");
        QCOMPARE(accepted(&DetectionModel::latinSymbolIsUsLetter), "");

        installLayouts(detector, {"us", "fr"});
        QCOMPARE(accepted(&DetectionModel::usSymbolIsLatinLetter), ";2");
        QCOMPARE(accepted(&DetectionModel::latinSymbolIsUsLetter), ",");
        QCOMPARE(accepted(&DetectionModel::activeLayoutSymbolIsUsLetter), "");
        detector.setActiveLayout("fr");
        QCOMPARE(accepted(&DetectionModel::activeLayoutSymbolIsUsLetter), ",");
    }
};

QTEST_GUILESS_MAIN(TestLayoutConversion)
#include "tst_layoutconversion.moc"
