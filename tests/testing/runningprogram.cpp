#include "testing/runningprogram.h"

#include "support/eulaconsent.h"

#include "testing/environment.h"
#include "testing/files.h"
#include "testing/nestedscreen.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <chrono>
#include <csignal>

using namespace std::chrono_literals;

namespace {

QStringList noArgumentsAfterFirstRun()
{
    if (!QFile::exists(RunningProgram::dataFile("config.json")))
        RunningProgram::writeSettings();
    return {};
}

} // namespace

RunningProgram::RunningProgram()
    : RunningProgram(noArgumentsAfterFirstRun())
{
}

RunningProgram::RunningProgram(const QStringList &arguments, Wait wait, const QString &program)
    : m_logStart(readFile(dataFile("tolvane.log")).size())
{
    const ScopedEnvironment accessibility("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    m_process.emplace(program, arguments);
    if (wait == Wait::UntilStarted)
        waitUntilStarted();
}

void RunningProgram::waitUntilStarted()
{
    waitUntil("the program has started", [this] { return log().contains("Supported platforms:"); });
}

void RunningProgram::agree()
{
    click("I have read and agree");
    click("I agree");
}

QString RunningProgram::path()
{
    return PROGRAM_PATH;
}

QString RunningProgram::copyTo(const QString &folder)
{
    const QString copy = folder + "/tolvane";
    QDir().mkpath(folder);
    QFile::copy(path(), copy);
    return copy;
}

QString RunningProgram::dataFile(const QString &name)
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/zemto/Tolvane/" + name;
}

QString RunningProgram::agreementVersion(const QString &program)
{
    const QDir folder = QFileInfo(QFileInfo(program).canonicalFilePath()).dir();
    return EulaConsent::versionOf(QString::fromUtf8(readFile(folder.filePath("licenses/EULA.txt"))));
}

void RunningProgram::writeSettings(const QJsonObject &settings)
{
    QVariantMap all = {
        {"toast_seconds", 20}, {"fcitx5_setup_declined", true}, {"eula_accepted_version", agreementVersion()}};
    all.insert(settings.toVariantMap());
    writeFile(dataFile("config.json"), QJsonDocument::fromVariant(all).toJson());
}

QJsonObject RunningProgram::readSettings()
{
    return QJsonDocument::fromJson(readFile(dataFile("config.json"))).object();
}

QString RunningProgram::log() const
{
    return QString::fromUtf8(readFile(dataFile("tolvane.log")).mid(m_logStart));
}

int RunningProgram::terminate()
{
    m_process->sendSignal(SIGTERM);
    return m_process->exitCode();
}

QString RunningProgram::screenText()
{
    QString text;
    for (const ScreenReader::Item &item : m_reader.read(m_process->id()))
        text += item.text.simplified() + '\n';
    return text;
}

bool RunningProgram::shows(const QString &text)
{
    if (eventually([&] { return screenText().contains(text); }))
        return true;
    qWarning().noquote() << "On the screen:\n" << screenText() << "In the log:\n" << log();
    return false;
}

void RunningProgram::click(const QString &text)
{
    // A window is named after what is in it, so the last match is the thing itself.
    const QPoint point = restingPlace(text, true).center();
    if (const NestedScreen *nested = NestedScreen::current())
        nested->click(point);
    else
        desktop().click(point);
}

bool RunningProgram::enables(const QString &text)
{
    const auto enabled = [&] {
        const QList<ScreenReader::Item> items = m_reader.read(m_process->id());
        return std::ranges::any_of(items, [&](const ScreenReader::Item &item) {
            return item.enabled && item.text.simplified().contains(text);
        });
    };
    if (eventually(enabled))
        return true;
    qWarning().noquote() << "Nothing that names" << text << "takes input. In the log:\n" << log();
    return false;
}

QRect RunningProgram::placeOf(const QString &text)
{
    return restingPlace(text, false);
}

QRect RunningProgram::placeOfLast(const QString &text)
{
    return restingPlace(text, true);
}

qsizetype RunningProgram::keyboardFocusesOf(const QString &windowClass) const
{
    return log().count("Wayland: Tolvane window with the keyboard: " + windowClass + '\n');
}

void RunningProgram::clickOnceHeard(const QString &windowClass, qsizetype times, const QString &button)
{
    waitUntil(qPrintable(windowClass + " has the keyboard"), [&] { return keyboardFocusesOf(windowClass) >= times; });
    clickOnceHeard(button);
}

void RunningProgram::clickOnceHeard(const QString &button)
{
    if (!enables(button))
        qFatal("%s takes no input", qPrintable(button));
    // Qt draws a button that the pointer is on in another colour: once it does, the window hears the pointer, and the
    // click waits for that.
    const NestedScreen &screen = *NestedScreen::current();
    const QRect place = placeOfLast(button);
    const QRect onDesktop(screen.onDesktop(place.topLeft()), place.size());
    // The pointer may rest on the spot already, where the last window had a button of its own. A compositor may tell a
    // window that comes under a resting pointer nothing of it, while Qt may draw the button under the pointer as it
    // shows the window, and then not hear the pointer leave. So the pointer goes on and off the button, staying in the
    // window, until the button's picture changes.
    const QPoint off = onDesktop.center() - QPoint(0, onDesktop.height() / 2 + 4);
    desktop().movePointer(off);
    const QImage resting = desktop().restingScreenshot(onDesktop);
    bool on = false;
    auto lastMove = std::chrono::steady_clock::now() - 1h;
    waitUntil(qPrintable(button + " shows the pointer"), [&] {
        if (std::chrono::steady_clock::now() - lastMove >= 100ms) {
            on = !on;
            desktop().movePointer(on ? onDesktop.center() : off);
            lastMove = std::chrono::steady_clock::now();
        }
        return desktop().screenshot().copy(onDesktop) != resting;
    });
    click(button);
}

QRect RunningProgram::restingPlace(const QString &text, bool last)
{
    // It must have come to rest, and be on the screen: a window that the program has only just shown is read out
    // before the server shows it.
    QRect place;
    waitUntil(qPrintable("the screen shows " + text), [&] {
        const QRect before = std::exchange(place, {});
        for (const ScreenReader::Item &item : m_reader.read(m_process->id())) {
            if (item.text.simplified().contains(text) && (last || !place.isValid()))
                place = item.geometry;
        }
        const NestedScreen *nested = NestedScreen::current();
        const qint64 shown = nested ? nested->processAt(place.center()) : desktop().processAt(place.center());
        return place.isValid() && place == before && shown == m_process->id();
    });
    return place;
}
