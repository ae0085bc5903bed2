// What the buttons of the set-up window do.

#include "ui/setup/waylandsetupdialog.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/protocol/inputmethodnames.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/kdesettings.h"
#include "fcitx5/setup/packageinstall.h"
#include "fcitx5/setup/removal.h"
#include "fcitx5/setup/setupsteps.h"
#include "support/autostart.h"
#include "support/hostlaunch.h"
#include "ui/kit/messagedialog.h"
#include "ui/kit/uibusy.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using Fcitx5Integration::Desktop;

namespace {

constexpr int startTimeoutMs = 5000;
/// What the package manager said last is what says why it failed.
constexpr int outputLinesShown = 4;
/// pkexec's own exit codes: the password prompt was dismissed or the user may not, and the password was wrong. The
/// user knows why already.
constexpr int promptDismissed = 126;
constexpr int notAuthenticated = 127;

/// An error detail of the set-up as a sentence.
QString asSentence(const QString &detail)
{
    if (detail.isEmpty())
        return detail;
    return detail.front().toUpper() + detail.mid(1) + u'.';
}

} // namespace

void WaylandSetupDialog::takeStep(const std::function<void()> &step)
{
    // Before the step, which may lead to KWin starting Fcitx5, and Fcitx5 rewriting KDE's layouts at once: without the
    // note, nothing could give them back. KWin's layouts are those of its answer to the last look, a few seconds old
    // at most.
    if (QString error; !Fcitx5Integration::noteKdeSettingsBeforeStep(m_environment, m_kwinLayouts->layouts(), &error)) {
        qWarning() << "Fcitx5 setup: KDE's settings could not be noted, so the step did not run:" << error;
        MessageDialog::critical(this, tr("Nothing was changed"), asSentence(error),
                                tr("Tolvane writes them down first, so that it can give them back when you remove "
                                   "the set-up. Make the folder of that file writable for you, then try again."));
        return;
    }
    step();
}

void WaylandSetupDialog::installFcitx5()
{
    const Fcitx5Integration::PackageCommand package = Fcitx5Integration::packageInstall(m_environment);
    if (!package.available || m_installing)
        return;

    // Owned by the application, so that closing this window neither ends the install nor loses its end.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The output goes to a file, not to a pipe: a pipe would close with this program, and the package manager's next
    // line would then end it half-way.
    auto *output = new QTemporaryFile(process);
    if (!output->open()) {
        qWarning() << "Fcitx5 setup: no file for the install's output:" << output->errorString();
        process->deleteLater();
        m_installFailed = true;
        rebuildNow();
        return;
    }
    process->setStandardOutputFile(output->fileName());
    // Quitting must leave the package manager running: a half-done install is worse than a late one.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->setParent(nullptr);
    });
    connect(
        process, &QProcess::finished, process,
        [dialog = QPointer<WaylandSetupDialog>(this), process, output](int exitCode, QProcess::ExitStatus exitStatus) {
            const bool failed = exitCode != 0 || exitStatus != QProcess::NormalExit;
            const QStringList lines = QString::fromLocal8Bit(output->readAll()).split(u'\n', Qt::SkipEmptyParts);
            qInfo() << "Fcitx5 setup: Fcitx5 install finished, exit code" << exitCode
                    << (failed ? "(not installed)" : "(installed)");
            process->deleteLater();
            UiBusy::end();
            if (!dialog)
                return;
            dialog->m_installing = false;
            if (failed) {
                dialog->m_installFailed = true;
                if (exitCode != promptDismissed && exitCode != notAuthenticated) {
                    const QString text = lines.isEmpty() ? tr("The package manager reported an error.")
                                                         : lines.mid(lines.size() - outputLinesShown).join(u'\n');
                    MessageDialog::critical(dialog, tr("Fcitx5 was not installed"), text);
                }
            }
            if (dialog)
                dialog->rebuildNow();
        });

    m_installing = true;
    qInfo() << "Fcitx5 setup: installing Fcitx5 through pkexec and" << package.command.value(0);
    const QString launcher = m_environment.systemRoot + Fcitx5Integration::pkexecPath;
    const bool started = HostLaunch::withHostEnvironment([process, &launcher, &package] {
        process->start(launcher, package.command, QIODevice::ReadWrite);
        process->closeWriteChannel();
        return process->waitForStarted(startTimeoutMs);
    });
    if (started) {
        // Until the finished handler: nothing else may change the system meanwhile.
        UiBusy::begin();
    } else {
        qWarning("Fcitx5 setup: pkexec could not be started");
        process->deleteLater();
        m_installing = false;
        m_installFailed = true;
    }
    rebuildNow();
}

void WaylandSetupDialog::installAddon()
{
    QString error;
    UiBusy::begin();
    const bool ok = Fcitx5Integration::installAddon(m_environment, m_snapshot, &error);
    UiBusy::end();
    if (ok) {
        qInfo("Fcitx5 setup: the addon is installed; it loads at the next login.");
        m_addonNote = tr("Installed. It is loaded at your next login.");
    } else {
        qWarning() << "Fcitx5 setup: the addon could not be installed:" << error;
        MessageDialog::critical(this, tr("The addon was not installed"), asSentence(error));
    }
    rebuildNow();
}

void WaylandSetupDialog::selectFcitx5()
{
    const Fcitx5Integration::Status &status = m_snapshot;
    qInfo() << "Fcitx5 setup: parts missing: im-config" << (status.imConfigPresent && !status.imConfigSelectsFcitx5)
            << "IBus mask" << (status.ibusUnitPresent && !status.ibusUnitMasked) << "autostart"
            << (status.desktop == Desktop::Gnome && !status.fcitx5Autostart) << "desktop layouts"
            << !status.layoutsHandedOver;
    // What the step leaves for the rest of this session, as the row said before it was pressed.
    const bool layoutsMoveNow = status.desktop == Desktop::Gnome && !status.layoutsHandedOver;
    const QStringList keptLayout = Fcitx5Integration::inputMethodsFromSources(m_gnomeSources).mid(0, 1);
    const QStringList packages = Fcitx5Integration::missingCounterpartPackages(m_environment, m_gnomeSources);
    QString error;
    UiBusy::begin();
    const bool ok = Fcitx5Integration::selectFcitx5(m_environment, m_snapshot, &error);
    UiBusy::end();
    if (ok) {
        qInfo("Fcitx5 setup: Fcitx5 is the input method from the next login.");
        m_chooseNote = layoutsMoveNow && !keptLayout.isEmpty()
                           ? tr("Done. Fcitx5 takes over at your next login; until then you type in %1 alone.")
                                 .arg(Fcitx5Integration::layoutNamesOf(keptLayout))
                           : tr("Done. It takes effect at your next login.");
        if (!packages.isEmpty()) {
            m_chooseNote += u' '
                            + tr("For the input methods that IBus gave you, install %1 before you log in again.")
                                  .arg(packages.join(", "_L1));
        }
    } else {
        qWarning() << "Fcitx5 setup: Fcitx5 could not be made the input method:" << error;
        MessageDialog::critical(this, tr("Fcitx5 was not set up"), asSentence(error));
    }
    rebuildNow();
}

void WaylandSetupDialog::addSwitchKeys()
{
    QString error;
    if (!Fcitx5Integration::addSwitchKeys(m_environment, m_switchKeys, &error)) {
        MessageDialog::critical(this, tr("The switch keys were not changed"), error);
        return;
    }
    qInfo("Fcitx5 setup: the desktop's layout switch keys were added to Fcitx5's");
    // The keys that are now there differ from the snapshot, which rebuilds the rows.
    refresh();
}

void WaylandSetupDialog::giveLayoutsToFcitx5(const QStringList &inputMethods, bool merge)
{
    if (!m_bridge || !m_bridge->isConnected())
        return;
    // The bridge reports the new group when Fcitx5 has taken it, and that refreshes this window.
    m_groupRequest = m_bridge->setGroup(inputMethods, merge);
    if (m_groupRequest != 0)
        qInfo() << "Fcitx5 setup: asked Fcitx5 for" << Fcitx5Integration::keyboardLayoutCount(inputMethods)
                << "keyboard layouts";
    else
        MessageDialog::critical(this, tr("The layouts were not changed"), tr("Tolvane is not connected to Fcitx5."));
}

void WaylandSetupDialog::groupRequestFinished(uint request, bool ok, const QString &detail)
{
    if (request == 0 || request != m_groupRequest)
        return;
    m_groupRequest = 0;
    if (ok)
        return;
    // Fcitx5 knows the input methods that were installed when it started; one installed since waits for its next
    // start.
    MessageDialog::critical(this, tr("The layouts were not changed"),
                            detail.toStdString() == tolvane_bridge::kUnknownInputMethodDetail
                                ? tr("Fcitx5 does not know one of them yet: it takes input methods installed since "
                                     "it started at its next start. Log out and back in, then try again.")
                                : tr("Fcitx5 did not take them: %1.").arg(detail));
}

void WaylandSetupDialog::removeIntegration()
{
    const bool x11 = m_environment.x11Session;
    const QString text =
        x11 ? tr("Tolvane removes its addon and puts back everything it changed for Fcitx5 in your account. Tolvane "
                 "keeps warning and converting; on a desktop that takes a layout switch back, switching it stops "
                 "working.")
            : tr("Tolvane removes its addon and puts back everything it changed for Fcitx5 in your account. Without "
                 "it Tolvane cannot hear the keyboard on Wayland, so it also stops starting when you sign in, and "
                 "closes.");
    if (!MessageDialog::question(this, tr("Remove the Fcitx5 integration?"), text,
                                 tr("It takes effect at your next login."), tr("Remove"), tr("Cancel"),
                                 MessageDialog::DefaultButton::Dismiss, MessageDialog::Severity::Warning))
        return;

    UiBusy::begin();
    // Held until the removal waits for Fcitx5 to end, or ends; while it waits, the rest of the program serves the user
    // again, and only this window's controls stay off.
    auto busy = std::make_shared<bool>(true);
    const auto endBusy = [busy] {
        if (std::exchange(*busy, false))
            UiBusy::end();
    };
    m_removalStage = RemovalStage::Running;
    // Owned by the application, as the install is: its end still ends the busy state, and on Wayland the program,
    // when this window has gone meanwhile.
    auto *removal = new Fcitx5Integration::IntegrationRemoval(m_environment, QCoreApplication::instance());
    connect(removal, &Fcitx5Integration::IntegrationRemoval::waitingForFcitx5, this, [this, endBusy] {
        setControlsEnabled(false);
        m_removalNote->show();
        endBusy();
    });
    connect(removal, &Fcitx5Integration::IntegrationRemoval::finished, removal,
            [dialog = QPointer<WaylandSetupDialog>(this), removal, environment = m_environment,
             endBusy](const Fcitx5Integration::RemovalResult &result) {
                removal->deleteLater();
                // Also after a partial removal: the user's manager must forget what is already gone.
                if (environment.run)
                    environment.run(u"systemctl"_s, {u"--user"_s, u"daemon-reload"_s});
                endBusy();
                if (!result.removed) {
                    qWarning() << "Fcitx5 setup: the integration could not be fully removed:" << result.error;
                } else {
                    qInfo("Fcitx5 setup: the integration is removed; it takes effect at the next login.");
                }
                const bool closes = result.removed && !environment.x11Session;
                if (closes && !Autostart::setEnabled(false))
                    qWarning("Fcitx5 setup: start with sign-in could not be switched off.");
                UiBusy::whenInputPasses(QCoreApplication::instance(), [dialog, result, closes] {
                    if (dialog)
                        dialog->reportRemoval(result);
                    if (closes)
                        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
                });
            });
    removal->start();
}

void WaylandSetupDialog::reportRemoval(const Fcitx5Integration::RemovalResult &result)
{
    m_removalNote->hide();
    setControlsEnabled(true);
    if (!result.removed) {
        m_removalStage = RemovalStage::None;
        const QString instructions = result.fcitx5StillRuns
                                         ? tr("Quit Fcitx5, then press Remove… again. Until then Tolvane keeps your "
                                              "layouts written down.")
                                         : QString();
        MessageDialog::critical(this, tr("Not everything was removed"), asSentence(result.error), instructions);
        rebuildNow();
        return;
    }
    if (m_environment.x11Session) {
        m_removalStage = RemovalStage::None;
        MessageDialog::information(this, tr("Removed"), tr("Log out and back in to finish."));
        rebuildNow();
        return;
    }
    // The program closes: what is left to set up would only contradict the box.
    m_removalStage = RemovalStage::Done;
    showRemoved();
    QString instructions;
    const auto kwinIsBackTo = [](const QString &inputMethod) {
        return tr("KWin no longer starts Fcitx5: the Virtual Keyboard in System Settings is back to %1, as it was "
                  "before.")
            .arg(inputMethod);
    };
    // Only KDE's own session has the Virtual Keyboard page that the words speak of.
    switch (m_snapshot.desktop == Desktop::Kde ? result.kwinLeft : Fcitx5Integration::KWinInputMethodLeft::NotFcitx5) {
    case Fcitx5Integration::KWinInputMethodLeft::SetToNone:
        instructions = kwinIsBackTo(tr("None"));
        break;
    case Fcitx5Integration::KWinInputMethodLeft::SetToFormer:
        instructions = kwinIsBackTo(result.formerInputMethod);
        break;
    case Fcitx5Integration::KWinInputMethodLeft::Fcitx5:
        instructions = tr("Fcitx5 is still chosen in System Settings, under Keyboard > Virtual Keyboard. Choose None "
                          "there if you no longer want it.");
        break;
    case Fcitx5Integration::KWinInputMethodLeft::NotFcitx5:
        break;
    }
    MessageDialog::information(this, tr("Removed"), tr("Log out and back in to finish. Tolvane closes now."),
                               instructions);
}

void WaylandSetupDialog::openInputMethodSettings()
{
    if (!Fcitx5Integration::openInputMethodSettings(m_snapshot.desktop)) {
        MessageDialog::warning(this, tr("Settings did not open"),
                               tr("Open System Settings yourself and go to Keyboard, then Virtual Keyboard."));
    }
}
