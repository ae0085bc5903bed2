#include "testing/fcitxdaemon.h"

#include "testing/dbuscall.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/waiting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>

namespace {

constexpr auto busName = "org.fcitx.Fcitx5";
/// Addons that a test has no use for, which would only slow the start or reach for the desktop.
constexpr auto unusedAddons = "classicui,kimpanel,notificationitem,notifications,emoji,quickphrase,spell,unicode,"
                              "imselector,cloudpinyin,fcitx4frontend,ibusfrontend";
/// Those of a Wayland session, which are of use only in one.
constexpr auto waylandAddons = "wayland,waylandim";
constexpr auto systemAddonDirectory = FCITX5_ADDON_DIRECTORY;
/// The Wayland front end's account of its fields and their keyboard, which holdsTheKeyboard reads.
constexpr auto waylandDebug = "waylandim=5";
/// A daemon that is alive answers in far less; one that is not is asked again by the caller's wait.
constexpr auto answerTime = std::chrono::seconds(2);

QByteArray profileOf(const QStringList &inputMethods)
{
    QString profile = QString("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=%1\n")
                          .arg(inputMethods.value(1, inputMethods.value(0)));
    for (int i = 0; i < inputMethods.size(); ++i)
        profile += QString("\n[Groups/0/Items/%1]\nName=%2\nLayout=\n").arg(i).arg(inputMethods[i]);
    profile += "\n[GroupOrder]\n0=Default\n";
    return profile.toUtf8();
}

bool isOnTheBus()
{
    QDBusMessage message = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "NameHasOwner");
    message << busName;
    const QDBusMessage reply = callWithin(QDBusConnection::sessionBus(), message, answerTime);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

/// The daemon's account of its focus groups and their input contexts, or an empty text.
QString debugInfo()
{
    const QDBusMessage message =
        QDBusMessage::createMethodCall(busName, "/controller", "org.fcitx.Fcitx.Controller1", "DebugInfo");
    const QDBusMessage reply = callWithin(QDBusConnection::sessionBus(), message, answerTime);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

/// A field that Fcitx5 keeps in the focus group of a display.
struct GroupedField
{
    QString program;
    bool focused = false;
};

QList<GroupedField> groupedFields()
{
    // "Group [x11::1] has 1 InputContext(s)", its contexts one a line, then "Input Context without group" and those.
    static const QRegularExpression context(R"(^\s*IC \[\w+\] program:(.*) frontend:\S* cap:\w+ focus:(\d)$)");
    QList<GroupedField> fields;
    bool inGroup = false;
    for (const QString &line : debugInfo().split('\n')) {
        if (line.startsWith("Group ["))
            inGroup = true;
        else if (line.startsWith("Input Context without group"))
            inGroup = false;
        else if (const QRegularExpressionMatch match = context.match(line); inGroup && match.hasMatch())
            fields.append({match.captured(1), match.captured(2) == "1"});
    }
    return fields;
}

} // namespace

FcitxDaemon::Options FcitxDaemon::withBuiltAddon()
{
    Options options;
    options.addonDirectories = {BUILT_ADDON_DIRECTORY, PROBE_DIRECTORY};
    options.addonDescriptions = {BUILT_ADDON_DESCRIPTION, PROBE_DESCRIPTION};
    return options;
}

FcitxDaemon::FcitxDaemon(const Options &options)
    : m_options(options)
{
    start();
}

void FcitxDaemon::restart()
{
    m_process.reset();
    waitUntil("the old Fcitx5 leaves the bus", [] { return !isOnTheBus(); });
    start();
}

void FcitxDaemon::start()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    writeFile(configHome + "/fcitx5/profile", profileOf(m_options.inputMethods));
    for (const QString &description : m_options.addonDescriptions) {
        const QByteArray contents = readFile(description);
        if (contents.isEmpty())
            qFatal("Cannot read the addon description %s", qPrintable(description));
        writeFile(dataHome + "/fcitx5/addon/" + QFileInfo(description).fileName(), contents);
    }

    const ScopedEnvironment environment("FCITX_ADDON_DIRS",
                                        (m_options.addonDirectories + QStringList{systemAddonDirectory}).join(':'));
    QStringList arguments{"--disable", unusedAddons};
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        arguments[1] += QString(",") + waylandAddons;
    else
        arguments << "--verbose" << waylandDebug;
    m_process.emplace("fcitx5", arguments);
    if (!eventually(isOnTheBus))
        qFatal("Fcitx5 did not come on the bus: %s", qPrintable(log()));
}

bool FcitxDaemon::focusesFieldOf(const QString &program)
{
    const QList<GroupedField> fields = groupedFields();
    return std::any_of(fields.begin(), fields.end(),
                       [&](const GroupedField &field) { return field.program == program && field.focused; });
}

QString FcitxDaemon::primarySelection()
{
    const QDBusMessage message =
        QDBusMessage::createMethodCall(busName, "/selectionprobe", "org.tolvane.SelectionProbe", "Primary");
    const QDBusMessage reply = callWithin(QDBusConnection::sessionBus(), message, answerTime);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

bool FcitxDaemon::holdsTheKeyboard() const
{
    // An activation ends in a request for the keyboard; the compositor answers a granted one with its keymap first.
    static const QRegularExpression activated(R"(\bACTIVATE\b)");
    static const QRegularExpression deactivated(R"(\bDEACTIVATE\b)");
    const QString log = this->log();
    const qsizetype activation = log.lastIndexOf(activated);
    return activation >= 0 && log.lastIndexOf(deactivated) < activation
           && log.lastIndexOf("keymapCallback") > activation;
}
