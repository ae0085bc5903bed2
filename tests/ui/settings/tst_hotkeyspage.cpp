#include "input/x11/x11desktop.h"
#include "settingswindow.h"
#include "testing/keyboard.h"
#include "testing/testdesktop.h"
#include "ui/kit/theme.h"
#include "ui/kit/tooltips.h"

#include <QAction>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

namespace {

constexpr auto rule = "Use Ctrl, Alt or Win plus a letter or F1-F12, or Shift plus F1-F12.";

QLabel *tooltip()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "tolvaneCustomTooltip")
            return qobject_cast<QLabel *>(window);
    }
    qFatal("There is no tooltip");
}

void hideTooltip()
{
    tooltip()->hide();
}

QString stateOf(const QWidget *box)
{
    return box->property("validationState").toString();
}

QAction *restoreActionOf(const QKeySequenceEdit *box)
{
    return box->findChild<QLineEdit *>()->actions().value(0);
}

QString shown(const QKeySequenceEdit *box)
{
    return box->keySequence().toString(QKeySequence::PortableText);
}

} // namespace

class TestHotkeysPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Theme::apply(qApp, Theme::Palette::Dark);
        Theme::installCustomTooltips();
    }

    void cleanup() { hideTooltip(); }

    void recordsAndRefusesRealKeys()
    {
        SettingsWindow window;
        QKeySequenceEdit *learn = openOn(window, "Learn shortcut");
        const QSignalSpy capture(window.dialog, &SettingsDialog::hotkeyCaptureModeChanged);
        learn->setFocus();
        COMPARE_EVENTUALLY(capture.count(), 1);

        keys().tap("Ctrl+Shift+q");
        COMPARE_EVENTUALLY(shown(learn), "Ctrl+Shift+Q");

        for (const char *refused : {"Shift+q", "q", "5", "Escape", "BackSpace", "Delete", "Return", "Ctrl+Tab"}) {
            hideTooltip();
            keys().tap(refused);
            QVERIFY2(eventually([] { return tooltip()->isVisible() && tooltip()->text() == rule; }), refused);
            QCOMPARE(shown(learn), "Ctrl+Shift+Q");
        }
        QVERIFY(window.dialog->isVisible());

        // Modifiers held alone show and record nothing; what comes with them does.
        hideTooltip();
        keys().press("Ctrl");
        keys().release("Ctrl");
        keys().tap("Shift+F5");
        COMPARE_EVENTUALLY(shown(learn), "Shift+F5");
        QVERIFY(!tooltip()->isVisible());
        keys().tap("Alt+F5");
        COMPARE_EVENTUALLY(shown(learn), "Alt+F5");

        // Ctrl+Z is a combination here, not the window's undo.
        keys().tap("Ctrl+z");
        COMPARE_EVENTUALLY(shown(learn), "Ctrl+Z");
        QCOMPARE(capture.count(), 1);
        QCOMPARE(capture.first().first(), true);
    }

    void leavesByTabAndTurnsPages()
    {
        SettingsWindow window;
        QKeySequenceEdit *pause = openOn(window, "Pause detection shortcut");
        auto *convert = window.find<QKeySequenceEdit>("Convert shortcut");
        const QSignalSpy capture(window.dialog, &SettingsDialog::hotkeyCaptureModeChanged);
        convert->setFocus();
        COMPARE_EVENTUALLY(capture.count(), 1);

        keys().tap("Tab");
        VERIFY_EVENTUALLY(QApplication::focusWidget() == window.find("Convert and replace"));
        keys().tap("Shift+Tab");
        COMPARE_EVENTUALLY(QApplication::focusWidget(), convert);
        QCOMPARE(shown(convert), "Ctrl+Alt+Shift+C");
        QCOMPARE(capture.count(), 3);

        // From the last box into the slider below.
        pause->setFocus();
        keys().tap("Tab");
        COMPARE_EVENTUALLY(QApplication::focusWidget(), window.find("clipboardSeconds"));
        QCOMPARE(capture.count(), 4);
        QCOMPARE(capture.last().first(), false);

        pause->setFocus();
        COMPARE_EVENTUALLY(capture.count(), 5);
        keys().tap("Next");
        COMPARE_EVENTUALLY(window.find<QListWidget>("settingsNavigation")->currentRow(),
                           int(SettingsDialog::ApplicationsRow));
        QCOMPARE(shown(pause), "Ctrl+Alt+Shift+P");

        // Closing the window while a box has the focus ends the capture, once.
        window.dialog->selectPage(SettingsDialog::HotkeysRow);
        pause->setFocus();
        COMPARE_EVENTUALLY(capture.count(), 7);
        window.dialog->reject();
        QCOMPARE(capture.count(), 8);
        QCOMPARE(capture.last().first(), false);
    }

    void marksConflicts()
    {
        SettingsWindow window({{"hotkey_learn", ""}});
        QKeySequenceEdit *learn = openOn(window, "Learn shortcut");
        auto *convert = window.find<QKeySequenceEdit>("Convert shortcut");
        QCOMPARE(stateOf(learn), "invalid");
        QCOMPARE(learn->toolTip(), rule);

        learn->setFocus();
        keys().tap("Ctrl+Alt+Shift+c");
        COMPARE_EVENTUALLY(stateOf(learn), "duplicate");
        QCOMPARE(stateOf(convert), "duplicate");
        QCOMPARE(learn->toolTip(), "Ctrl+Alt+Shift+C is already used by “Convert”.");
        QCOMPARE(convert->toolTip(), "Ctrl+Alt+Shift+C is already used by “Learn”.");

        // Held by another client, unless that is the program itself.
        constexpr uint ctrlAltShift = 0b1101;
        QVERIFY(desktop().grabKey(XClient::Protocol::Core, keyCodeOf("j"), ctrlAltShift));
        learn->setKeySequence(QKeySequence("Ctrl+Alt+Shift+J"));
        QCOMPARE(stateOf(learn), "unavailable");
        QCOMPARE(learn->toolTip(), "Ctrl+Alt+Shift+J is already used by another application.");
        QCOMPARE(stateOf(convert), "");
        QCOMPARE(convert->toolTip(), convert->property("baseToolTip").toString());
        window.host.claimed = {"Ctrl+Alt+Shift+J"};
        Q_EMIT learn->editingFinished();
        QCOMPARE(stateOf(learn), "");

        // The first change of a box that was empty is undone by emptying it again.
        window.find<QListWidget>("settingsNavigation")->setFocus();
        keys().tap("Ctrl+z");
        COMPARE_EVENTUALLY(shown(learn), "Ctrl+Alt+Shift+C");
        keys().tap("Ctrl+z");
        COMPARE_EVENTUALLY(shown(learn), "");
        QCOMPARE(stateOf(learn), "invalid");
        QVERIFY(statusWith("Cleared the Learn shortcut.", window));
    }

    void refusesTheLayoutSwitchKeys()
    {
        desktop().setLayouts({"us", "ru"}, "grp:alt_shift_toggle");
        // As the key listener does when the keymap changes.
        X11Desktop::invalidateRulesNames();
        SettingsWindow window;
        QKeySequenceEdit *learn = openOn(window, "Learn shortcut");
        learn->setFocus();
        keys().tap("Alt+Shift");
        const QString text = "This system switches keyboard layout with Alt+Shift, so those two keys are never held "
                             "together and cannot both be in a shortcut.";
        VERIFY_EVENTUALLY(tooltip()->isVisible() && tooltip()->text() == text);
        QCOMPARE(stateOf(learn), "unavailable");
        QCOMPARE(shown(learn), "Ctrl+Alt+Shift+L");
        desktop().setLayouts({"us"});
        X11Desktop::invalidateRulesNames();
    }

    void restoresAndUndoes()
    {
        SettingsWindow window;
        QKeySequenceEdit *learn = openOn(window, "Learn shortcut");
        QAction *restore = restoreActionOf(learn);
        QVERIFY(!restore->isVisible());

        learn->setFocus();
        keys().tap("Ctrl+Alt+q");
        COMPARE_EVENTUALLY(shown(learn), "Ctrl+Alt+Q");
        QVERIFY(restore->isVisible());
        QCOMPARE(restore->toolTip(), "Puts this back to Ctrl+Alt+Shift+L, the shortcut in use now.");

        restore->trigger();
        QCOMPARE(shown(learn), "Ctrl+Alt+Shift+L");
        QVERIFY(!restore->isVisible());

        window.find<QListWidget>("settingsNavigation")->setFocus();
        keys().tap("Ctrl+z");
        COMPARE_EVENTUALLY(shown(learn), "Ctrl+Alt+Q");
        QVERIFY(statusWith("Restored the Learn shortcut to Ctrl+Alt+Q.", window));

        // What Save stores is what each box goes back to.
        auto *save = window.find<QPushButton>("settingsSaveButton");
        VERIFY_EVENTUALLY(save->isEnabled());
        save->click();
        QCOMPARE(window.store.hotkeyLearn(), "Ctrl+Alt+Q");
        QVERIFY(!restore->isVisible());
    }

    void clipboardRowFollowsConvert()
    {
        SettingsWindow window;
        auto *slider = openOn<QSlider>(window, "clipboardSeconds");
        const QWidget *reading = slider->parentWidget()->findChildren<QLabel *>().last();
        QCOMPARE(static_cast<const QLabel *>(reading)->text(), "10s");

        slider->setFocus();
        keys().tap("Right");
        COMPARE_EVENTUALLY(slider->value(), 11);
        QCOMPARE(static_cast<const QLabel *>(reading)->text(), "11s");

        window.find<QAbstractButton>("Convert")->click();
        QVERIFY(!slider->isEnabled() && !reading->isEnabled());
        QCOMPARE(window.dialog->pendingSettings().clipboardRestoreSeconds(), 11);
        QCOMPARE(window.dialog->pendingSettings().hotkeyConvertEnabled(), false);
    }

private:
    static PhysicalKeyboard &keys() { return desktop().keyboard(); }

    template<typename Widget = QKeySequenceEdit>
    static Widget *openOn(SettingsWindow &window, const QString &name)
    {
        window.dialog->selectPage(SettingsDialog::HotkeysRow);
        window.dialog->show();
        window.dialog->activateWindow();
        waitUntil("the window is in front", [&] {
            return window.dialog->isActiveWindow() && desktop().focusedWindow() == window.dialog->winId();
        });
        return window.find<Widget>(name);
    }

    static QLabel *statusWith(const QString &text, const SettingsWindow &window)
    {
        for (QLabel *label : window.dialog->findChildren<QLabel *>()) {
            if (label->text() == text || label->toolTip() == text)
                return label;
        }
        return nullptr;
    }
};

DESKTOP_TEST_MAIN(TestHotkeysPage, QApplication)
#include "tst_hotkeyspage.moc"
