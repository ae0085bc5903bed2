#include "ui/setup/waylandsetupdialog.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/setupsteps.h"
#include "support/product.h"
#include "ui/kit/boxlayout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/labels.h"
#include "ui/kit/productheader.h"
#include "ui/kit/theme.h"

#include <QCloseEvent>
#include <QDebug>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Fcitx5Integration::Desktop;
using Fcitx5Integration::Status;

namespace {

constexpr auto refreshInterval = 3000ms;
constexpr int outerMargin = 12;
constexpr int rowSpacing = 10;
constexpr int smallestWidth = 640;
/// Room under the rows, so that the last one never touches the buttons.
constexpr int heightReserve = 24;
constexpr int buttonWidth = 120;
constexpr QSize markSize(18, 18);

const auto bulletBreak = u"\n\u2022 "_s;

enum class RowState { Done, Next, Pending };

struct Mark
{
    QLatin1StringView glyph;
    QLatin1StringView token;
    const char *accessibleName;
};

Mark markOf(RowState state)
{
    switch (state) {
    case RowState::Done:
        return {"check_circle"_L1, "text_secondary"_L1, QT_TRANSLATE_NOOP("WaylandSetupDialog", "Done")};
    case RowState::Next:
        return {"keyboard_arrow_right"_L1, "text"_L1, QT_TRANSLATE_NOOP("WaylandSetupDialog", "Next step")};
    case RowState::Pending:
        break;
    }
    return {"schedule"_L1, "text_secondary"_L1, QT_TRANSLATE_NOOP("WaylandSetupDialog", "Not done yet")};
}

/// A text with bulleted lines, as rich text whose lines keep their characters and whose bullets hang.
QString bulletedHtml(const QString &text)
{
    QString html;
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(bulletBreak.mid(1)))
            html += u"<div style=\"margin-left:12px; text-indent:-12px;\">"_s + line.toHtmlEscaped() + u"</div>"_s;
        else
            html += u"<div>"_s + line.toHtmlEscaped() + u"</div>"_s;
    }
    return html;
}

/// A status in which every step is still open: the tallest set of rows that this desktop can show.
Status everyStepOpen(const Fcitx5Integration::Environment &environment)
{
    Status status;
    status.desktop = Fcitx5Integration::classifyDesktop(environment.currentDesktop);
    status.x11Session = environment.x11Session;
    status.imConfigPresent = true;
    status.ibusUnitPresent = true;
    status.layoutsHandedOver = status.desktop != Desktop::Gnome && status.desktop != Desktop::Cinnamon;
    return status;
}

} // namespace

WaylandSetupDialog::WaylandSetupDialog(Fcitx5Bridge *bridge, const Fcitx5Integration::Environment &environment,
                                       QWidget *parent)
    : QDialog(parent)
    , m_bridge(bridge)
    , m_environment(environment)
{
    buildWindow();
    // KWin answers after the look that asked; the next look notes what it says.
    m_kwinLayouts = new Fcitx5Integration::KWinLayoutReport(m_environment, this);
    connect(m_kwinLayouts, &Fcitx5Integration::KWinLayoutReport::changed, this, &WaylandSetupDialog::refresh);
    if (m_bridge) {
        // Once the bridge has handled the message: a look notes KDE's settings, and the detection waits for programs.
        connect(m_bridge, &Fcitx5Bridge::connectionChanged, this, &WaylandSetupDialog::refresh, Qt::QueuedConnection);
        connect(m_bridge, &Fcitx5Bridge::groupChanged, this, &WaylandSetupDialog::refresh, Qt::QueuedConnection);
        connect(m_bridge, &Fcitx5Bridge::requestFinished, this, &WaylandSetupDialog::groupRequestFinished,
                Qt::QueuedConnection);
    }
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &WaylandSetupDialog::refresh);
    m_refreshTimer->start(refreshInterval);

    fitToWorstCase();
    refresh();
}

WaylandSetupDialog::WaylandSetupDialog(Fcitx5Bridge *bridge, QWidget *parent)
    : WaylandSetupDialog(bridge, Fcitx5Integration::Environment::current(), parent)
{
}

WaylandSetupDialog::~WaylandSetupDialog() = default;

void WaylandSetupDialog::buildWindow()
{
    setObjectName("waylandSetupDialog"_L1);
    setWindowTitle(Product::displayName);
    setWindowIcon(productWindowIcon());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *layout =
        makeLayout<QVBoxLayout>(this, QMargins(outerMargin, outerMargin, outerMargin, outerMargin), outerMargin);
    layout->addWidget(makeProductHeader(this));
    m_heading = makePlainLabel("messageDialogHeading"_L1);
    m_heading->setStyleSheet(u"font-size:13px; font-weight:500;"_s);
    layout->addWidget(m_heading);
    m_intro = makeWrappedLabel("messageDialogText"_L1);
    layout->addWidget(m_intro);

    m_rows = new QWidget;
    m_rows->setObjectName("waylandSetupRows"_L1);
    m_rows->setStyleSheet(
        u"QWidget#waylandSetupRows, QWidget#waylandSetupRows > QWidget { background: transparent; }"_s);
    m_rowsLayout = makeLayout<QVBoxLayout>(m_rows, {}, rowSpacing);
    auto *page = new QWidget;
    page->setObjectName("waylandSetupRowsPage"_L1);
    auto *pageLayout = makeLayout<QVBoxLayout>(page, {}, 0);
    pageLayout->addWidget(m_rows);
    pageLayout->addStretch(1);

    m_scrollArea = new QScrollArea;
    m_scrollArea->setWidget(page);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->setStyleSheet(
        u"QScrollArea, QWidget#qt_scrollarea_viewport, QWidget#waylandSetupRowsPage { background: transparent; }"_s);
    layout->addWidget(m_scrollArea, 1);

    m_removalNote = makeWrappedLabel("messageDialogText"_L1,
                                     tr("Waiting for KWin to end Fcitx5, which would otherwise write its own layout "
                                        "over KDE's keyboard layouts. This takes a few seconds at most."));
    m_removalNote->hide();
    layout->addWidget(m_removalNote);

    addButtonRow(layout);
}

void WaylandSetupDialog::addButtonRow(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    m_removeButton = new QPushButton(tr("Remove…"));
    // As wide as its neighbours at least, so that the row reads as one.
    m_removeButton->setMinimumWidth(buttonWidth);
    m_removeButton->setToolTip(tr("Undoes everything Tolvane changed for Fcitx5 in your account."));
    connect(m_removeButton, &QPushButton::clicked, this, &WaylandSetupDialog::removeIntegration);
    row->addWidget(m_removeButton);
    row->addStretch(0);

    m_notNowButton = new QPushButton(tr("Not now"));
    m_notNowButton->setFixedWidth(buttonWidth);
    m_notNowButton->setToolTip(
        tr("Closes this and stops it opening by itself. It stays in the tray menu as \"Fcitx5 setup\"."));
    m_notNowButton->hide();
    connect(m_notNowButton, &QPushButton::clicked, this, [this] {
        Q_EMIT notNow();
        accept();
    });
    row->addWidget(m_notNowButton);

    m_checkAgainButton = new QPushButton(tr("Check again"));
    m_checkAgainButton->setFixedWidth(buttonWidth);
    connect(m_checkAgainButton, &QPushButton::clicked, this, &WaylandSetupDialog::refresh);
    row->addWidget(m_checkAgainButton);

    m_closeButton = new QPushButton(tr("Close"));
    m_closeButton->setFixedWidth(buttonWidth);
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(m_closeButton);
    layout->addLayout(row);
}

void WaylandSetupDialog::setControlsEnabled(bool enabled)
{
    for (QWidget *control : {static_cast<QWidget *>(m_scrollArea), static_cast<QWidget *>(m_removeButton),
                             static_cast<QWidget *>(m_notNowButton), static_cast<QWidget *>(m_checkAgainButton),
                             static_cast<QWidget *>(m_closeButton)})
        control->setEnabled(enabled);
}

void WaylandSetupDialog::showNotNow()
{
    m_notNowButton->show();
}

void WaylandSetupDialog::refresh()
{
    using namespace Fcitx5Integration;
    // Midway, the rows would show a set-up half taken out; once it is all out, a set-up to begin.
    if (m_removalStage != RemovalStage::None)
        return;
    const bool connected = m_bridge && m_bridge->isConnected();
    if (QString error; !noteKdeSettings(m_environment, m_kwinLayouts->layouts(), &error))
        qWarning() << "Fcitx5 setup: KDE's settings could not be noted:" << error;
    m_kwinLayouts->ask();
    const Status status = detect(m_environment, connected);
    const QStringList group = connected ? m_bridge->groupInputMethods() : QStringList();
    const QStringList all = connected ? m_bridge->allInputMethods() : QStringList();
    const bool traces = Fcitx5Integration::hasTraces(m_environment);
    const bool oneLayout = hasAtMostOneKeyboardLayout(all);
    const QStringList layouts = oneLayout ? Fcitx5Integration::desktopLayouts(m_environment) : QStringList();
    const SwitchKeys keys = connected && !oneLayout ? switchKeysFor(desktopSwitchOptions(m_environment)) : SwitchKeys();
    const bool keysPresent = Fcitx5Integration::hasSwitchKeys(m_environment, keys);
    const QString gnomeSources = status.desktop == Desktop::Gnome && !status.fcitx5Chosen
                                     ? gsettingsSources(m_environment, gnomeInputSourcesSchema)
                                     : QString();

    // The key list is left out: only what the rows show counts.
    const bool changed = !m_rowsBuilt || status != m_snapshot || group != m_groupSnapshot || all != m_allSnapshot
                         || traces != m_hasTraces || layouts != m_desktopLayouts || keys.label != m_switchKeys.label
                         || keysPresent != m_hasSwitchKeys || gnomeSources != m_gnomeSources;
    m_snapshot = status;
    m_groupSnapshot = group;
    m_allSnapshot = all;
    m_hasTraces = traces;
    m_desktopLayouts = layouts;
    m_switchKeys = keys;
    m_hasSwitchKeys = keysPresent;
    m_gnomeSources = gnomeSources;
    m_rowsBuilt = true;
    if (!changed)
        return;
    const QWidget *focused = focusWidget();
    const bool focusInRows = focused != nullptr && m_rows->isAncestorOf(focused);
    rebuildRows(m_snapshot);
    if (focusInRows)
        focusNextStep();
}

void WaylandSetupDialog::showRemoved()
{
    clearRows();
    m_heading->setText(tr("The Fcitx5 integration is removed"));
    m_intro->setText(tr("Without it Tolvane cannot hear the keyboard on Wayland, so it closes."));
    m_removeButton->hide();
}

void WaylandSetupDialog::focusNextStep()
{
    // The row that had the keyboard is gone. Left to Qt, the keyboard would go to the first button of the window,
    // "Remove…", where Enter asks to undo everything.
    if (m_nextStepAction && m_nextStepAction->isEnabled())
        m_nextStepAction->setFocus(Qt::OtherFocusReason);
    else
        m_closeButton->setFocus(Qt::OtherFocusReason);
}

void WaylandSetupDialog::rebuildNow()
{
    m_rowsBuilt = false;
    refresh();
}

void WaylandSetupDialog::clearRows()
{
    // A row may hold the button whose click is being handled right now, so rows die once that is over. Until then
    // they are hidden, and out of the rows container, whose children count as rows.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            row->setParent(this);
            row->deleteLater();
        }
        delete item;
    }
    m_nextStepTaken = false;
    m_nextStepAction = nullptr;
    m_rowCount = 0;
}

void WaylandSetupDialog::addStepRow(bool done, const QString &title, const QString &text, QWidget *action)
{
    auto *row = new QWidget(m_rows);
    auto *rowLayout = makeLayout<QHBoxLayout>(row, {}, rowSpacing);

    RowState state = RowState::Pending;
    if (done)
        state = RowState::Done;
    else if (!std::exchange(m_nextStepTaken, true))
        state = RowState::Next;
    ++m_rowCount;

    const Mark mark = markOf(state);
    auto *icon = new QLabel;
    icon->setPixmap(Theme::glyph(mark.glyph, mark.token).pixmap(markSize, devicePixelRatio()));
    icon->setAccessibleName(tr(mark.accessibleName));
    rowLayout->addWidget(icon, 0, Qt::AlignTop);

    auto *column = makeLayout<QVBoxLayout>(nullptr, {}, 2);
    QLabel *titleLabel = makePlainLabel(state == RowState::Next ? QString() : u"messageDialogInstructions"_s,
                                        u"%1. %2"_s.arg(m_rowCount).arg(title));
    titleLabel->setStyleSheet(u"font-weight:500; font-size:12px;"_s);
    column->addWidget(titleLabel);
    if (!text.isEmpty()) {
        QLabel *textLabel =
            makeWrappedLabel(state == RowState::Next ? u"messageDialogText"_s : u"messageDialogInstructions"_s, text);
        if (text.contains(bulletBreak)) {
            textLabel->setTextFormat(Qt::RichText);
            textLabel->setText(bulletedHtml(text));
        }
        column->addWidget(textLabel);
    }
    auto *button = qobject_cast<QPushButton *>(action);
    if (action && !button)
        column->addWidget(action);
    rowLayout->addLayout(column, 1);

    if (button) {
        if (state == RowState::Pending)
            button->setEnabled(false);
        rowLayout->addWidget(button, 0, Qt::AlignTop);
    }
    if (state == RowState::Next && action) {
        m_nextStepAction = button;
        if (!button) {
            const QList<QPushButton *> buttons = action->findChildren<QPushButton *>();
            m_nextStepAction = buttons.isEmpty() ? nullptr : buttons.constLast();
        }
    }
    m_rowsLayout->addWidget(row);
}

void WaylandSetupDialog::fitToWorstCase()
{
    rebuildRows(everyStepOpen(m_environment));

    ensurePolished();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int width = std::max(sizeHint().width(), smallestWidth);
    for (QWidget *child : m_rows->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            child->show();
    }
    for (QWidget *descendant : m_rows->findChildren<QWidget *>())
        descendant->ensurePolished();

    const QMargins margins = layout()->contentsMargins();
    const int height = m_rowsLayout->hasHeightForWidth()
                           ? m_rowsLayout->totalHeightForWidth(width - margins.left() - margins.right())
                           : m_rowsLayout->totalSizeHint().height();
    m_scrollArea->setFixedHeight(height);
    resize(width, 1);
    Theme::fitToContents(this);
    setFixedSize(width, this->height() + heightReserve);
    m_scrollArea->setMinimumHeight(0);
    m_scrollArea->setMaximumHeight(QWIDGETSIZE_MAX);
}

void WaylandSetupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (std::exchange(m_shownOnce, true))
        return;
    fitToWorstCase();
    rebuildNow();
}

void WaylandSetupDialog::closeEvent(QCloseEvent *event)
{
    if (m_removalStage == RemovalStage::Running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
