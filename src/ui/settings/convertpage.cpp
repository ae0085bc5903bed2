#include "ui/settings/convertpage.h"

#include "detection/mismatchdetector.h"
#include "ui/settings/settingschrome.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;
using namespace SettingsChrome;
using namespace std::chrono_literals;

namespace {

constexpr auto debounceTime = 180ms;
constexpr int lowestBoxHeight = 66;

QPlainTextEdit *makeBox(QLatin1StringView objectName, const QString &placeholder)
{
    auto *box = new QPlainTextEdit;
    box->setObjectName(objectName);
    box->setPlaceholderText(placeholder);
    box->setMinimumHeight(lowestBoxHeight);
    // Or the page would scroll before the box shrinks.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    return box;
}

} // namespace

ConvertPage::ConvertPage(SettingsContext &context, QObject *parent)
    : SettingsPage(context, parent)
    , m_input(makeBox("convertInput"_L1, tr("Type or paste text to convert…")))
    , m_output(makeBox("convertOutput"_L1, tr("The converted text appears here.")))
{
    QVBoxLayout *page =
        context.addPage(tr("Convert"), tr("Fix text that was typed on the wrong layout, on demand."),
                        tr("Paste text typed on the wrong layout and get the corrected version to copy."));
    QPushButton *clearButton = makeButton(tr("Clear"), tr("Empties both boxes. Nothing on this page is saved or sent "
                                                          "anywhere: the text is converted and then forgotten."));
    QPushButton *copyButton =
        makeButton(tr("Copy result"), tr("Copies the converted text to the clipboard. Unlike the Convert shortcut, it "
                                         "replaces what was on the clipboard and does not put it back later."));
    m_output->setReadOnly(true);

    QVBoxLayout *group = addGroup(page, tr("Convert wrong-layout text"), 1);
    group->addWidget(makeHint(tr("Type or paste wrong-layout text below; the correction appears under it, one word at "
                                 "a time, so text mixing two languages works too. For example \"ψολορ\" becomes "
                                 "\"color\". Nothing here is saved or sent anywhere.")));
    group->addWidget(m_input, 1);
    group->addLayout(makeButtonRow({clearButton}));
    group->addWidget(makeHint(tr("Result")));
    group->addWidget(m_output, 1);
    group->addLayout(makeButtonRow({copyButton}));
    equalizeButtonWidths({clearButton, copyButton});

    if (!context.detector() || !context.detector()->model().wordListsLoaded()) {
        m_input->setEnabled(false);
        clearButton->setEnabled(false);
        copyButton->setEnabled(false);
        m_output->setPlaceholderText(tr("Conversion is unavailable because the word lists could not load."));
        return;
    }

    m_debounce.setSingleShot(true);
    m_debounce.callOnTimeout(this, &ConvertPage::convert);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { m_debounce.start(debounceTime); });
    connect(clearButton, &QPushButton::clicked, this, &ConvertPage::clear);
    connect(copyButton, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_output->toPlainText()); });
}

void ConvertPage::convert()
{
    m_output->setPlainText(context().detector()->converter().convert(m_input->toPlainText()));
}

void ConvertPage::clear()
{
    m_input->clear();
    m_debounce.stop();
    m_output->clear();
    m_input->setFocus(Qt::OtherFocusReason);
}
