// What the user is told at the first start, and about hotkeys that could not be registered.

#include "hotkeys/hotkeycoordinator.h"

using namespace Qt::StringLiterals;

namespace {

using Notice = HotkeyCoordinator::Notice;
using NoticeInput = HotkeyCoordinator::NoticeInput;
using NoticeKind = HotkeyCoordinator::NoticeKind;

/// For problems of several kinds, or where there is no room for the reason.
QString generalSentence(const NoticeInput &input, const QString &labels)
{
    const bool settingsAtFault = !input.duplicates.isEmpty() || !input.invalid.isEmpty();
    return settingsAtFault ? QObject::tr("%1 cannot be used as set.").arg(labels)
                           : QObject::tr("%1 cannot be used on this system.").arg(labels);
}

QString problemSentence(const NoticeInput &input, const QStringList &all)
{
    const QString labels = HotkeyCoordinator::joinLabels(all);
    const auto holdsAll = [&](const QStringList &list) { return list.size() == all.size(); };

    if (holdsAll(input.duplicates)) {
        if (all.size() == 1 && input.duplicateOf.size() == 1)
            return QObject::tr("%1: %2 is already set to the same keys.").arg(labels, input.duplicateOf.first());
        return QObject::tr("%1: each is set to the same keys as another Tolvane shortcut.").arg(labels);
    }
    if (holdsAll(input.invalid))
        return QObject::tr("%1: set to keys that are not a valid shortcut.").arg(labels);
    if (holdsAll(input.unavailable))
        return QObject::tr("%1: another application is already using it.").arg(labels);
    if (!holdsAll(input.reserved))
        return generalSentence(input, labels);
    if (input.layoutSwitchKeys.isEmpty())
        return QObject::tr("%1: the system claims this before any application sees it.").arg(labels);
    return QObject::tr("%1: this system switches keyboard layout with %2, so a shortcut holding both of those keys "
                       "never reaches an application.")
        .arg(labels, input.layoutSwitchKeys);
}

Notice welcomeNotice(const NoticeInput &input, const QStringList &all)
{
    const QString title = QObject::tr("Welcome to zemto Tolvane");
    const QString purpose = QObject::tr("It watches for wrong-layout typing and warns you.");
    if (all.isEmpty()) {
        return {NoticeKind::Welcome, title,
                QObject::tr("%1 The settings are open; the tray icon brings them back.").arg(purpose)};
    }
    const QString remedy = all.size() == 1
                               ? QObject::tr("Click here to change it; the tray icon brings the settings back.")
                               : QObject::tr("Click here to change them; the tray icon brings the settings back.");
    return {NoticeKind::WelcomeWithProblems, title,
            QObject::tr("%1 %2 %3").arg(purpose, generalSentence(input, HotkeyCoordinator::joinLabels(all)), remedy)};
}

Notice problemNotice(const NoticeInput &input, const QStringList &all)
{
    const bool one = all.size() == 1;
    QString title = one ? QObject::tr("Shortcut cannot work") : QObject::tr("Shortcuts cannot work");
    if (input.unavailable.size() == all.size())
        title = one ? QObject::tr("Shortcut unavailable") : QObject::tr("Shortcuts unavailable");
    const QString remedy = one ? QObject::tr("Click here to change it.") : QObject::tr("Click here to change them.");
    return {NoticeKind::ShortcutProblem, title, QObject::tr("%1 %2").arg(problemSentence(input, all), remedy)};
}

} // namespace

HotkeyCoordinator::Notice HotkeyCoordinator::composeNotice(const NoticeInput &input)
{
    const QStringList all = input.reserved + input.unavailable + input.duplicates + input.invalid;
    if (input.welcome)
        return welcomeNotice(input, all);
    return all.isEmpty() ? Notice() : problemNotice(input, all);
}

QString HotkeyCoordinator::joinLabels(const QStringList &labels)
{
    constexpr int named = 2;
    if (labels.size() < named)
        return labels.value(0);
    if (labels.size() == named)
        return QObject::tr("%1 and %2").arg(labels[0], labels[1]);
    return QObject::tr("%1 and %n more", nullptr, int(labels.size()) - named).arg(labels.first(named).join(", "_L1));
}
