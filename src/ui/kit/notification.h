#pragma once

#include "ui/kit/countdown.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class QBoxLayout;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;

/// The card: a small window in a corner of the screen that never takes the keyboard, counts down and fades away.
///
/// New content replaces what it shows. Texts are shown as they stand, and forgotten once it is hidden.
class Notification : public QWidget
{
    Q_OBJECT

public:
    enum class Type { Success, Warning, Error, Info };
    enum class Corner { Bottom, Top };

    /// Under Wayland, how long a pointer that has stopped on the card holds it, from its last move there; then the
    /// countdown goes on, until the pointer moves on the card again. X is not told when the pointer goes on to another
    /// program's window. A card holds some fifty words at most, which a slow reader, at 200 words a minute, takes this
    /// long to read.
    static constexpr std::chrono::seconds stillPointerHold{15};

    explicit Notification(QWidget *parent = nullptr);

    /// These four are for the content shown next.
    void setPosition(Corner corner) { m_corner = corner; }
    void setScreen(QScreen *screen);
    void setCloseOnClick(bool close) { m_closeOnClick = close; }
    /// The hotkeys that do what a click and the button do, to be told to those who cannot see the card.
    void setActionHotkey(const QString &primaryHotkey, const QString &actionHotkey);

    /// With a duration of 0 or less the card stays. Without an action text it has no button.
    void showMessage(const QString &title, const QString &message, Type type, int durationMs,
                     const QString &actionText = {}, const QString &hint = {});
    void showComparison(const QString &title, const QString &beforeCaption, const QString &beforeText,
                        const QString &afterCaption, const QString &afterText, Type type, int durationMs,
                        const QString &actionText = {}, const QString &hint = {});

    /// For the content on show.
    void setActionEnabled(bool enabled);
    /// Lets the countdown go on although the pointer rests on the card.
    void resumeIfHeld();
    bool hasContent() const;

public Q_SLOTS:
    void fadeOut();

Q_SIGNALS:
    /// On the card itself, not on one of its buttons.
    void clicked();
    void actionClicked();
    void dismissed();
    /// The pointer has begun or ceased to hold the countdown.
    void hoverChanged(bool hovered);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    /// Hears the pointer move over the card's window, whichever part of the card is under it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Panel
    {
        QLabel *caption = nullptr;
        QLabel *text = nullptr;
    };

    /// In full, whatever the labels had room for.
    struct Texts
    {
        QString title;
        QString message;
        QString hint;
        QString action;
    };

    QWidget *makeIconRail();
    QWidget *makeContent();
    QBoxLayout *makeTitleRow();
    QWidget *makeComparison();
    static QWidget *makePanel(const QString &panelName, const QString &textName, Panel *panel);
    QBoxLayout *makeActionRow();
    void setUpWindow();

    void prepare(const QString &title, Type type, int durationMs, const QString &actionText, const QString &hint);
    void clearContents();
    void setType(Type type);
    void setComparisonTexts(const QString &before, const QString &after);
    void present();
    void fade(double from, double to);
    void setHeldByHover(bool held);
    /// Under Wayland: the pointer has shown itself on the card, and what holds goes on holding.
    void notePointerOnTheCard();
    QRect stripRect() const;

    void updateAccessibility();
    void announce();

    QLabel *m_icon = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_comparison = nullptr;
    Panel m_before;
    Panel m_after;
    QLabel *m_hint = nullptr;
    QPushButton *m_actionButton = nullptr;

    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
    Countdown m_countdown;

    const bool m_waylandSession;
    Corner m_corner = Corner::Bottom;
    QPointer<QScreen> m_screen;
    bool m_closeOnClick = true;
    QString m_primaryHotkey;
    QString m_actionHotkey;

    Texts m_texts;
    QString m_railToken;
    quint64 m_timesPresented = 0;
    bool m_heldByHover = false;
    /// Under Wayland: the pointer has come onto the card, and holds the countdown once it moves there.
    bool m_motionHolds = false;
    /// Under Wayland: where X had the pointer as the card was shown, until the pointer leaves it.
    std::optional<QPoint> m_pointerWhenShown;
    QTimer m_stillPointer;
    bool m_painted = false; ///< Since it was last hidden.
    bool m_remapping = false;
};
