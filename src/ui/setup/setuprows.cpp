// What the set-up window says, row by row, for what detection saw.

#include "ui/setup/waylandsetupdialog.h"

#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/packageinstall.h"
#include "fcitx5/setup/setupsteps.h"
#include "ui/kit/boxlayout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using Fcitx5Integration::Desktop;
using Fcitx5Integration::Status;
using Fcitx5Integration::Step;

namespace {

constexpr int smallestButtonWidth = 120;
const auto bulletBreak = u"\n\u2022 "_s;

QPushButton *makeButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setMinimumWidth(smallestButtonWidth);
    return button;
}

QString bulleted(const QString &introduction, const QStringList &lines)
{
    return lines.isEmpty() ? introduction : introduction + bulletBreak + lines.join(bulletBreak);
}

/// The group, then the keyboard layouts of the other groups that it lacks.
QStringList mergedGroup(const QStringList &group, const QStringList &all)
{
    QStringList merged = group;
    for (const QString &name : all) {
        if (name.startsWith(Fcitx5Integration::keyboardPrefix) && !merged.contains(name))
            merged.append(name);
    }
    return merged;
}

/// The desktop's layouts, then the group's input methods other than keyboards, in the group's order: a group that the
/// layouts replace keeps its other input methods, which Fcitx5 would otherwise drop from its profile for good.
QStringList layoutsKeepingOtherInputMethods(const QStringList &layouts, const QStringList &group)
{
    QStringList inputMethods = layouts;
    for (const QString &name : group) {
        if (!name.startsWith(Fcitx5Integration::keyboardPrefix) && !inputMethods.contains(name))
            inputMethods.append(name);
    }
    return inputMethods;
}

/// The desktop's first layout, which is all it keeps once its layouts have moved to Fcitx5.
QString firstLayoutOf(const QString &sources)
{
    const QStringList layouts = Fcitx5Integration::inputMethodsFromSources(sources);
    return layouts.isEmpty() ? WaylandSetupDialog::tr("your first layout")
                             : Fcitx5Integration::layoutNamesOf(layouts.mid(0, 1));
}

/// What GNOME lacks before Fcitx5 works there, as the user would see it.
QStringList gnomeMissingParts(const Status &status, const QString &sources)
{
    QStringList missing;
    if (status.imConfigPresent && !status.imConfigSelectsFcitx5)
        missing.append(WaylandSetupDialog::tr("im-config names Fcitx5 as the input method"));
    if (status.ibusUnitPresent && !status.ibusUnitMasked)
        missing.append(WaylandSetupDialog::tr("GNOME's own IBus no longer starts"));
    if (!status.fcitx5Autostart)
        missing.append(WaylandSetupDialog::tr("Fcitx5 starts when you log in"));
    // The only change that does not wait for the login: GNOME's indicator and Fcitx5's would both switch layouts.
    if (!status.layoutsHandedOver) {
        missing.append(WaylandSetupDialog::tr("your keyboard layouts move to Fcitx5, so only its indicator is left in "
                                              "the top bar. This one happens as soon as you press Set up: until you "
                                              "log in again, you type in %1 alone")
                           .arg(firstLayoutOf(sources)));
    }
    return missing;
}

/// The IBus engines among GNOME's sources, which stop with IBus, and what takes the place of each under Fcitx5.
QStringList ibusEngineLines(const Fcitx5Integration::Environment &env, const QString &sources)
{
    QStringList lines;
    for (const QString &engine : Fcitx5Integration::ibusEnginesFromSources(sources)) {
        const Fcitx5Integration::Fcitx5Counterpart counterpart = Fcitx5Integration::fcitx5CounterpartOf(engine);
        if (counterpart.inputMethod.isEmpty()) {
            lines.append(
                WaylandSetupDialog::tr("%1: Tolvane knows of nothing in Fcitx5 that takes its place").arg(engine));
        } else if (Fcitx5Integration::fcitx5HasInputMethod(env, counterpart.inputMethod)) {
            lines.append(WaylandSetupDialog::tr("%1: Fcitx5's own %2 is installed, and Tolvane offers it to Fcitx5 "
                                                "with your layouts")
                             .arg(engine, counterpart.inputMethod));
        } else {
            lines.append(WaylandSetupDialog::tr("%1: install the package %2 for Fcitx5's own, then give it to Fcitx5 "
                                                "with your layouts")
                             .arg(engine, counterpart.package));
        }
    }
    return lines;
}

QStringList x11MissingParts(const Status &status)
{
    QStringList missing;
    if (!status.imConfigSelectsFcitx5)
        missing.append(WaylandSetupDialog::tr("im-config names Fcitx5 as the input method"));
    if (!status.layoutsHandedOver) {
        missing.append(WaylandSetupDialog::tr(
            "Cinnamon's keyboard layouts move to Fcitx5, so only Fcitx5's indicator is left in the panel"));
    }
    return missing;
}

} // namespace

QPushButton *WaylandSetupDialog::makeRowButton(const QString &text, const std::function<void()> &step)
{
    QPushButton *button = makeButton(text, m_rows);
    if (step)
        connect(button, &QPushButton::clicked, this, [this, step] { takeStep(step); });
    return button;
}

void WaylandSetupDialog::rebuildRows(const Status &status)
{
    clearRows();
    const Step step = status.step();
    const bool x11 = m_environment.x11Session;
    const bool ready = step == Step::Ready && !Fcitx5Integration::hasAtMostOneKeyboardLayout(m_allSnapshot);

    if (x11)
        m_heading->setText(ready ? tr("Tolvane switches layouts through Fcitx5") : tr("Set up Fcitx5 for Tolvane"));
    else
        m_heading->setText(ready ? tr("Tolvane is ready on Wayland") : tr("Set up Tolvane for Wayland"));
    m_removeButton->setVisible(m_hasTraces);

    if (step == Step::NotApplicable) {
        m_intro->setText(
            x11 ? tr("Through Fcitx5, the input method framework, Tolvane can read and switch the keyboard layout "
                     "where your desktop takes a switch back. Setting that up from here needs im-config, which this "
                     "system does not have. Warnings and conversion work without it.")
                : tr("On Wayland, Tolvane hears the keyboard through Fcitx5, with a small Tolvane addon loaded into "
                     "it. Setting that up from here is available on KDE Plasma and GNOME; it is not available on "
                     "this desktop yet."));
        return;
    }
    m_intro->setText(
        x11 ? tr("With Fcitx5, the input method framework, and a small Tolvane addon loaded into it, Tolvane reads "
                 "the layout you type in from Fcitx5 and switches it there. That holds even on desktops that take a "
                 "switch back, such as Cinnamon. Warnings and conversion work without it. Nothing here needs an "
                 "administrator password except installing Fcitx5 itself.")
            : tr("On Wayland, Tolvane hears the keyboard through Fcitx5, the input method framework, with a small "
                 "Tolvane addon loaded into it. Nothing here needs an administrator password except installing "
                 "Fcitx5 itself."));

    addInstallRow(status);
    addChooseRow(status);
    addAddonRow(status);
    addLogInRow(status);
    addConnectRow(status);
    addLayoutsRow(status);
    addSwitchKeysRow(status);
}

void WaylandSetupDialog::addInstallRow(const Status &status)
{
    const QString title = tr("Install Fcitx5");
    if (status.fcitx5Installed) {
        addStepRow(true, title, tr("From your distribution's own packages."), nullptr);
        return;
    }
    const Fcitx5Integration::PackageCommand package = Fcitx5Integration::packageInstall(m_environment);
    if (package.manualCommand.isEmpty()) {
        addStepRow(false, title, tr("Install the fcitx5 package from your distribution, then press Check again."),
                   nullptr);
    } else if (m_installing) {
        QPushButton *button = makeRowButton(tr("Installing…"));
        button->setEnabled(false);
        addStepRow(false, title,
                   tr("Installing. Your system is downloading Fcitx5 from your distribution and installing it. This "
                      "can take a minute."),
                   button);
    } else if (package.available && !m_installFailed) {
        QPushButton *button = makeRowButton(tr("Install"), [this] { installFcitx5(); });
        addStepRow(false, title,
                   tr("Tolvane can install it for you. Your system asks for your password, then downloads Fcitx5 "
                      "from your distribution's repositories, only to install it and only after you press Install."),
                   button);
    } else if (m_installFailed) {
        addStepRow(false, title,
                   tr("It was not installed. Install it from a terminal, then press Check again, or try again here:"),
                   makeCommandBox(package.manualCommand, package.available));
    } else {
        addStepRow(false, title, tr("Install it from a terminal, then press Check again:"),
                   makeCommandBox(package.manualCommand, false));
    }
}

QWidget *WaylandSetupDialog::makeCommandBox(const QString &command, bool offerRetry)
{
    auto *box = new QWidget(m_rows);
    auto *layout = makeLayout<QHBoxLayout>(box, {}, -1);
    auto *field = new QLineEdit(command, box);
    field->setReadOnly(true);
    layout->addWidget(field, 1);
    QPushButton *copy = makeButton(tr("Copy"), box);
    connect(copy, &QPushButton::clicked, this,
            [command] { QGuiApplication::clipboard()->setText(command, QClipboard::Clipboard); });
    layout->addWidget(copy);
    if (offerRetry) {
        QPushButton *retry = makeButton(tr("Try again"), box);
        connect(retry, &QPushButton::clicked, this, [this] { takeStep([this] { installFcitx5(); }); });
        layout->addWidget(retry);
    }
    return box;
}

void WaylandSetupDialog::addChooseRow(const Status &status)
{
    const QString title = tr("Make Fcitx5 the input method");
    const auto setUpButton = [this, &status] {
        QPushButton *button = makeRowButton(tr("Set up"), [this] { selectFcitx5(); });
        button->setEnabled(status.fcitx5Installed);
        return button;
    };
    const QString note = m_chooseNote;

    if (status.desktop == Desktop::Gnome) {
        if (status.fcitx5Chosen) {
            addStepRow(true, title,
                       !note.isEmpty() ? note
                                       : tr("Fcitx5 is in IBus's place: im-config names it, GNOME's own IBus does "
                                            "not start, and Fcitx5 starts when you log in."),
                       nullptr);
            return;
        }
        QString text = bulleted(tr("GNOME talks to input methods only through IBus, so Fcitx5 takes IBus's place. "
                                   "Tolvane changes this, in your account only:"),
                                gnomeMissingParts(status, m_gnomeSources));
        if (const QStringList engines = ibusEngineLines(m_environment, m_gnomeSources);
            !engines.isEmpty() && status.ibusUnitPresent && !status.ibusUnitMasked) {
            text += u'\n'
                    + bulleted(tr("These input methods of IBus among your keyboard sources stop working with it:"),
                               engines);
        }
        addStepRow(false, title, text, setUpButton());
        return;
    }

    if (m_environment.x11Session) {
        if (status.fcitx5Chosen) {
            QString text = note;
            if (text.isEmpty()) {
                text = status.desktop == Desktop::Cinnamon
                           ? tr("im-config starts Fcitx5 when you log in, and your keyboard layouts are Fcitx5's.")
                           : tr("im-config starts Fcitx5 when you log in.");
            }
            addStepRow(true, title, text, nullptr);
            return;
        }
        addStepRow(false, title, bulleted(tr("Tolvane changes this, in your account only:"), x11MissingParts(status)),
                   setUpButton());
        return;
    }

    if (status.fcitx5Chosen) {
        addStepRow(true, title, tr("Fcitx 5 is the Virtual Keyboard in System Settings."), nullptr);
        return;
    }
    QPushButton *open = makeRowButton(tr("Open settings"), [this] { openInputMethodSettings(); });
    addStepRow(false, title, tr("In System Settings, under Keyboard > Virtual Keyboard, choose Fcitx 5 and apply."),
               open);
}

void WaylandSetupDialog::addAddonRow(const Status &status)
{
    const QString title = tr("Install the Tolvane addon");
    const bool offerable = status.addonShipped || !status.fcitx5Installed;
    const auto installButton = [this, &status](const QString &text) {
        QPushButton *button = makeRowButton(text, [this] { installAddon(); });
        button->setEnabled(status.fcitx5Installed && status.addonShipped);
        return button;
    };

    if (!offerable) {
        addStepRow(status.addonInstalled && status.addonCurrent, title,
                   tr("This copy of Tolvane has no addon for the Fcitx5 installed here (libFcitx5Core.so.%1).")
                       .arg(status.fcitx5CoreVersion),
                   nullptr);
    } else if (status.addonInstalled && status.addonCurrent) {
        addStepRow(true, title,
                   !m_addonNote.isEmpty() ? m_addonNote
                                          : tr("In your home folder, where Fcitx5 is told to look for it."),
                   nullptr);
    } else if (status.addonInstalled) {
        addStepRow(false, title, tr("An older version is installed."), installButton(tr("Update")));
    } else {
        addStepRow(false, title,
                   tr("Tolvane copies its addon into your home folder and tells Fcitx5 where to find it. Nothing "
                      "outside your home folder changes."),
                   installButton(tr("Install")));
    }
}

void WaylandSetupDialog::addLogInRow(const Status &status)
{
    const QString title = tr("Log out and back in");
    const bool loaded = status.fcitx5Pid != 0 && status.fcitx5SeesAddonDir && status.addonLoaded;
    if (loaded && status.desktop == Desktop::Gnome && status.ibusPid != 0) {
        addStepRow(false, title,
                   tr("GNOME's own IBus is still running. Log out and back in once the steps above are done."),
                   nullptr);
    } else if (loaded) {
        addStepRow(true, title, tr("Fcitx5 loaded it when this session started."), nullptr);
    } else {
        addStepRow(false, title,
                   tr("Log out and back in once the steps above are done. Fcitx5 reads where its addons are only when "
                      "the session starts."),
                   nullptr);
    }
}

void WaylandSetupDialog::addConnectRow(const Status &status)
{
    QString text = tr("Fcitx5 connects a few seconds after it has loaded the addon.");
    if (status.bridgeConnected) {
        text = m_environment.x11Session ? tr("Tolvane reads the keys and the layouts from Fcitx5.")
                                        : tr("Tolvane hears the keyboard through Fcitx5.");
    }
    addStepRow(status.bridgeConnected, tr("Connect Tolvane to Fcitx5"), text, nullptr);
}

void WaylandSetupDialog::addLayoutsRow(const Status &status)
{
    const QString title = tr("Give Fcitx5 your keyboard layouts");
    const int layoutCount = Fcitx5Integration::keyboardLayoutCount(m_allSnapshot);
    const bool oneLayout = Fcitx5Integration::hasAtMostOneKeyboardLayout(m_allSnapshot);
    const bool done = status.bridgeConnected && !oneLayout;
    const auto openSettings = [this, &status] {
        return makeRowButton(tr("Open settings"),
                             [desktop = status.desktop] { Fcitx5Integration::openLayoutSettings(desktop); });
    };

    if (!status.bridgeConnected) {
        addStepRow(done, title, tr("Checked once Tolvane is connected."), nullptr);
    } else if (m_groupSnapshot.isEmpty()) {
        addStepRow(done, title, tr("Fcitx5 reports its layouts once a text field has the keyboard. Click into one."),
                   nullptr);
    } else if (Fcitx5Integration::lacksDesktopLayouts(m_allSnapshot, m_desktopLayouts)) {
        QPushButton *button = makeRowButton(
            tr("Use these"), [this, inputMethods = layoutsKeepingOtherInputMethods(m_desktopLayouts, m_groupSnapshot)] {
                giveLayoutsToFcitx5(inputMethods, false);
            });
        addStepRow(done, title,
                   tr("Tolvane can give Fcitx5 your desktop's layouts: %1.")
                       .arg(Fcitx5Integration::layoutNamesOf(m_desktopLayouts)),
                   button);
    } else if (oneLayout) {
        addStepRow(done, title,
                   status.desktop == Desktop::Kde
                       ? tr("Fcitx5 follows KDE's keyboard layouts. Add your second layout in System Settings, under "
                            "Keyboard > Layouts.")
                       : tr("Fcitx5 has one keyboard layout. Add your second one in Fcitx5's settings, under Input "
                            "Method."),
                   openSettings());
    } else if (Fcitx5Integration::keyboardLayoutCount(m_groupSnapshot) >= 2) {
        addStepRow(done, title, tr("Fcitx5 has %n keyboard layouts to switch between.", nullptr, layoutCount), nullptr);
    } else {
        QPushButton *button =
            makeRowButton(tr("One group"), [this, merged = mergedGroup(m_groupSnapshot, m_allSnapshot)] {
                giveLayoutsToFcitx5(merged, true);
            });
        addStepRow(done, title,
                   tr("Fcitx5 has %n keyboard layouts, each in a group of its own. Tolvane works with them as they "
                      "are, or can put them in one group.",
                      nullptr, layoutCount),
                   button);
    }
}

void WaylandSetupDialog::addSwitchKeysRow(const Status &status)
{
    if (!status.bridgeConnected || Fcitx5Integration::hasAtMostOneKeyboardLayout(m_allSnapshot)
        || m_switchKeys.keys.isEmpty())
        return;
    const QString title = tr("Use your desktop's switch keys (optional)");
    const QString label = m_switchKeys.label;
    if (m_hasSwitchKeys) {
        addStepRow(
            true, title,
            tr("Fcitx5 switches layouts with %1 as well as its own keys. Remove… takes it out again.").arg(label),
            nullptr);
        return;
    }
    QPushButton *button = makeRowButton(tr("Use %1").arg(label), [this] { addSwitchKeys(); });
    addStepRow(false, title,
               tr("Your desktop switched layouts with %1. Fcitx5 has keys of its own (Ctrl+Space unless you changed "
                  "them); Tolvane can add %1 to them.")
                   .arg(label),
               button);
}
