#include "ui/settings/statuspage.h"

#include "ui/kit/labels.h"
#include "ui/settings/settingschrome.h"
#include "ui/settings/settingshost.h"

#include <QProgressBar>

using namespace Qt::StringLiterals;
using namespace SettingsChrome;

StatusPage::StatusPage(SettingsContext &context, QObject *parent)
    : SettingsPage(context, parent)
{
    QVBoxLayout *page = context.addPage(tr("Status"), tr("Live language, keyboard layout and hook health."),
                                        tr("What Tolvane sees right now: the language you are typing, the keyboard "
                                           "layout, and whether the keyboard hook is working."));
    addLanguageRows(addFormGroup(page, tr("Language Detection")));
    addRuntimeRows(addFormGroup(page, tr("Runtime")));
    page->addStretch();
    equalizeMinimumWidths(m_rowLabels);
}

void StatusPage::update(const StatusSnapshot &snapshot)
{
    const auto show = [](QLabel *label, const QString &text, const QString &spokenPattern) {
        label->setText(text);
        label->setAccessibleName(spokenPattern.arg(text));
    };
    show(m_language, snapshot.language, tr("Current language: %1"));
    m_confidence->setText(u"%1%"_s.arg(snapshot.confidencePercent));
    m_confidence->setAccessibleName(tr("Language confidence: %1 percent").arg(snapshot.confidencePercent));
    m_confidenceBar->setValue(snapshot.confidencePercent);
    show(m_layout, snapshot.layout, tr("Keyboard layout: %1"));
    show(m_status, snapshot.statusLine, tr("Detection status: %1"));
    show(m_hook, snapshot.hookState, tr("Keyboard hook: %1"));
    show(m_lastEvent, snapshot.lastHookEvent, tr("Last hook event: %1"));
    show(m_reinstalls, snapshot.hookReinstalls, tr("Hook reinstalls: %1"));
    show(m_layoutMaps, snapshot.layoutMaps, tr("Layout maps: %1"));
}

void StatusPage::addLanguageRows(QFormLayout *form)
{
    const QString confidenceTip = tr("How sure Tolvane is of the language above. A low value usually means too little "
                                     "has been typed yet to tell.");
    m_language = addRow(form, tr("Current language:"), u"-"_s,
                        tr("The language of what you are typing now, as Tolvane reads it."));
    m_confidence = addRow(form, tr("Confidence:"), u"0%"_s, confidenceTip);

    m_confidenceBar = new QProgressBar;
    m_confidenceBar->setValue(0);
    m_confidenceBar->setTextVisible(false);
    m_confidenceBar->setAccessibleName(tr("Language confidence"));
    m_confidenceBar->setAccessibleDescription(tr("Confidence of the live language estimate, from 0 to 100 percent."));
    m_confidenceBar->setToolTip(confidenceTip);
    markDataValue(m_confidenceBar);
    form->addRow(m_confidenceBar);

    auto *gap = new QWidget;
    gap->setFixedHeight(6);
    form->addRow(gap);
}

void StatusPage::addRuntimeRows(QFormLayout *form)
{
    m_layout = addRow(form, tr("Keyboard layout:"), {}, tr("The keyboard layout in use right now."));
    m_status = addRow(form, tr("Status:"), tr("Waiting for text…"),
                      tr("What detection is doing at the moment, or why it is paused."));
    m_status->setWordWrap(true);
    m_hook = addRow(form, tr("Keyboard hook:"), tr("Inactive"),
                    tr("Alive while Tolvane is receiving your keystrokes. Paused while detection is paused, and "
                       "Inactive if key capture is not running."));
    m_lastEvent = addRow(form, tr("Last hook event:"), tr("No event observed yet"),
                         tr("How long ago the last keystroke reached Tolvane."));
    m_reinstalls = addRow(form, tr("Hook reinstalls:"), u"0"_s,
                          tr("How many times Tolvane found its keyboard hook gone and put it back."));
    m_layoutMaps = addRow(form, tr("Layout maps:"), tr("Unavailable (static tables only, see log)"),
                          tr("Key maps built from the keyboard layouts installed on this computer. Without them "
                             "Tolvane uses its built-in Greek, Russian and Hebrew tables, and cannot detect Ukrainian "
                             "or Arabic."));
}

QLabel *StatusPage::addRow(QFormLayout *form, const QString &name, const QString &value, const QString &toolTip)
{
    QLabel *nameLabel = makePlainLabel({}, name);
    QLabel *valueLabel = makePlainLabel({}, value);
    markDataValue(valueLabel);
    nameLabel->setToolTip(toolTip);
    valueLabel->setToolTip(toolTip);
    form->addRow(nameLabel, valueLabel);
    m_rowLabels.append(nameLabel);
    return valueLabel;
}
