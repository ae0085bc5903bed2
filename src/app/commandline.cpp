#include "app/commandline.h"

#include "app/selftest.h"
#include "app/uninstallcommand.h"
#include "support/apppaths.h"
#include "support/logfile.h"
#include "support/product.h"
#include "ui/mainwindow/configfile.h"

#include <QDebug>

#include <cstdio>
#include <sysexits.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto removeUserDataOption = "--remove-user-data"_L1;

constexpr QLatin1StringView knownOptions[] = {
    "--paths"_L1,    "--runtime-self-test"_L1, "--uninstall-cleanup"_L1, removeUserDataOption,
    "--settings"_L1, "--open-manual"_L1,       "--autostart"_L1,
};

QString versionText()
{
    return u"%1 v%2\n%3"_s.arg(Product::displayName, Product::version,
                               CommandLineText::tr("What you type stays on this computer."));
}

QString helpText()
{
    return versionText()
           + CommandLineText::tr("\n\nUsage: \"%1\" [option]\n"
                                 "\n"
                                 "Without options the application starts in the system tray.\n"
                                 "\n"
                                 "  -h, --help             Show this help and exit\n"
                                 "  -v, --version          Print the version line and exit\n"
                                 "  --paths                Print where this user's data lives and exit\n"
                                 "  --settings             Open Settings (asks the running copy, if any)\n"
                                 "  --open-manual          Open the manual (asks the running copy, if any)\n"
                                 "  --runtime-self-test    Verify this copy finds its bundled data;\n"
                                 "                         exit 0 when complete, 1 when something is missing\n"
                                 "\n"
                                 "  --uninstall-cleanup    Remove the autostart entry. Exit 0 done,\n"
                                 "                         1 failed, 2 another copy is still running\n"
                                 "    --remove-user-data   Only together with --uninstall-cleanup:\n"
                                 "                         remove the settings, learned words and logs\n"
                                 "                         as well\n"
                                 "  --autostart            Marks a launch as a login rather than a\n"
                                 "                         person; a running copy is then left alone\n"
                                 "                         instead of being asked to show Settings")
                 .arg(Product::displayName);
}

QString pathsReport()
{
    const QString data = AppPaths::dataDirectory();
    const QString licenses = AppPaths::installedLicensesDirectory();
    return u"data:     %1\nconfig:   %2\nlog:      %3\nlicenses: %4"_s.arg(
        data, ConfigFile::configPath(), LogFile::pathIn(data),
        licenses.isEmpty() ? CommandLineText::tr("(not present in this build)") : licenses);
}

int runSelfTestCommand()
{
    const RuntimeSelfTestResult result = runRuntimeSelfTest();
    qInfo().noquote() << selfTestSummaryLine(result);
    printLine(selfTestReport(result));
    return result.passed() ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

CommandLineOptions parseCommandLine(const QStringList &arguments)
{
    if (arguments.contains(u"-h") || arguments.contains(u"--help"))
        return {CommandLineAction::Help};
    if (arguments.contains(u"-v") || arguments.contains(u"--version"))
        return {CommandLineAction::Version};
    for (const QString &argument : arguments) {
        if (std::ranges::count(knownOptions, argument) == 0)
            return {.action = CommandLineAction::UnknownOption, .unknownOption = argument};
    }

    if (arguments.contains(u"--paths"))
        return {CommandLineAction::Paths};
    if (arguments.contains(u"--runtime-self-test"))
        return {CommandLineAction::RuntimeSelfTest};
    const bool removeUserData = arguments.contains(removeUserDataOption);
    if (arguments.contains(u"--uninstall-cleanup"))
        return {.action = CommandLineAction::UninstallCleanup, .removeUserData = removeUserData};
    if (removeUserData)
        return {.action = CommandLineAction::UnknownOption, .unknownOption = removeUserDataOption};
    return {};
}

int runCommandLineAction(const CommandLineOptions &options)
{
    switch (options.action) {
    case CommandLineAction::Help:
        printLine(helpText());
        return EXIT_SUCCESS;
    case CommandLineAction::Version:
        printLine(versionText());
        return EXIT_SUCCESS;
    case CommandLineAction::Paths:
        printLine(pathsReport());
        return EXIT_SUCCESS;
    case CommandLineAction::RuntimeSelfTest:
        return runSelfTestCommand();
    case CommandLineAction::UninstallCleanup:
        return clampCleanupExitCode(runUninstallCleanupCommand(options.removeUserData, {}));
    case CommandLineAction::UnknownOption:
        printLine(CommandLineText::tr("Unknown option: %1").arg(options.unknownOption) + "\n\n"_L1 + helpText());
        return EX_USAGE;
    default:
        return EX_USAGE;
    }
}

void printLine(const QString &text)
{
    std::puts(text.toUtf8().constData());
    std::fflush(stdout);
}
