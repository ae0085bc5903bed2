#include "ui/settings/generalpage.h"

#include "support/autostart.h"
#include "support/settingsstore.h"
#include "ui/kit/switch.h"
#include "ui/settings/settingschrome.h"
#include "ui/settings/settingshost.h"

#include <QSignalBlocker>

using namespace Qt::StringLiterals;
using namespace SettingsChrome;

GeneralPage::GeneralPage(SettingsContext &context, QObject *parent)
    : SettingsPage(context, parent)
{
    QVBoxLayout *page =
        context.addPage(tr("General"), tr("Choose how Tolvane starts, looks and behaves with your system."),
                        tr("Start Tolvane when you sign in, and choose a light, dark or system theme."));

    m_autostart = makeSwitch(tr("Start when I sign in"), Autostart::isEnabled(),
                             tr("Starts Tolvane automatically when you sign in to this computer."));
    addGroup(page, tr("System integration"))->addWidget(m_autostart);

    m_theme = makeCombo({{tr("System (follow OS)"), u"system"_s}, {tr("Dark"), u"dark"_s}, {tr("Light"), u"light"_s}},
                        context.settings().theme(),
                        tr("System follows the light or dark setting of your operating system, and changes when it "
                           "does."));
    addFormRow(addFormGroup(page, tr("Theme and interface")), tr("Theme:"), makeComboField(m_theme));
    connect(m_theme, &QComboBox::currentIndexChanged, this,
            [this, host = context.mainWindow()] { host->previewTheme(chosenValue(m_theme)); });

    page->addStretch();
}

void GeneralPage::apply(SettingsStore &draft) const
{
    draft.setTheme(chosenValue(m_theme));
}

bool GeneralPage::autostartChecked() const
{
    return m_autostart->isChecked();
}

void GeneralPage::setAutostartChecked(bool checked)
{
    // Shows the state in force, which is no edit of the user's.
    const QSignalBlocker blocker(m_autostart);
    m_autostart->setChecked(checked);
}
