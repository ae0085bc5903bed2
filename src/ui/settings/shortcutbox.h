#pragma once

#include <QCoreApplication>
#include <QKeySequenceEdit>

/// Records one key combination that can be a global hotkey, and says at once why it refuses any other.
///
/// No key empties it. Tab leaves it, and Page Up and Page Down stay the window's. While it differs from the saved
/// combination it shows an action that puts that back.
class ShortcutBox : public QKeySequenceEdit
{
    Q_DECLARE_TR_FUNCTIONS(HotkeysPage)

public:
    enum class State { Ok, Invalid, Duplicate, Unavailable };

    /// Takes portable text. The description is the tooltip while nothing is wrong, and stays the property
    /// "baseToolTip".
    ShortcutBox(const QString &combination, const QString &description);

    /// Which combinations there can be, for the user.
    static QString rule();

    QString portableText() const;
    /// Any state but Ok gives the box a red border, and the message as its tooltip.
    void setState(State state, const QString &message = {});
    /// Takes what the box holds as the saved combination.
    void markSaved();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void refuseLayoutSwitchKey();
    void refreshRestoreAction();

    QKeySequence m_saved;
    QAction *m_restore = nullptr;
};
