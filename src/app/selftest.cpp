#include "app/selftest.h"

#include "app/commandline.h"
#include "detection/detectionmodel.h"
#include "support/apppaths.h"
#include "support/product.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

RuntimeSelfTestResult runRuntimeSelfTest()
{
    const QTemporaryDir folder;
    const DetectionModel model(folder.isValid() ? folder.filePath(u"learned_words.json"_s) : QString());
    const QString licenses = AppPaths::installedLicensesDirectory();
    return {
        .dictionaries = model.wordListsLoaded(),
        .model = QFile::exists(u":/resources/models/lid.176.ftz"_s),
        .wordlists = QFile::exists(u":/resources/wordlists/en.txt"_s),
        .manual = QFile::exists(AppPaths::bundledManualPath()),
        .licenses = !licenses.isEmpty() && QDir(licenses).exists(u"SBOM.spdx.json"_s),
    };
}

QString selfTestSummaryLine(const RuntimeSelfTestResult &result)
{
    return u"Runtime self-test: dictionaries=%1 model=%2 wordlists=%3 manual=%4 licenses=%5 version=%6"_s
        .arg(int(result.dictionaries))
        .arg(int(result.model))
        .arg(int(result.wordlists))
        .arg(int(result.manual))
        .arg(int(result.licenses))
        .arg(Product::version);
}

QString selfTestReport(const RuntimeSelfTestResult &result)
{
    const auto needed = [](bool found) {
        return found ? CommandLineText::tr("found") : CommandLineText::tr("MISSING");
    };
    const auto optional = [](bool found) {
        return found ? CommandLineText::tr("found") : CommandLineText::tr("not bundled (packaged copies only)");
    };

    QString report = result.passed() ? CommandLineText::tr("Runtime self-test: PASS")
                                     : CommandLineText::tr("Runtime self-test: FAIL");
    report += CommandLineText::tr("\n  dictionaries:   ") + needed(result.dictionaries);
    report += CommandLineText::tr("\n  language model: ") + needed(result.model);
    report += CommandLineText::tr("\n  word lists:     ") + needed(result.wordlists);
    report += CommandLineText::tr("\n  manual:         ") + optional(result.manual);
    report += CommandLineText::tr("\n  licenses:       ") + optional(result.licenses);
    report += CommandLineText::tr("\n  version:        ") + Product::version;
    if (!result.passed())
        report +=
            CommandLineText::tr("\n\nThis copy cannot run: the data it needs was not found where it was packaged.");
    return report;
}
