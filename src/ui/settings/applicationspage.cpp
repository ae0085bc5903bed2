#include "ui/settings/applicationspage.h"

#include "input/desktopplatform.h"
#include "support/applicationnames.h"
#include "support/settingsstore.h"
#include "ui/settings/editablelist.h"
#include "ui/settings/exclusiondelegate.h"
#include "ui/settings/settingschrome.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace SettingsChrome;

namespace {

constexpr int lowestListHeight = 300;

bool canBeExcluded(const QString &exe)
{
    return !exe.isEmpty() && !isOwnOrDesktopApplication(exe);
}

} // namespace

ApplicationsPage::ApplicationsPage(SettingsContext &context, const QString &previousExe, const QString &previousDisplay,
                                   QObject *parent)
    : SettingsPage(context, parent)
    , m_previousApp{previousExe, previousDisplay}
    , m_list(new EditableList(context))
{
    QVBoxLayout *page =
        context.addPage(tr("Applications"), tr("Pause detection automatically in selected applications."),
                        tr("Applications in which Tolvane stops watching the keyboard, such as code "
                           "editors, terminals or password managers."));
    m_list->setAccessibleName(tr("Excluded applications"));
    m_list->setItemDelegate(new ExclusionDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setMinimumHeight(lowestListHeight);
    // The list grows with the window, and the page scrolls in its place.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_list, &EditableList::removalRequested, this, &ApplicationsPage::removeSelected);

    QVBoxLayout *group = addGroup(page, tr("Excluded applications"), 1);
    group->addWidget(makeHint(tr("While one of these apps has focus, Tolvane removes its keyboard hook: nothing is "
                                 "seen, checked, kept or warned about. Useful for code editors and terminals, where "
                                 "technical text triggers false positives, and for password managers, where the point "
                                 "is that nothing is watching at all.")));
    group->addWidget(m_list, 1);
    group->addLayout(makeButtons());
    loadRows();

    if (!DesktopPlatform::instance().knowsForegroundApplication()) {
        group->insertWidget(1, makeWarningRow(tr("Unavailable in this session: on GNOME under Wayland, Tolvane is not "
                                                 "told which application you are typing in, so it cannot pause for one "
                                                 "of them. Your list is kept for sessions where it can.")));
        m_list->setEnabled(false);
        for (QPushButton *button : group->parentWidget()->findChildren<QPushButton *>())
            button->setEnabled(false);
    }
}

void ApplicationsPage::apply(SettingsStore &draft) const
{
    QJsonArray entries;
    for (int row = 0; row < m_list->count(); ++row) {
        const auto [exe, displayName, enabled] = exclusionOf(m_list->item(row));
        entries.append(QJsonObject{{u"exe"_s, exe}, {u"display"_s, displayName}, {u"enabled"_s, enabled}});
    }
    draft.setExcludedApps(entries);
}

ApplicationsPage::Exclusion ApplicationsPage::exclusionOf(const QListWidgetItem *item)
{
    return {item->data(ExeRole).toString(), item->data(DisplayNameRole).toString(), item->data(EnabledRole).toBool()};
}

QLayout *ApplicationsPage::makeButtons()
{
    QPushButton *browseButton =
        makeButton(tr("Browse…"), tr("Choose the program's executable. Only its file name is saved."));
    m_currentAppButton = makeButton(tr("Exclude current app"));
    QPushButton *removeButton =
        m_list->makeRemoveButton(tr("Removes the selected applications after asking. Ctrl+Z puts them back. To pause "
                                    "an exclusion without removing it, use its switch."));
    equalizeButtonWidths({m_currentAppButton, removeButton});

    connect(browseButton, &QPushButton::clicked, this, &ApplicationsPage::browse);
    connect(m_currentAppButton, &QPushButton::clicked, this, [this] { addApplication(m_previousApp); });
    return makeButtonRow({browseButton, m_currentAppButton, removeButton});
}

void ApplicationsPage::loadRows()
{
    const QJsonArray entries = context().settings().excludedApps();
    for (const QJsonValue entry : entries)
        addApplication({entry["exe"_L1].toString(), entry["display"_L1].toString(), entry["enabled"_L1].toBool(true)});
    m_list->selectionModel()->clear();
    m_list->scrollToTop();
    updateCurrentAppButton();
}

QListWidgetItem *ApplicationsPage::findRow(const QString &exe) const
{
    for (int row = 0; row < m_list->count(); ++row) {
        if (exe.compare(m_list->item(row)->data(ExeRole).toString(), Qt::CaseInsensitive) == 0)
            return m_list->item(row);
    }
    return nullptr;
}

void ApplicationsPage::addApplication(const Exclusion &exclusion, int row)
{
    const auto &[exe, displayName, enabled] = exclusion;
    if (!canBeExcluded(exe))
        return;

    QListWidgetItem *item = findRow(exe);
    if (!item) {
        item = new QListWidgetItem(displayName.isEmpty() ? exe : tr("%1 (%2)").arg(displayName, exe));
        item->setData(ExeRole, exe);
        item->setData(DisplayNameRole, displayName);
        item->setData(EnabledRole, enabled);
        item->setToolTip(tr("Use the switch to pause this exclusion or resume it, without removing it."));
        m_list->insertItem(row < 0 ? m_list->count() : std::min(row, m_list->count()), item);
    }
    m_list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    updateCurrentAppButton();
}

void ApplicationsPage::browse()
{
    const QString path = chooseFile(m_list->parentWidget(), tr("Select application"), tr("Applications (*)"));
    if (!path.isEmpty())
        addApplication({QFileInfo(path).fileName(), QFileInfo(path).completeBaseName()});
}

void ApplicationsPage::removeSelected()
{
    const QList<int> rows = m_list->selectedRows();
    const bool single = rows.size() == 1;
    const QString firstText = m_list->item(rows.first())->text();
    const QString question = single ? tr("Remove %1 from the excluded applications list?").arg(firstText)
                                    : tr("Remove the selected applications from the excluded applications list?");
    if (!m_list->confirmRemoval(tr("Remove selected applications?"), question,
                                tr("You can add them again later with Browse or Exclude current app."))) {
        return;
    }

    QMap<int, Exclusion> removed;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        const std::unique_ptr<QListWidgetItem> item(m_list->takeItem(*row));
        removed.insert(*row, exclusionOf(item.get()));
    }
    updateCurrentAppButton();

    const QString restored = single ? tr("Restored %1 to the excluded applications.").arg(firstText)
                                    : tr("Restored %1 excluded applications.").arg(rows.size());
    context().pushUndo(restored, [this, removed] {
        for (const auto &[row, exclusion] : removed.asKeyValueRange())
            addApplication(exclusion, row);
    });
}

void ApplicationsPage::updateCurrentAppButton()
{
    const auto &[exe, displayName, enabled] = m_previousApp;
    const bool listed = findRow(exe) != nullptr;
    m_currentAppButton->setEnabled(canBeExcluded(exe) && !listed);
    if (!canBeExcluded(exe)) {
        m_currentAppButton->setToolTip(tr("Nothing to add: the window that had focus before this one is Tolvane's own, "
                                          "the desktop, or could not be identified."));
    } else if (listed) {
        m_currentAppButton->setToolTip(tr("This application is already in the list."));
    } else {
        m_currentAppButton->setToolTip(tr("Adds %1, the application you were using before this window opened.")
                                           .arg(displayName.isEmpty() ? exe : displayName));
    }
}
