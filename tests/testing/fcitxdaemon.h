#pragma once

#include "testing/childprocess.h"

#include <QStringList>

#include <optional>

/// A real Fcitx5 daemon of the test's own, on the test's display and session bus (a TestDesktop provides both).
///
/// It reads its profile and addon descriptions from the current XDG folders, and loads addon libraries from the given
/// folders before its own. Clients reach it with QT_IM_MODULE=fcitx or GTK_IM_MODULE=fcitx.
class FcitxDaemon
{
public:
    struct Options
    {
        /// Folders with addon libraries, searched before the system's.
        QStringList addonDirectories;
        /// Addon description files, copied to $XDG_DATA_HOME/fcitx5/addon/.
        QStringList addonDescriptions;
        /// The input methods of the one group, the first active when a field gains the focus.
        QStringList inputMethods{"keyboard-us", "keyboard-ru"};
    };

    /// The addon that the build folder holds, in its description file and library folder, and one that lets a test
    /// read what Fcitx5 holds.
    static Options withBuiltAddon();

    /// Returns once the daemon is on the session bus.
    explicit FcitxDaemon(const Options &options = withBuiltAddon());

    qint64 id() const { return m_process->id(); }
    void sendSignal(int signalNumber) { m_process->sendSignal(signalNumber); }
    /// Its log so far.
    QString log() const { return m_process->errorOutputSoFar(); }
    /// How often a line holding the text is in the log so far.
    int logCount(const QString &text) const { return int(log().count(text)); }

    /// Ends the daemon and starts it again, with the same options.
    void restart();

    /// Whether Fcitx5 says that a field of the named program has the focus.
    ///
    /// Fcitx5 ends the focus of a toolkit's new field when the toolkit's note about the field comes in through the X
    /// server, since it then moves the field into its display's focus group, though it is in that group already. The
    /// note can come after the toolkit's focus-in, which goes through D-Bus: then the field keeps the focus in the
    /// toolkit but has lost it in Fcitx5. Fcitx5 gives a field the focus again with its next key, before it handles
    /// the key, so no key goes past it.
    static bool focusesFieldOf(const QString &program);

    /// The primary selection as Fcitx5's clipboard addon holds it for the field that had the focus last, or an empty
    /// text. The addon reads a new one from the display in its own time, after the compositor has told every client of
    /// it. Needs the addons of withBuiltAddon().
    static QString primarySelection();

    /// In a Wayland session, whether the compositor has given Fcitx5 the keyboard of the field that it activated
    /// last. Fcitx5 reports the field's focus as soon as it asks for the keyboard; keys that come before the
    /// compositor has granted that go to the field alone.
    bool holdsTheKeyboard() const;

private:
    void start();

    Options m_options;
    std::optional<ChildProcess> m_process;
};
