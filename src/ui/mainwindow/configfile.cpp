#include "ui/mainwindow/configfile.h"

#include "support/apppaths.h"
#include "support/desktopsession.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

bool save(const SettingsStore &store, const char *failureText, QString *error)
{
    QString text;
    const bool saved = store.save(&text);
    if (!saved)
        qWarning() << failureText << store.path() << ":" << text;
    if (error)
        *error = saved ? QString() : text;
    return saved;
}

} // namespace

ConfigFile::ConfigFile()
{
    AppPaths::ensureDataDirectory();
    loadConfig();
}

QString ConfigFile::configPath()
{
    return AppPaths::dataDirectory() + "/config.json"_L1;
}

bool ConfigFile::saveConfig(QString *error) const
{
    return save(m_settings, "Failed to save config to", error);
}

bool ConfigFile::applySettings(const SettingsStore &draft, QString *error)
{
    if (!save(draft, "Failed to commit config draft to", error))
        return false;
    m_settings = draft;
    return true;
}

void ConfigFile::loadConfig()
{
    const SettingsStore::LoadResult result = m_settings.load(configPath());
    if (result == SettingsStore::LoadResult::ReadOnly) {
        qWarning() << "Config file exists but could not be read; using defaults and leaving it untouched:"
                   << m_settings.path();
        m_problems.append({tr("Settings could not be read"),
                           tr("Tolvane could not open its settings file, so it is using the defaults and will not "
                              "write over the file. Changes made now will not be kept.")});
        return;
    }

    // Before a first start settles where the cards go: only the next save keeps that.
    const bool saved = saveConfig();
    if (result == SettingsStore::LoadResult::SetAside) {
        const QString backup = QFileInfo(m_settings.setAsidePath()).fileName();
        m_problems.append({tr("Settings reset"),
                           backup.isEmpty()
                               ? tr("Tolvane could not read its settings file, so it started with the defaults.")
                               : tr("Tolvane could not read its settings file, so it started with the defaults. The "
                                    "unreadable file was kept as %1.")
                                     .arg(backup)});
    } else if (result == SettingsStore::LoadResult::Missing) {
        m_isFirstRun = true;
        placeCardsAtPanel();
    }

    if (!saved) {
        m_problems.append(
            {tr("Settings are not being saved"),
             tr("Tolvane cannot write its settings file, so anything you change will be gone when it closes.")});
    }
}

void ConfigFile::placeCardsAtPanel()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QString edge = screen ? detectPanelEdge(screen->geometry(), screen->availableGeometry()) : QString();
    if (edge.isEmpty() || edge == m_settings.toastPosition())
        return;
    m_settings.setToastPosition(edge);
    qInfo().noquote() << "First start: cards placed at the" << edge << "of the screen, the panel's edge";
}
