#include "testing/testdesktop.h"
#include "ui/kit/euladialog.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/labels.h"
#include "ui/kit/messagedialog.h"
#include "ui/kit/theme.h"
#include "ui/kit/traylessstandin.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class ButtonOrderStyle : public QProxyStyle
{
public:
    static inline int layout = QDialogButtonBox::KdeLayout;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        return hint == SH_DialogButtonLayout ? layout : QProxyStyle::styleHint(hint, option, widget, data);
    }
};

/// From left to right.
QStringList buttonsOf(const QWidget *window)
{
    QMap<int, QString> texts;
    for (const QPushButton *button : window->findChildren<QPushButton *>())
        texts.insert(button->x(), button->text());
    return texts.values();
}

bool inFront(const QWidget *window)
{
    return window && window->isActiveWindow() && desktop().focusedWindow() == window->winId();
}

void waitUntilInFront(const QWidget *window)
{
    waitUntil("the window is in front", [&] { return inFront(window); });
}

/// For the box that the next call opens, once it is in front. The box must be gone by the deadline.
void whenOpen(const std::function<void(QWidget *)> &act)
{
    whenTrue(
        "a box is in front", [] { return inFront(QApplication::activeModalWidget()); },
        [act] {
            const QPointer<QWidget> box = QApplication::activeModalWidget();
            whenTrue("the box has closed", [box] { return !box || !box->isVisible(); });
            act(box);
        });
}

void tapAll(const QStringList &keys)
{
    for (const QString &key : keys)
        desktop().keyboard().tap(key);
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void openUrl(const QUrl &url) { m_opened = url; }

private:
    QUrl m_opened;

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setStyle(new ButtonOrderStyle);
        Theme::apply(qApp, Theme::Palette::Dark);
    }

    void init() { ButtonOrderStyle::layout = QDialogButtonBox::KdeLayout; }

    void question_data()
    {
        QTest::addColumn<bool>("onGnome");
        QTest::addColumn<bool>("yesByDefault");
        QTest::addColumn<QStringList>("keys"); // None for the button in the title bar.
        QTest::addColumn<bool>("answer");
        QTest::newRow("Return") << false << false << QStringList{"Return"} << false;
        QTest::newRow("Return, yes by default") << true << true << QStringList{"Return"} << true;
        QTest::newRow("on to the next button") << true << false << QStringList{"Tab", "space"} << true;
        QTest::newRow("Escape") << false << true << QStringList{"Escape"} << false;
        QTest::newRow("closed") << false << true << QStringList() << false;
    }

    void question()
    {
        QFETCH(bool, onGnome);
        QFETCH(bool, yesByDefault);
        QFETCH(QStringList, keys);
        if (onGnome)
            ButtonOrderStyle::layout = QDialogButtonBox::GnomeLayout;
        QStringList buttons;
        whenOpen([&](QWidget *box) {
            buttons = buttonsOf(box);
            keys.isEmpty() ? desktop().requestClose(box->winId()) : tapAll(keys);
        });

        using enum MessageDialog::DefaultButton;
        QTEST(MessageDialog::question(nullptr, "Title", "Text", {}, "Yes", "No", yesByDefault ? Affirmative : Dismiss),
              "answer");
        QCOMPARE(buttons, onGnome ? QStringList({"No", "Yes"}) : QStringList({"Yes", "No"}));
    }

    void messages()
    {
        const auto ask = [](QWidget *parent, const QString &title, const QString &text, const QString &instructions) {
            MessageDialog::question(parent, title, text, instructions, "Yes", "No");
        };
        const std::tuple<decltype(&MessageDialog::warning), const char *, const char *> kinds[] = {
            {ask, "accent", "help"},
            {MessageDialog::information, "accent", "info"},
            {MessageDialog::warning, "warning_rail", "warning"},
            {MessageDialog::critical, "error_rail", "error"},
        };
        for (const auto &[show, railToken, glyph] : kinds) {
            QColor rail;
            QImage icon;
            bool hasInstructions = true;
            whenOpen([&](QWidget *box) {
                rail = box->grab().toImage().pixelColor(2, 2);
                icon = box->findChild<QWidget *>("messageDialogRail")->findChild<QLabel *>()->pixmap().toImage();
                hasInstructions = box->findChild<QLabel *>("messageDialogInstructions");
                tapAll({"Return"});
            });
            show(nullptr, "Title", "Text", "  ");
            QCOMPARE(rail, Theme::color(railToken));
            QVERIFY(!icon.isNull() && !hasInstructions);
            QCOMPARE(icon, Theme::contrastGlyph(Theme::glyphPath(glyph), rail, 26, 1).toImage());
        }
    }

    void markupIsShownAsItStandsAndNothingIsCutOff()
    {
        const QString text = "<b></b> " + QString("<i></i> ").repeated(40) + QString(200, 'w');
        MessageDialog box(text, text, text, {"OK"}, nullptr, MessageDialog::Severity::Warning, 0);
        box.show();
        waitUntilInFront(&box);
        QVERIFY(box.width() >= 430 && box.width() <= 560);
        for (const QLabel *label : box.findChildren<QLabel *>(QRegularExpression("^messageDialog"))) {
            QVERIFY(label->height() > 2 * label->fontMetrics().height());
            QVERIFY(wrappedSize(label->fontMetrics(), label->text(), label->width()).width() <= label->width());
            QCOMPARE(label->text().remove('\n'), text);
            QCOMPARE(label->height(), label->heightForWidth(label->width()));
        }
    }

    void parentMayGoWhileTheBoxIsOpen()
    {
        auto *parent = new QWidget;
        whenOpen([&](QWidget *) { delete parent; });
        QVERIFY(!MessageDialog::question(parent, "Title", "Text", {}, "Yes", "No"));
    }

    void consent_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("given");
        QTest::newRow("Return alone does nothing") << QStringList{"Tab", "Return", "Escape"} << false;
        QTest::newRow("switched on") << QStringList{"Tab", "space", "Return"} << true;
        // Qt would take two spaces in a row for auto-repeat.
        QTest::newRow("and off again") << QStringList{"Tab", "space", "a", "space", "Return", "Escape"} << false;
        QTest::newRow("on, but Quit") << QStringList{"Tab", "space", "Tab", "Tab", "space"} << false;
    }

    void consent()
    {
        QFETCH(QStringList, keys);
        EulaDialog dialog("Terms", {});
        QCOMPARE(dialog.findChild<QPlainTextEdit *>("eulaText")->toPlainText(), "Terms");
        whenOpen([&](QWidget *) { tapAll(keys); });
        QTEST(dialog.exec() == QDialog::Accepted, "given");
        QCOMPARE(dialog.findChild<QPushButton *>("eulaAgreeButton")->isEnabled(),
                 dialog.findChild<QCheckBox *>()->isChecked());
    }

    void privacyPolicyOpens()
    {
        QDesktopServices::setUrlHandler("file", this, "openUrl");
        EulaDialog dialog("Terms", "/some where/PRIVACY_POLICY.txt");
        dialog.show();
        waitUntilInFront(&dialog);
        tapAll({"Tab", "Tab", "Tab", "Return"});
        COMPARE_EVENTUALLY(m_opened, QUrl::fromLocalFile("/some where/PRIVACY_POLICY.txt"));
        QDesktopServices::unsetUrlHandler("file");
    }

    void standInIsMinimisedAndNotClosed()
    {
        ButtonOrderStyle::layout = QDialogButtonBox::GnomeLayout;
        TraylessStandIn window;
        const QSignalSpy quits(&window, &TraylessStandIn::quitRequested);
        const QSignalSpy settings(&window, &TraylessStandIn::openSettingsRequested);
        window.show();
        waitUntilInFront(&window);
        QCOMPARE(buttonsOf(&window), QStringList({"Quit Tolvane", "Open Settings"}));

        window.findChild<QPushButton *>("traylessOpenSettings")->click();
        desktop().requestClose(window.winId());
        VERIFY_EVENTUALLY(window.isMinimized());
        QVERIFY(window.isVisible() && settings.size() == 1 && quits.isEmpty());

        window.findChild<QPushButton *>("traylessQuit")->click();
        QCOMPARE(quits.size(), 1);
        QVERIFY(window.close());
    }
};

DESKTOP_TEST_MAIN(TestDialogs, QApplication)
#include "tst_dialogs.moc"
