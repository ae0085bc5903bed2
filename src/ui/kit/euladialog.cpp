#include "ui/kit/euladialog.h"
#include "ui/kit/boxlayout.h"

#include "support/hostlaunch.h"
#include "support/product.h"
#include "ui/kit/buttonorder.h"
#include "ui/kit/labels.h"
#include "ui/kit/productheader.h"
#include "ui/kit/switch.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize smallestSize(720, 560);

QWidget *makeAgreementView(const QString &agreement)
{
    auto *view = new QPlainTextEdit(agreement);
    view->setObjectName("eulaText"_L1);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(Theme::dataFont());
    return view;
}

} // namespace

EulaDialog::EulaDialog(const QString &agreement, const QString &privacyPolicyPath, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("%1 - License agreement").arg(Product::displayName));
    setWindowIcon(productWindowIcon());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(smallestSize);

    QLabel *heading = makePlainLabel({}, tr("License agreement"));
    heading->setStyleSheet(u"font-size:13px; font-weight:500;"_s);
    QWidget *view = makeAgreementView(agreement);
    view->setAccessibleName(heading->text());
    auto *consent = new Switch(tr("I have read and agree to the End-User License Agreement"));

    auto *column = makeLayout<QVBoxLayout>(this, {12, 12, 12, 12}, 12);
    column->addWidget(makeProductHeader(this));
    column->addWidget(heading);
    column->addWidget(makeWrappedLabel({}, tr("Please read this agreement before you use Tolvane.")));
    column->addWidget(view, 1);
    column->addWidget(consent);
    if (!privacyPolicyPath.isEmpty())
        column->addWidget(makePrivacyLine(privacyPolicyPath));
    addButtons(column, consent);

    view->setFocus(Qt::OtherFocusReason);
}

QWidget *EulaDialog::makePrivacyLine(const QString &path)
{
    auto *line =
        new QLabel(tr("How Tolvane handles your data is described in the <a href=\"privacy\">Privacy Policy</a>."));
    line->setObjectName("settingsHint"_L1);
    line->setTextFormat(Qt::RichText);
    line->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(line, &QLabel::linkActivated, this, [path] {
        if (!HostLaunch::openUrl(QUrl::fromLocalFile(path)))
            qWarning("The bundled Privacy Policy could not be opened.");
    });
    return line;
}

void EulaDialog::addButtons(QBoxLayout *column, const QCheckBox *consent)
{
    auto *quit = new QPushButton(tr("Quit"));
    auto *agree = new QPushButton(tr("I agree"));
    agree->setObjectName("eulaAgreeButton"_L1);
    agree->setEnabled(false);
    for (QPushButton *button : {quit, agree}) {
        button->setFixedWidth(dialogButtonWidth);
        button->setAutoDefault(false);
    }

    auto *row = new QHBoxLayout;
    column->addLayout(row);
    row->addStretch();
    addButtonPair(row, quit, agree);

    connect(consent, &QCheckBox::toggled, agree, [agree](bool given) {
        agree->setEnabled(given);
        agree->setDefault(given);
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(agree, &QPushButton::clicked, this, &QDialog::accept);
}
