#include "ui/settings/settingspage.h"

SettingsPage::SettingsPage(SettingsContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
}

void SettingsPage::apply(SettingsStore & /*draft*/) const {}
