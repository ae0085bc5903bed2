#pragma once

#include <QObject>

/// The source of the user's key presses in every application, whatever the kind of session.
///
/// A receiver of the key signals may stop it, but must not run an event loop: later keys would overtake.
class KeyListener : public QObject
{
    Q_OBJECT

public:
    /// Makes the listener for this session and installs the DesktopPlatform that goes with it. Null if none can work.
    /// This and supportedPlatforms() know every back-end, and so are defined in the application's own library.
    static KeyListener *create(QObject *parent = nullptr);
    /// The names of the back-ends that can work in this session.
    static QStringList supportedPlatforms();
    /// The name of the back-end that this session needs.
    static QString sessionPlatform();

    QString platformName() const { return m_platformName; }
    bool isSupported() const { return m_supported; }

    /// Opens and verifies the back-end, unless that has been done.
    virtual bool prepare() = 0;
    /// True if keys are being reported afterwards.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    /// A hint that keyboard activity was seen elsewhere.
    virtual void refresh() {}
    /// How many keystrokes have been dropped because a program sent them.
    virtual qint64 injectedTotal() const { return 0; }

Q_SIGNALS:
    /// Neither an auto-repeat nor injected.
    void physicalKeyPressed();
    /// The text may be empty; the key code and the layout's handle are 0 when unknown.
    void keyPressed(int keyCode, const QString &keyText, quintptr layoutHandle);
    /// A key that typed nothing moved the caret or changed the text: a cursor key, or a shortcut such as Ctrl+V.
    /// After the keyPressed() of that key.
    void caretMoved();
    /// A button of the pointer, not its wheel: a click may have moved the caret.
    void pointerPressed();
    /// The message is for the user.
    void error(const QString &errorMessage);
    void hookHealthChanged(bool alive, qlonglong lastEventAgeMs, int reinstallCount);
    void injectedInputIgnored(int sinceLastReport, qlonglong total);
    void activeWindowChanged();
    void activeLayoutChanged();
    void activeWorkspaceChanged();

protected:
    explicit KeyListener(QObject *parent = nullptr);

    void reportKeyPressed(int keyCode, const QString &keyText, quintptr layoutHandle);
    void reportPhysicalKeyPressed();
    void reportError(const QString &message);

    QString m_platformName;
    bool m_supported = false;
    bool m_ready = false; ///< prepare() has succeeded.
};
