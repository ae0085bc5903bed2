#pragma once

#include "testing/childprocess.h"
#include "testing/screenreader.h"

#include <QJsonObject>

#include <optional>

/// The built program, running on the test desktop in the present home, and seen from outside as its user sees it.
class RunningProgram
{
public:
    enum class Wait { UntilStarted, No };

    /// Gives it settings first if it has none, so that this is no first run.
    RunningProgram();
    explicit RunningProgram(const QStringList &arguments, Wait wait = Wait::UntilStarted,
                            const QString &program = path());

    static QString path();
    /// A copy of the built program in \a folder, with nothing beside it: no licence agreement, manual or addon.
    static QString copyTo(const QString &folder);
    static QString dataFile(const QString &name);
    /// The version of the licence agreement beside a program, the built one unless named (a link is followed, as
    /// the program follows it); empty when there is none.
    static QString agreementVersion(const QString &program = path());
    /// Replaces config.json. Cards stay for long, the set-up does not offer itself and the agreement beside the built
    /// program is accepted, unless \a settings say otherwise.
    static void writeSettings(const QJsonObject &settings = {});
    static QJsonObject readSettings();

    ChildProcess &process() { return *m_process; }
    void waitUntilStarted();
    /// Accepts the licence agreement that the program asks about.
    void agree();
    /// What this run has written to the log so far.
    QString log() const;
    /// Sends SIGTERM and gives the exit code.
    int terminate();

    /// Every text on the screen, one to a line.
    QString screenText();
    /// These two wait for a text that contains \a text. What is on the screen instead goes into the test's output.
    [[nodiscard]] bool shows(const QString &text);
    void click(const QString &text);
    /// Waits until what names \a text takes input, as a window that the program has greyed out while busy does not.
    [[nodiscard]] bool enables(const QString &text);
    /// Where the first thing that names \a text lies on the screen, once it has come to rest: a window comes before
    /// what is in it.
    QRect placeOf(const QString &text);
    /// Where click() clicks for \a text: the last thing that names it.
    QRect placeOfLast(const QString &text);

    /// On Wayland: how often this run's windows of the class (such as "WaylandSetupDialog") have had the keyboard.
    qsizetype keyboardFocusesOf(const QString &windowClass) const;
    /// On Wayland: clicks \a button of the window of that class once the window has had the keyboard \a times times
    /// and hears the pointer. A compositor may lose a click into a window that it has only just shown, though the
    /// window has the keyboard and its button takes input.
    void clickOnceHeard(const QString &windowClass, qsizetype times, const QString &button);
    /// The same for a button of a window that never has the keyboard, such as the card.
    void clickOnceHeard(const QString &button);

private:
    QRect restingPlace(const QString &text, bool last);

    ScreenReader m_reader;
    qsizetype m_logStart;
    std::optional<ChildProcess> m_process;
};
