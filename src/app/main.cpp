#include "app/commandline.h"
#include "app/displaycheck.h"
#include "app/session.h"
#include "support/product.h"
#include "support/settingsstore.h"
#include "ui/kit/desktopnotification.h"
#include "ui/kit/theme.h"
#include "ui/kit/tooltips.h"
#include "ui/mainwindow/configfile.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(Product::displayName);
    QCoreApplication::setOrganizationName(Product::organization);
}

int refuseWithoutDisplay(DisplayStatus status, int argc, char **argv)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(xwaylandNeededText()));
    // Started from a menu, nobody would read that.
    if (status == DisplayStatus::WaylandWithoutXwayland) {
        const QCoreApplication application(argc, argv);
        notifyDesktop(xwaylandNeededTitle(), xwaylandNeededText());
    }
    return EXIT_FAILURE;
}

/// Through X11 unless the user names another platform: as a native Wayland window, a card could not choose its place.
std::unique_ptr<QApplication> createApplication(int &argc, char **argv)
{
    constexpr auto platformVariable = "QT_QPA_PLATFORM";
    if (!qEnvironmentVariableIsEmpty(platformVariable))
        return std::make_unique<QApplication>(argc, argv);

    qputenv(platformVariable, "xcb");
    auto application = std::make_unique<QApplication>(argc, argv);
    // The programs that we start are to make their own choice.
    qunsetenv(platformVariable);
    return application;
}

void setUpLook(QApplication &application)
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addFile(u":/resources/icons/tolvane_%1x%1.png"_s.arg(size), {size, size});
    QApplication::setWindowIcon(icon);
    QApplication::setDesktopFileName(u"zemto-tolvane"_s);
    QApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, false);

    // For the dialogs that come before the settings are loaded.
    const Theme::Mode mode = Theme::modeFromName(SettingsStore::peekTheme(ConfigFile::configPath()));
    Theme::apply(&application, Theme::paletteFor(mode));
    Theme::installCustomTooltips();
}

} // namespace

int main(int argc, char **argv)
{
    if (const CommandLineOptions options = parseCommandLine(argumentsOf(argc, argv));
        options.action != CommandLineAction::None) {
        const QCoreApplication application(argc, argv);
        setApplicationIdentity();
        return runCommandLineAction(options);
    }

    const DisplayStatus display =
        checkDisplay(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
    if (display != DisplayStatus::Usable)
        return refuseWithoutDisplay(display, argc, argv);

    const std::unique_ptr<QApplication> application = createApplication(argc, argv);
    setApplicationIdentity();
    setUpLook(*application);
    QApplication::setQuitOnLastWindowClosed(false);
    return Session().run();
}
