#include "settingswindow.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QSlider>

#include <functional>

namespace {

constexpr auto allowedSwitch = "Play sounds";
constexpr auto systemSwitch = "Use the system sound for warnings and confirmations";
constexpr auto warningSwitch = "Enable warning sounds";
constexpr auto confirmationSwitch = "Enable confirmation sounds";
constexpr auto popupSwitch = "Show in-app pop-up warnings";
constexpr auto silenceHint = "With both the warning sound and the pop-up turned off, nothing announces";

/// The widgets of the layout row that holds the widget: a slider with its reading and its button, say.
QList<const QWidget *> rowOf(const QWidget *widget)
{
    const std::function<const QLayout *(const QLayout *)> holding = [&](const QLayout *layout) -> const QLayout * {
        for (int index = 0; index < layout->count(); ++index) {
            QLayoutItem *item = layout->itemAt(index);
            if (item->widget() == widget)
                return layout;
            if (const QLayout *inner = item->layout() ? holding(item->layout()) : nullptr)
                return inner;
        }
        return nullptr;
    };
    const QLayout *row = holding(widget->parentWidget()->layout());
    QList<const QWidget *> widgets;
    for (int index = 0; row && index < row->count(); ++index) {
        if (const QWidget *each = row->itemAt(index)->widget())
            widgets.append(each);
    }
    return widgets;
}

/// "on" when the user can change all of them, "off" when none, else "mixed".
QString state(const QList<const QWidget *> &widgets)
{
    const auto enabled = std::ranges::count_if(widgets, &QWidget::isEnabled);
    return enabled == widgets.size() ? "on" : enabled == 0 ? "off" : "mixed";
}

/// Every control of one sound: its choice, and its volume with the reading and the test button beside it.
QList<const QWidget *> controlsOf(const SettingsWindow &window, const QString &combo, const QString &slider)
{
    const QList<const QWidget *> volumeRow = rowOf(window.find(slider));
    const auto isTestButton = [](const QWidget *widget) { return widget->property("text") == "Test sound"; };
    const auto isReading = [](const QWidget *widget) { return widget->property("text").toString().endsWith('%'); };
    if (!std::ranges::any_of(volumeRow, isTestButton) || !std::ranges::any_of(volumeRow, isReading))
        qFatal("The row of %s has no test button or no reading", qPrintable(slider));
    return rowOf(window.find(combo)) + volumeRow;
}

/// Whether it is seen whenever its page is.
bool isShownOnItsPage(QWidget *widget)
{
    return widget->isVisibleTo(pageOf(widget));
}

QLabel *silenceHintOf(const SettingsWindow &window)
{
    for (QLabel *label : window.dialog->findChildren<QLabel *>()) {
        if (label->text().startsWith(silenceHint))
            return label;
    }
    qFatal("The page does not warn of silence");
}

/// What the page lets the user change, group by group, and whether it warns that nothing will be announced.
QString availabilityOf(const SettingsWindow &window)
{
    return QStringList{
        "switches " + state({window.find(warningSwitch), window.find(confirmationSwitch)}),
        "warning " + state(controlsOf(window, "warningSoundName", "warningVolume")),
        "confirmation " + state(controlsOf(window, "confirmationSoundName", "confirmationVolume")),
        "pop-up rows " + state({window.find("toastSeconds"), window.find("toastScreen"), window.find("toastPosition")}),
        isShownOnItsPage(silenceHintOf(window)) ? "hint shown" : "hint hidden",
    }
        .join(", ");
}

} // namespace

class TestSoundsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(qApp, Theme::Palette::Light); }

    void enablesWhatCanBeHeardOrSeen_data()
    {
        QTest::addColumn<QJsonObject>("switches");
        QTest::addColumn<QString>("expected");
        const auto switches = [](bool allowed, bool warning, bool confirmation, bool popups) {
            return QJsonObject{{"sounds_allowed", allowed},
                               {"sound_enabled", warning},
                               {"success_sound_enabled", confirmation},
                               {"popup_enabled", popups}};
        };
        QTest::newRow("all on") << switches(true, true, true, true)
                                << "switches on, warning on, confirmation on, pop-up rows on, hint hidden";
        QTest::newRow("no sounds at all") << switches(false, true, true, true)
                                          << "switches off, warning off, confirmation off, pop-up rows on, hint hidden";
        QTest::newRow("no sounds, no pop-ups")
            << switches(false, true, true, false)
            << "switches off, warning off, confirmation off, pop-up rows off, hint hidden";
        QTest::newRow("no warning sound") << switches(true, false, true, true)
                                          << "switches on, warning off, confirmation on, pop-up rows on, hint hidden";
        QTest::newRow("no warning sound, no pop-ups")
            << switches(true, false, true, false)
            << "switches on, warning off, confirmation on, pop-up rows off, hint shown";
        QTest::newRow("no confirmation sound, no pop-ups")
            << switches(true, true, false, false)
            << "switches on, warning on, confirmation off, pop-up rows off, hint hidden";
    }

    /// The same whether the page opens so or the user switches it so.
    void enablesWhatCanBeHeardOrSeen()
    {
        QFETCH(QJsonObject, switches);
        QJsonObject stored = {{"sound_volume", 0.35}, {"success_sound_volume", 0.2}, {"use_system_sound", true}};
        for (auto key = switches.begin(); key != switches.end(); ++key)
            stored.insert(key.key(), key.value());
        const SettingsWindow opened(stored);
        QTEST(availabilityOf(opened), "expected");

        QJsonObject allOn = stored;
        for (auto key = switches.begin(); key != switches.end(); ++key)
            allOn.insert(key.key(), true);
        const SettingsWindow switched(allOn);
        const QMap<QString, const char *> switchOf = {{"sounds_allowed", allowedSwitch},
                                                      {"sound_enabled", warningSwitch},
                                                      {"success_sound_enabled", confirmationSwitch},
                                                      {"popup_enabled", popupSwitch}};
        // After each switch, as if the page had opened so.
        QJsonObject soFar = allOn;
        for (auto key = switches.begin(); key != switches.end(); ++key) {
            if (key.value().toBool())
                continue;
            switched.find<QAbstractButton>(switchOf[key.key()])->click();
            soFar.insert(key.key(), false);
            QCOMPARE(availabilityOf(switched), availabilityOf(SettingsWindow(soFar)));
        }
        QTEST(availabilityOf(switched), "expected");

        for (const SettingsWindow *window : {&opened, &switched}) {
            // Shown as stored, but never in the way of the built-in sounds.
            QVERIFY(window->find<QAbstractButton>(systemSwitch)->isChecked());
            QVERIFY(!window->find(systemSwitch)->isEnabled());
            QVERIFY(window->find("warningRepeatSeconds")->isEnabled());
            // Whatever can be changed or not, the page writes what it shows.
            const SettingsStore draft = window->dialog->pendingSettings();
            QCOMPARE(draft.soundsAllowed(), switches["sounds_allowed"].toBool());
            QCOMPARE(draft.soundVolume(), 0.35);
        }
    }
};

DESKTOP_TEST_MAIN(TestSoundsPage, QApplication)
#include "tst_soundspage.moc"
