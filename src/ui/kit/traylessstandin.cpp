#include "ui/kit/traylessstandin.h"
#include "ui/kit/boxlayout.h"

#include "support/product.h"
#include "ui/kit/buttonorder.h"
#include "ui/kit/labels.h"
#include "ui/kit/productheader.h"
#include "ui/kit/theme.h"

#include <QCloseEvent>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int narrowest = 460;

QPushButton *makeButton(const QString &objectName, const QString &text, const QString &toolTip)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setFixedWidth(dialogButtonWidth);
    return button;
}

} // namespace

TraylessStandIn::TraylessStandIn(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName("traylessStandIn"_L1);
    setWindowTitle(Product::displayName);
    setWindowIcon(productWindowIcon());

    QLabel *heading = makePlainLabel("messageDialogHeading"_L1, tr("Tolvane is running"));
    heading->setStyleSheet(u"font-size:13px; font-weight:500;"_s);
    const QString text = tr("This desktop has no system tray, so this window stands in for the tray icon. Keep it "
                            "minimized; Tolvane goes on watching for the wrong layout.");

    auto *column = makeLayout<QVBoxLayout>(this, {12, 12, 12, 12}, 12);
    column->addWidget(heading);
    column->addWidget(makeWrappedLabel("messageDialogText"_L1, text));
    addButtons(column);

    setMinimumWidth(narrowest);
    Theme::fitToContents(this);
}

void TraylessStandIn::closeEvent(QCloseEvent *event)
{
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    event->ignore();
    showMinimized();
}

void TraylessStandIn::addButtons(QBoxLayout *column)
{
    QPushButton *quit =
        makeButton("traylessQuit"_L1, tr("Quit Tolvane"), tr("Quits Tolvane. Start it again to bring it back."));
    QPushButton *settings =
        makeButton("traylessOpenSettings"_L1, tr("Open Settings"), tr("Opens the Tolvane settings."));
    settings->setDefault(true);

    auto *row = new QHBoxLayout;
    column->addLayout(row);
    row->addStretch();
    addButtonPair(row, quit, settings);

    connect(settings, &QPushButton::clicked, this, &TraylessStandIn::openSettingsRequested);
    connect(quit, &QPushButton::clicked, this, &TraylessStandIn::quitRequested);
}
