#include "support/eulaconsent.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QTest>

class TestEulaConsent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void version_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        QTest::newRow("padded") << "  EULA version 3.1 \r\nTerms" << QString("3.1");
        QTest::newRow("full stop") << "EULA version 2." << QString("2");
        QTest::newRow("tenth line") << QString(9, '\n') + "EULA version 1" << QString("1");
        QTest::newRow("eleventh line") << QString(10, '\n') + "EULA version 1" << QString();
        QTest::newRow("lower case") << "eula version 1" << QString();
    }

    void version()
    {
        QFETCH(QString, text);
        QTEST(EulaConsent::versionOf(text), "version");
    }

    void asksUntilThisVersionIsAccepted()
    {
        using enum EulaCheck::Status;
        const TemporaryHome home;
        const QString config = home.filePath("config.json");
        QCOMPARE(EulaConsent::check({}, config).status, NoAgreement);
        QCOMPARE(EulaConsent::check(home.path(), config).status, NoAgreement);
        writeFile(home.filePath("EULA.txt"), "Terms without a version");
        QCOMPARE(EulaConsent::check(home.path(), config).status, NoAgreement);

        writeFile(home.filePath("EULA.txt"), "EULA version 1.0\nΌροι");
        const EulaCheck check = EulaConsent::check(home.path(), config);
        QCOMPARE(check.status, MustAsk);
        QCOMPARE(check.version, "1.0");
        QCOMPARE(check.text, "EULA version 1.0\nΌροι");

        writeFile(config, R"({"eula_accepted_version": "1.0.0"})");
        QCOMPARE(EulaConsent::check(home.path(), config).status, MustAsk);
        writeFile(config, R"({"eula_accepted_version": "1.0"})");
        QCOMPARE(EulaConsent::check(home.path(), config).status, Accepted);
    }
};

QTEST_GUILESS_MAIN(TestEulaConsent)
#include "tst_eulaconsent.moc"
