#include "ui/settings/shortcutbox.h"

#include "hotkeys/hotkeycoordinator.h"
#include "input/keysyms.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/theme.h"
#include "ui/kit/tooltips.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize boxSize(210, 26);
constexpr int restoreGlyphSize = 16;

constexpr Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr Qt::Key modifierKeys[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta,   Qt::Key_Alt,
                                    Qt::Key_AltGr, Qt::Key_Super_L, Qt::Key_Super_R};

constexpr auto baseToolTipProperty = "baseToolTip";

/// As the stylesheet knows them, in the order of ShortcutBox::State.
constexpr QLatin1StringView stateNames[] = {""_L1, "invalid"_L1, "duplicate"_L1, "unavailable"_L1};

bool isAllowed(QKeyCombination combination)
{
    const Qt::Key key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    return (key >= Qt::Key_A && key <= Qt::Key_Z && modifiers.testAnyFlags(commandModifiers))
           || (key >= Qt::Key_F1 && key <= Qt::Key_F12 && modifiers != Qt::NoModifier);
}

bool turnsPage(const QKeyEvent *event)
{
    return event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
}

/// A stylesheet does not notice by itself that a property has changed.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

ShortcutBox::ShortcutBox(const QString &combination, const QString &description)
    : QKeySequenceEdit(QKeySequence(combination, QKeySequence::PortableText))
    , m_saved(keySequence())
{
    setObjectName("hotkeyEdit"_L1);
    setFixedSize(boxSize);
    setToolTip(description);
    setProperty(baseToolTipProperty, description);

    auto *field = findChild<QLineEdit *>();
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFixedHeight(boxSize.height());
    // Pasting or dropping text there would change what it shows, but not the combination.
    field->setReadOnly(true);

    m_restore = field->addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_restore, &QAction::triggered, this, [this] { setKeySequence(m_saved); });
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, &ShortcutBox::refreshRestoreAction);
    refreshRestoreAction();
}

QString ShortcutBox::rule()
{
    return tr("Use Ctrl, Alt or Win plus a letter or F1-F12, or Shift plus F1-F12.");
}

QString ShortcutBox::portableText() const
{
    return keySequence().toString(QKeySequence::PortableText);
}

void ShortcutBox::setState(State state, const QString &message)
{
    setProperty("validationState", QString(stateNames[int(state)]));
    setToolTip(state == State::Ok ? property(baseToolTipProperty).toString() : message);
    repolish(this);
    repolish(findChild<QLineEdit *>());
}

void ShortcutBox::markSaved()
{
    m_saved = keySequence();
    refreshRestoreAction();
}

bool ShortcutBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (turnsPage(static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::StyleChange:
        if (m_restore)
            refreshRestoreAction();
        break;
    default:
        break;
    }
    return QKeySequenceEdit::event(event);
}

// The base class is left out of both: it would wait for further combinations, and empty the box meanwhile.
void ShortcutBox::keyPressEvent(QKeyEvent *event)
{
    const QKeyCombination combination(event->modifiers() & (commandModifiers | Qt::ShiftModifier),
                                      Qt::Key(event->key()));
    if (isGroupSwitchKeysym(event->nativeVirtualKey())) {
        refuseLayoutSwitchKey();
    } else if (isAllowed(combination)) {
        setKeySequence(combination);
        Q_EMIT editingFinished();
    } else if (std::ranges::count(modifierKeys, combination.key()) == 0) {
        Theme::showTooltipNow(this, rule());
    }
}

void ShortcutBox::keyReleaseEvent(QKeyEvent * /*event*/) {}

void ShortcutBox::refuseLayoutSwitchKey()
{
    const uint modifiers = GlobalHotkeyManager::layoutSwitchModifiers();
    const QString message =
        modifiers == 0 ? tr("That key switches keyboard layout on this system, so it cannot be part of a shortcut.")
                       : tr("This system switches keyboard layout with %1, so those two keys are never held "
                            "together and cannot both be in a shortcut.")
                             .arg(HotkeyCoordinator::modifierText(modifiers));
    setState(State::Unavailable, message);
    Theme::showTooltipNow(this, message);
}

void ShortcutBox::refreshRestoreAction()
{
    m_restore->setVisible(keySequence() != m_saved);
    if (!m_restore->isVisible())
        return;

    const QString saved = m_saved.toString(QKeySequence::NativeText);
    m_restore->setToolTip(saved.isEmpty() ? tr("Puts this shortcut back to its saved combination.")
                                          : tr("Puts this back to %1, the shortcut in use now.").arg(saved));
    const QColor ground = Theme::color(hasFocus() ? u"hotkey_focus_bg"_s : u"background_elev"_s);
    m_restore->setIcon(
        Theme::contrastGlyph(Theme::glyphPath(u"restore"_s), ground, restoreGlyphSize, devicePixelRatio()));
}
