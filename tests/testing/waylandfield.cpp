#include "testing/waylandfield.h"

#include "testing/environment.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"

#include <QLibraryInfo>
#include <QVersionNumber>

WaylandField::WaylandField(Toolkit toolkit)
{
    ScopedEnvironment environment;
    if (toolkit == Toolkit::Gtk) {
        environment.set("GDK_BACKEND", "wayland");
        m_process.emplace(GTK_FIELD_PATH);
        return;
    }
    environment.set("QT_QPA_PLATFORM", "wayland");
    // Qt 6.8 reaches Fcitx5 through the compositor, as GTK does. Under KWin 5.27 the text input of Qt 6.4 gives Fcitx5
    // the focus but not the keys, which go straight to the field: there Qt reaches Fcitx5 through Fcitx5's own module
    // for Qt, as Debian's im-config sets it up, and as a GNOME login of the same release has it already.
    if (QLibraryInfo::version() < QVersionNumber(6, 8))
        environment.set("QT_IM_MODULE", "fcitx");
    m_process.emplace(QT_FIELD_PATH);
}

bool WaylandField::holds(const QString &text)
{
    const QDeadlineTimer deadline(waitingTime);
    for (QString line = m_process->readLine(deadline); !line.isEmpty(); line = m_process->readLine(deadline)) {
        if (line == text)
            return true;
    }
    return false;
}

QString WaylandField::typeUntilItHasTheKeyboard()
{
    waitUntil("the field has the keyboard", [&] {
        desktop().keyboard().type("x");
        return m_process->canReadLine();
    });
    desktop().keyboard().type(".");
    for (QString line = m_process->readLine(); !line.isEmpty(); line = m_process->readLine()) {
        if (line.endsWith('.'))
            return line;
    }
    qFatal("The field lost the full stop");
}

bool WaylandField::typeOn(QString &typed, const std::function<bool()> &until)
{
    constexpr int wordsAfter = 10;
    auto typeAWord = [&, word = 0]() mutable {
        const QString text = QString::number(word++) + ' ';
        desktop().keyboard().type(text);
        typed += text;
        return holds(typed);
    };
    bool held = true;
    if (!eventually([&] { return !(held = typeAWord()) || until(); }))
        return false;
    for (int after = 0; held && after < wordsAfter; ++after)
        held = typeAWord();
    return held;
}

QString WaylandField::finish()
{
    desktop().keyboard().tap("Return");
    // The field prints its text once more as it closes; the line before that may be of an earlier change.
    return m_process->output().section('\n', -2, -2);
}
