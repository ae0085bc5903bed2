#include "ui/kit/messagedialog.h"
#include "ui/kit/boxlayout.h"

#include "support/product.h"
#include "ui/kit/buttonorder.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/labels.h"
#include "ui/kit/productheader.h"
#include "ui/kit/theme.h"

#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;
using Severity = MessageDialog::Severity;

namespace {

constexpr int narrowest = 430;
constexpr int widest = 560;
constexpr int railWidth = 46;
constexpr int bodyMargin = 12;
constexpr int glyphSize = 26;

struct Look
{
    QString severity; ///< As the stylesheet knows it.
    QString glyph;
    QString railToken;
};

Look lookOf(Severity severity)
{
    switch (severity) {
    case Severity::Question:
        return {u"question"_s, u"help"_s, u"accent"_s};
    case Severity::Warning:
        return {u"warning"_s, u"warning"_s, u"warning_rail"_s};
    case Severity::Critical:
        return {u"critical"_s, u"error"_s, u"error_rail"_s};
    case Severity::Information:
        break;
    }
    return {u"information"_s, u"info"_s, u"accent"_s};
}

/// Runs the box and gives the text of the button that closed it.
QString run(MessageDialog *box)
{
    // Not on the stack: a parent that is deleted while the box is open deletes the box too.
    const QPointer<MessageDialog> alive(box);
    box->exec();
    const std::unique_ptr<MessageDialog> owner(alive.get());
    return owner ? owner->clickedText() : QString();
}

void tell(QWidget *parent, const QString &title, const QString &text, const QString &instructions, Severity severity)
{
    run(new MessageDialog(title, text, instructions, {MessageDialog::tr("OK")}, parent, severity, 0));
}

} // namespace

MessageDialog::MessageDialog(const QString &title, const QString &text, const QString &instructions,
                             const QStringList &buttons, QWidget *parent, Severity severity, int defaultButton)
    : QDialog(parent)
{
    setObjectName("tolvaneMessageDialog"_L1);
    setWindowTitle(Product::displayName);
    setWindowIcon(productWindowIcon());
    // Modal to its own window only: the card stays clickable meanwhile, as it concerns typing elsewhere. A box
    // blocking the whole application would also swallow every click on the card.
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(narrowest);
    setMaximumWidth(widest);
    setProperty("severity", lookOf(severity).severity);

    auto *body = new QWidget;
    body->setObjectName("messageDialogBody"_L1);
    auto *outer = makeLayout<QHBoxLayout>(this, {}, 0);
    outer->addWidget(makeRail(severity));
    outer->addWidget(body, 1);

    QLabel *textLabel = makeWrappedLabel("messageDialogText"_L1, text);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *column = makeLayout<QVBoxLayout>(body, QMargins() + bodyMargin, 10);
    column->addWidget(makeWrappedLabel("messageDialogHeading"_L1, title));
    column->addWidget(textLabel);
    if (!instructions.trimmed().isEmpty())
        column->addWidget(makeWrappedLabel("messageDialogInstructions"_L1, instructions));

    for (QLabel *label : body->findChildren<QLabel *>()) {
        label->ensurePolished();
        label->setText(breakLongWords(label->font(), label->text(), narrowest - railWidth - 2 * bodyMargin));
    }

    auto *row = new QHBoxLayout;
    column->addLayout(row);
    addButtons(row, buttons, defaultButton);
    Theme::fitToContents(this);
}

void MessageDialog::information(QWidget *parent, const QString &title, const QString &text, const QString &instructions)
{
    tell(parent, title, text, instructions, Severity::Information);
}

void MessageDialog::warning(QWidget *parent, const QString &title, const QString &text, const QString &instructions)
{
    tell(parent, title, text, instructions, Severity::Warning);
}

void MessageDialog::critical(QWidget *parent, const QString &title, const QString &text, const QString &instructions)
{
    tell(parent, title, text, instructions, Severity::Critical);
}

bool MessageDialog::question(QWidget *parent, const QString &title, const QString &text, const QString &instructions,
                             const QString &affirmative, const QString &dismiss, DefaultButton defaultButton,
                             Severity severity)
{
    const QStringList buttons =
        affirmativeButtonFirst() ? QStringList{affirmative, dismiss} : QStringList{dismiss, affirmative};
    const auto index = int(buttons.indexOf(defaultButton == DefaultButton::Affirmative ? affirmative : dismiss));
    return run(new MessageDialog(title, text, instructions, buttons, parent, severity, index)) == affirmative;
}

void MessageDialog::reject()
{
    m_clickedText.clear();
    QDialog::reject();
}

QWidget *MessageDialog::makeRail(Severity severity)
{
    const Look look = lookOf(severity);
    auto *glyph = new QLabel;
    glyph->setFixedSize(glyphSize, glyphSize);
    glyph->setPixmap(Theme::contrastGlyph(Theme::glyphPath(look.glyph), Theme::color(look.railToken), glyphSize,
                                          devicePixelRatio()));

    auto *rail = new QWidget;
    rail->setObjectName("messageDialogRail"_L1);
    rail->setProperty("severity", look.severity);
    rail->setFixedWidth(railWidth);
    auto *column = makeLayout<QVBoxLayout>(rail, {10, 12, 10, 10}, 0);
    column->addWidget(glyph, 0, Qt::AlignTop | Qt::AlignHCenter);
    column->addStretch();
    return rail;
}

void MessageDialog::addButtons(QHBoxLayout *row, const QStringList &texts, int defaultButton)
{
    row->setSpacing(8);
    row->addStretch();
    for (int index = 0; index < texts.size(); ++index) {
        auto *button = new QPushButton(texts[index]);
        button->setFixedWidth(dialogButtonWidth);
        button->setAutoDefault(false);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, text = texts[index]] {
            m_clickedText = text;
            accept();
        });
        if (index == defaultButton) {
            button->setDefault(true);
            button->setFocus(Qt::OtherFocusReason);
        }
    }
}
