#include "testing/files.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QString folder = LICENSES_FOLDER;

QJsonObject readSbom()
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readFile(folder + "/SBOM.spdx.json"), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "SBOM.spdx.json:" << error.errorString() << "at" << error.offset;
    return document.object();
}

QJsonObject packageNamed(const QJsonObject &sbom, const QString &name)
{
    for (const QJsonValue package : sbom["packages"].toArray()) {
        if (package["name"] == name)
            return package.toObject();
    }
    return {};
}

} // namespace

/// The licences folder that the build lays beside the program, read as a person or a compliance tool reads it.
class TestLicenses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void billOfMaterialsHoldsTogether()
    {
        const QJsonObject sbom = readSbom();
        QCOMPARE(sbom["spdxVersion"], "SPDX-2.3");
        QCOMPARE(sbom["dataLicense"], "CC0-1.0");
        QCOMPARE(sbom["SPDXID"], "SPDXRef-DOCUMENT");
        QVERIFY(!sbom["name"].toString().isEmpty());
        QVERIFY(sbom["documentNamespace"].toString().startsWith("https://"));
        const QJsonObject creation = sbom["creationInfo"].toObject();
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)")
                    .match(creation["created"].toString())
                    .hasMatch());
        QVERIFY(!creation["creators"].toArray().isEmpty());

        const QRegularExpression elementId("^SPDXRef-[A-Za-z0-9.-]+$");
        QSet<QString> elements = {"SPDXRef-DOCUMENT"};
        QString licenses;
        for (const QJsonValue package : sbom["packages"].toArray()) {
            const QString id = package["SPDXID"].toString();
            QVERIFY2(elementId.match(id).hasMatch(), qPrintable(id));
            QVERIFY2(!elements.contains(id), qPrintable("twice: " + id));
            elements.insert(id);
            for (const auto field : {"name", "versionInfo", "downloadLocation", "licenseConcluded", "licenseDeclared"})
                QVERIFY2(!package[field].toString().isEmpty(), qPrintable(id + " has no " + field));
            QVERIFY(package["filesAnalyzed"].isBool());
            licenses += package["licenseConcluded"].toString() + ' ' + package["licenseDeclared"].toString() + ' ';
        }

        QStringList described;
        for (const QJsonValue relationship : sbom["relationships"].toArray()) {
            for (const auto end : {"spdxElementId", "relatedSpdxElement"}) {
                QVERIFY2(elements.contains(relationship[end].toString()),
                         qPrintable("no such element: " + relationship[end].toString()));
            }
            if (relationship["relationshipType"] == "DESCRIBES" && relationship["spdxElementId"] == "SPDXRef-DOCUMENT")
                described.append(relationship["relatedSpdxElement"].toString());
        }
        QCOMPARE(described, QStringList("SPDXRef-Package-zemto-tolvane"));
        QCOMPARE(packageNamed(sbom, "zemto-tolvane")["versionInfo"], PROJECT_VERSION);

        // Every licence that SPDX does not list needs its text in the document.
        QSet<QString> extracted;
        for (const QJsonValue license : sbom["hasExtractedLicensingInfos"].toArray()) {
            QVERIFY(!license["extractedText"].toString().isEmpty());
            extracted.insert(license["licenseId"].toString());
        }
        QRegularExpressionMatchIterator references =
            QRegularExpression("LicenseRef-[A-Za-z0-9.-]+").globalMatch(licenses);
        while (references.hasNext()) {
            const QString reference = references.next().captured();
            QVERIFY2(extracted.contains(reference), qPrintable(reference));
        }
    }

    void namesWhatThisBuildUsed()
    {
        const QJsonObject sbom = readSbom();
        QCOMPARE(packageNamed(sbom, "Qt Core")["versionInfo"], QT_VERSION_STR);

        const QJsonObject model = packageNamed(sbom, "fastText language identification model lid.176.ftz");
        const QJsonObject checksum = model["checksums"].toArray().first().toObject();
        QCOMPARE(checksum["algorithm"], "SHA256");
        QCOMPARE(checksum["checksumValue"].toString().toUtf8(), readFile(MODEL_CHECKSUM).trimmed());
    }

    void inventoryLeadsToEveryText()
    {
        const QString inventory = QString::fromUtf8(readFile(folder + "/INVENTORY.md"));
        QSet<QString> linked;
        QRegularExpressionMatchIterator links = QRegularExpression(R"(\]\(([^)#:]+)\))").globalMatch(inventory);
        while (links.hasNext())
            linked.insert(QDir::cleanPath(links.next().captured(1)));
        QVERIFY(linked.size() > 10);

        const QDir root(folder);
        for (const QString &link : std::as_const(linked))
            QVERIFY2(QFileInfo::exists(root.filePath(link)), qPrintable("INVENTORY.md leads nowhere: " + link));
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = root.relativeFilePath(files.next());
            QVERIFY2(file == "INVENTORY.md" || linked.contains(file),
                     qPrintable("INVENTORY.md does not lead to " + file));
        }

        for (const QJsonValue package : readSbom()["packages"].toArray()) {
            const QString name = package["name"].toString();
            QVERIFY2(name.startsWith("zemto") || name.contains("tolvane") || inventory.contains("| " + name + " |"),
                     qPrintable("not in INVENTORY.md: " + name));
        }
    }
};

QTEST_GUILESS_MAIN(TestLicenses)

#include "tst_licenses.moc"
