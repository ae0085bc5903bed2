#include "ui/settings/settingsdialog.h"

#include "detection/mismatchdetector.h"
#include "support/autostart.h"
#include "support/product.h"
#include "support/sessionlog.h"
#include "ui/kit/boxlayout.h"
#include "ui/kit/buttonorder.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/labels.h"
#include "ui/kit/messagedialog.h"
#include "ui/kit/productheader.h"
#include "ui/settings/aboutpage.h"
#include "ui/settings/applicationspage.h"
#include "ui/settings/convertpage.h"
#include "ui/settings/detectionpage.h"
#include "ui/settings/generalpage.h"
#include "ui/settings/hotkeyspage.h"
#include "ui/settings/learnedwordseditor.h"
#include "ui/settings/settingschrome.h"
#include "ui/settings/settingshost.h"
#include "ui/settings/soundspage.h"
#include "ui/settings/statusline.h"
#include "ui/settings/statuspage.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto pollInterval = 250ms;

constexpr QSize fullSize(960, 760);
constexpr QSize smallestSize(380, 300);
constexpr QSize roomAround(48, 48);
constexpr int navigationWidth = 176;
constexpr int navigationRowHeight = 38;
constexpr int buttonWidth = 92;

QSize availableSize()
{
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : fullSize;
}

/// A scroll area gives its page no more height than the page's minimum, which leaves out what wrapped texts need at
/// the page's width: the rows below them would be pushed over one another.
class PageWidget : public QWidget
{
public:
    QSize minimumSizeHint() const override
    {
        QSize size = QWidget::minimumSizeHint();
        if (layout() && layout()->hasHeightForWidth())
            size.setHeight(std::max(size.height(), layout()->minimumHeightForWidth(width())));
        return size;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }
};

template<typename Edit>
void adoptTextFields(const QWidget *window)
{
    for (Edit *edit : window->findChildren<Edit *>()) {
        const QWidget *surface = edit;
        if constexpr (std::derived_from<Edit, QAbstractScrollArea>) {
            surface = edit->viewport();
            edit->setTabChangesFocus(true);
        }
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [edit, surface](QPoint position) {
            QMenu *menu = edit->createStandardContextMenu();
            Theme::styleMenu(menu);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(surface->mapToGlobal(position));
        });
    }
}

void logFit(const QWidget *page)
{
    const auto *area = qobject_cast<const QScrollArea *>(page->parentWidget()->parentWidget());
    if (!area)
        return;
    qDebug().nospace() << "[settings-fit] " << area->accessibleName() << " floor=" << page->minimumSizeHint().height()
                       << " hint=" << page->sizeHint().height() << " viewport=" << area->viewport()->height()
                       << " scrolls=" << area->verticalScrollBar()->isVisible();
}

} // namespace

SettingsDialog::SettingsDialog(SettingsStore *liveStore, MismatchDetector *detector, SettingsHost *mainWindow,
                               const QString &previousExe, const QString &previousDisplay, QWidget *parent)
    : QDialog(parent)
    , m_liveStore(liveStore)
    , m_detector(detector)
    , m_mainWindow(mainWindow)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("%1 - Settings").arg(Product::displayName));
    setWindowIcon(productWindowIcon());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(fixedSizeFor(availableSize()));

    // Widgets take their place in the tab order as they join the window.
    auto *column = makeLayout<QVBoxLayout>(this, {12, 12, 12, 12}, 10);
    column->addLayout(makeBody(), 1);
    createPages(previousExe, previousDisplay);
    column->addLayout(makeFooter());

    addShortcuts();
    adoptTextFields<QLineEdit>(this);
    adoptTextFields<QPlainTextEdit>(this);
    adoptTextFields<QTextEdit>(this);

    connect(m_navigation, &QListWidget::currentRowChanged, m_pageStack, &QStackedWidget::setCurrentIndex);
    selectPage(std::min(m_liveStore->lastSettingsPage(), m_pageStack->count() - 1));
    connect(m_navigation, &QListWidget::currentRowChanged, this,
            [this](int row) { m_liveStore->setLastSettingsPage(row); });

    takeBaseline();
    auto *pollTimer = new QTimer(this);
    pollTimer->callOnTimeout(this, &SettingsDialog::poll);
    pollTimer->start(pollInterval);

    connect(this, &QDialog::rejected, this, [this] {
        m_mainWindow->endThemePreview(true);
        loadSavedSounds();
    });
}

SettingsDialog::~SettingsDialog()
{
    // Before the widgets, whose going moves the focus: no page may report that to a window that is half gone.
    qDeleteAll(m_pages);
}

QSize SettingsDialog::fixedSizeFor(QSize available)
{
    return (available - roomAround).boundedTo(fullSize).expandedTo(smallestSize).boundedTo(available);
}

void SettingsDialog::selectPage(int row)
{
    m_navigation->setCurrentRow(row);
}

void SettingsDialog::updateStatusPage(const StatusSnapshot &snapshot)
{
    m_statusPage->update(snapshot);
}

SettingsStore SettingsDialog::pendingSettings() const
{
    return withEdits(*m_liveStore);
}

bool SettingsDialog::hasUnsavedChanges() const
{
    // Not from the live store: what the program itself has noted there since is no edit of the user's.
    return withEdits(m_baseline).json() != m_baseline.json() || m_generalPage->autostartChecked() != m_autostartBaseline
           || m_detectionPage->learnedWordsEditor().hasEdits();
}

void SettingsDialog::poll()
{
    refreshUnsavedMarks();
    const bool dirty = hasUnsavedChanges();
    m_saveButton->setEnabled(dirty);
    m_cancelButton->setText(dirty ? tr("Cancel") : tr("Close"));
}

void SettingsDialog::reject()
{
    if (hasUnsavedChanges()
        && !MessageDialog::question(
            this, tr("Discard changes?"), tr("The changes you made in Settings have not been saved."),
            tr("Choose Keep editing to go back and press Save."), tr("Discard"), tr("Keep editing"),
            MessageDialog::DefaultButton::Dismiss, MessageDialog::Severity::Warning)) {
        return;
    }
    QDialog::reject();
}

QVBoxLayout *SettingsDialog::addPage(const QString &title, const QString &description, const QString &toolTip)
{
    auto *page = new PageWidget;
    page->setObjectName("settingsPage"_L1);
    page->setAccessibleName(title);
    page->installEventFilter(this);

    auto *column = makeLayout<QVBoxLayout>(page, {12, 8, 12, 8}, 10);
    column->addWidget(makePlainLabel("settingsPageTitle"_L1, title));
    if (!description.isEmpty())
        column->addWidget(makeWrappedLabel("settingsPageDescription"_L1, description));

    addRow(title, description, toolTip)->setWidget(page);
    return column;
}

void SettingsDialog::showStatus(const QString &text)
{
    m_statusLine->showMessage(text);
    if (m_liveStore->soundsAllowed())
        m_statusLine->playClick();
}

void SettingsDialog::pushUndo(const QString &description, std::function<void()> action)
{
    m_undoEntries.append({description, std::move(action)});
}

bool SettingsDialog::undo()
{
    if (!canUndo())
        return false;
    const UndoEntry entry = m_undoEntries.takeLast();
    entry.action();
    showStatus(entry.description);
    return true;
}

void SettingsDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // QDialog would click a default button, and so close the window from a text field.
    auto *button = qobject_cast<QPushButton *>(focusWidget());
    if (button && button->isVisible() && SettingsChrome::isPlainReturn(event))
        button->animateClick();
    event->accept();
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->objectName() == "settingsPage"_L1 && SessionLog::isDebugEnabled())
        logFit(static_cast<QWidget *>(watched));
    return QDialog::eventFilter(watched, event);
}

QLayout *SettingsDialog::makeBody()
{
    m_navigation = new QListWidget;
    m_navigation->setObjectName("settingsNavigation"_L1);
    m_navigation->setAccessibleName(tr("Settings sections"));
    m_navigation->setAccessibleDescription(tr("Choose a settings page. Use the Up and Down arrow keys to move."));
    m_navigation->setItemDelegate(new UnsavedMarkDelegate(m_navigation));
    m_navigation->setFixedWidth(navigationWidth);
    m_navigation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_navigation->setSelectionMode(QAbstractItemView::SingleSelection);
    m_navigation->setFocusPolicy(Qt::StrongFocus);
    m_navigation->setSpacing(2);

    m_pageStack = new QStackedWidget;
    m_pageStack->setObjectName("settingsPages"_L1);
    m_pageStack->setAccessibleName(tr("Settings page content"));

    auto *row = makeLayout<QHBoxLayout>(nullptr, {}, 12);
    row->addWidget(m_navigation);
    row->addWidget(m_pageStack, 1);
    return row;
}

QLayout *SettingsDialog::makeFooter()
{
    const auto makeButton = [](const QString &text, QLatin1StringView objectName) {
        QPushButton *button = SettingsChrome::makeButton(text);
        button->setObjectName(objectName);
        button->setFixedWidth(buttonWidth);
        return button;
    };
    m_cancelButton = makeButton(tr("Cancel"), "settingsCancelButton"_L1);
    m_saveButton = makeButton(tr("Save"), "settingsSaveButton"_L1);
    connect(m_cancelButton, &QPushButton::clicked, this, &SettingsDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsDialog::save);

    auto *buttons = new QWidget;
    buttons->setObjectName("settingsDialogButtons"_L1);
    addButtonPair(makeLayout<QHBoxLayout>(buttons, {}, 8), m_cancelButton, m_saveButton);

    m_statusLine = new StatusLine;
    auto *row = makeLayout<QHBoxLayout>(nullptr, {}, 12);
    row->addWidget(m_statusLine, 1);
    row->addWidget(buttons);
    return row;
}

QScrollArea *SettingsDialog::addRow(const QString &title, const QString &description, const QString &toolTip)
{
    auto *area = new QScrollArea;
    area->setObjectName("settingsPageScroll"_L1);
    area->setAccessibleName(title);
    area->setAccessibleDescription(description);
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    m_pageStack->addWidget(area);

    auto *item = new QListWidgetItem(title, m_navigation);
    item->setSizeHint({0, navigationRowHeight});
    item->setToolTip(toolTip);
    return area;
}

void SettingsDialog::createPages(const QString &previousExe, const QString &previousDisplay)
{
    m_statusPage = new StatusPage(*this, this);
    m_generalPage = new GeneralPage(*this, this);
    m_detectionPage = new DetectionPage(*this, this);
    new ConvertPage(*this, this);
    new SoundsPage(*this, this);
    m_hotkeysPage = new HotkeysPage(*this, this);
    new ApplicationsPage(*this, previousExe, previousDisplay, this);
    QScrollArea *area = addRow(tr("About & license"), tr("Application information, help and the license terms."),
                               tr("Help, the manual and the license terms."));
    area->setWidget((new AboutPage(*this, area, this))->contentWidget());
    m_pages = findChildren<SettingsPage *>(Qt::FindDirectChildrenOnly);

    connect(m_detectionPage, &DetectionPage::switchVerdictCleared, m_hotkeysPage, &HotkeysPage::hideSwitchVerdict);
    connect(m_hotkeysPage, &HotkeysPage::switchVerdictCleared, m_detectionPage, &DetectionPage::onSwitchVerdictCleared);
    connect(m_hotkeysPage, &HotkeysPage::captureModeChanged, this, &SettingsDialog::hotkeyCaptureModeChanged);
    connect(this, &QDialog::finished, m_hotkeysPage, &HotkeysPage::endCapture);
}

void SettingsDialog::addShortcuts()
{
    auto *undoShortcut = new QShortcut(QKeySequence::Undo, this, this, [this] {
        if (!undo())
            showStatus(tr("Nothing to undo."));
    });
    undoShortcut->setAutoRepeat(false);

    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ControlModifier}) {
        new QShortcut(modifier | Qt::Key_PageDown, this, this, [this] { turnPage(1); });
        new QShortcut(modifier | Qt::Key_PageUp, this, this, [this] { turnPage(-1); });
    }
}

void SettingsDialog::turnPage(int step)
{
    // First, or the stack would hand the focus on to an editor of the new page.
    m_navigation->setFocus(Qt::ShortcutFocusReason);
    selectPage((m_navigation->currentRow() + step + m_navigation->count()) % m_navigation->count());
}

SettingsStore SettingsDialog::withEdits(SettingsStore store) const
{
    for (const SettingsPage *page : m_pages)
        page->apply(store);
    return store;
}

bool SettingsDialog::pageHasUnsavedChanges(int row) const
{
    return m_widgetSnapshots[row].hasChanged()
           || (row == DetectionRow && m_detectionPage->learnedWordsEditor().hasEdits());
}

void SettingsDialog::refreshUnsavedMarks()
{
    for (int row = 0; row < m_navigation->count(); ++row)
        m_navigation->item(row)->setData(UnsavedRole, pageHasUnsavedChanges(row));
}

void SettingsDialog::takeBaseline()
{
    m_mainWindow->clearThemePreview();
    m_baseline = pendingSettings();
    m_autostartBaseline = m_generalPage->autostartChecked();
    m_widgetSnapshots.clear();
    for (int row = 0; row < m_pageStack->count(); ++row)
        m_widgetSnapshots.emplaceBack(m_pageStack->widget(row));
    poll();
}

void SettingsDialog::save()
{
    const SettingsStore before = *m_liveStore;
    const bool thresholdsChanged = m_detectionPage->strongLen() != m_mainWindow->mismatchStrongLen()
                                   || m_detectionPage->minRun() != m_mainWindow->mismatchMinRun();
    if (!commit())
        return;

    m_hotkeysPage->markSaved();
    m_detectionPage->learnedWordsEditor().markSaved();
    m_mainWindow->endThemePreview(false);
    m_mainWindow->applyTheme();
    loadSavedSounds();
    announceChanges(before, thresholdsChanged);
    qInfo("Settings saved.");
    changeAutostart();
}

/// Writes the learned words and the settings: both, or else neither and tells the user why.
bool SettingsDialog::commit()
{
    const LearnedWordsEditor &editor = m_detectionPage->learnedWordsEditor();
    LearnedDictionary *dictionary =
        m_detector && editor.hasEdits() ? &m_detector->model().learnedDictionary() : nullptr;
    LearnedWordLists rollback;
    if (dictionary) {
        rollback = LearnedWordsEditor::listsOf(m_detector);
        if (!dictionary->replaceWords(
                mergeLearnedWordEdits(editor.savedLearnedWords(), editor.learnedWords(), rollback))) {
            MessageDialog::critical(this, tr("Learned words were not saved"),
                                    tr("Tolvane could not write the learned-words file."),
                                    tr("No settings were changed. The Settings window will remain open so you can "
                                       "check access to the Tolvane data folder and try again."));
            return false;
        }
    }

    SettingsStore draft = pendingSettings();
    QString error;
    if (m_mainWindow->applySettings(draft, &error))
        return true;

    const QString instructions =
        !dictionary || dictionary->replaceWords(rollback)
            ? tr("No settings were changed. The Settings window will remain open. Check access to the Tolvane data "
                 "folder and try again. Details: %1")
            : tr("The configuration write failed and the learned-words rollback also failed. Keep this window open, "
                 "check access to the Tolvane data folder and try again. Details: %1");
    MessageDialog::critical(this, tr("Settings were not saved"), tr("Tolvane could not write its settings file."),
                            instructions.arg(error));
    return false;
}

void SettingsDialog::announceChanges(const SettingsStore &before, bool thresholdsChanged)
{
    if (thresholdsChanged)
        Q_EMIT mismatchThresholdsChanged(m_detectionPage->strongLen(), m_detectionPage->minRun());
    if (const bool enabled = m_detectionPage->restoreAccents(); enabled != before.restoreAccents())
        Q_EMIT restoreAccentsChanged(enabled);
    if (const int seconds = m_liveStore->warningRepeatSeconds(); seconds != before.warningRepeatSeconds())
        Q_EMIT warningRepeatChanged(seconds);
    if (const bool enabled = m_detectionPage->convertFollowsMajority(); enabled != before.convertFollowsMajority())
        Q_EMIT followMajorityChanged(enabled);
    Q_EMIT excludedAppsChanged();
    Q_EMIT hotkeySettingsChanged();
}

/// The last step of Save. Closes the window, unless the system refuses.
void SettingsDialog::changeAutostart()
{
    const bool wanted = m_generalPage->autostartChecked();
    const auto attempt = [this, wanted] {
        const bool done = wanted == Autostart::isEnabled() || Autostart::setEnabled(wanted);
        m_generalPage->setAutostartChecked(Autostart::isEnabled());
        // Everything else is saved, so whatever closes the window from here on has nothing to ask.
        takeBaseline();
        if (done)
            accept();
        return done;
    };
    if (attempt())
        return;

    selectPage(GeneralRow);
    const bool retry = MessageDialog::question(
        this, tr("Start-up setting was not changed"),
        tr("Your other settings were saved, but the system did not accept the start-up change."),
        tr("The checkbox now shows the state actually in effect. You can retry the requested change now or keep that "
           "state and continue editing."),
        tr("Retry"), tr("Keep current"));
    if (retry && !attempt()) {
        MessageDialog::warning(this, tr("Start-up setting is still unchanged"),
                               tr("The system rejected the start-up change again."),
                               tr("The Settings window will remain open on General. Check your account or security "
                                  "policy, then toggle the option and press Save to try again."));
    }
}

/// Also takes back the sounds that were only loaded for trying.
void SettingsDialog::loadSavedSounds()
{
    m_mainWindow->setErrorSound(m_liveStore->soundName(), m_liveStore->soundVolume());
    m_mainWindow->setSuccessSound(m_liveStore->successSoundName(), m_liveStore->successSoundVolume());
}
