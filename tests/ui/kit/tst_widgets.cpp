#include "support/systemmotion.h"
#include "testing/testdesktop.h"
#include "ui/kit/notification.h"
#include "ui/kit/switch.h"
#include "ui/kit/tooltipplacement.h"
#include "ui/kit/tooltips.h"
#include "ui/kit/uibusy.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

using Kind = TooltipTarget::Kind;

namespace {

QList<QLabel *> tooltipLabels()
{
    QList<QLabel *> labels;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "tolvaneCustomTooltip")
            labels.append(qobject_cast<QLabel *>(window));
    }
    return labels;
}

void askForTooltip(QWidget *widget, QPoint position)
{
    QHelpEvent event(QEvent::ToolTip, position, widget->mapToGlobal(position));
    QCoreApplication::sendEvent(widget, &event);
}

/// In tenths of a unit, drawn large.
QRect knobOf(const SwitchPaintState &state, double position, const QString &token)
{
    QImage image(switchSize * 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSwitch(&painter, image.rect(), state, Theme::Palette::Dark, position);
    painter.end();

    // Clear of the outline, which may have the same colour.
    QRect knob;
    for (int x = 48; x < 292; ++x) {
        if (image.pixelColor(x, 105) == Theme::color(Theme::Palette::Dark, token))
            knob |= QRect(x, 105, 1, 1);
    }
    return knob;
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Theme::apply(qApp, Theme::Palette::Dark);
        Theme::installCustomTooltips();
        Theme::installCustomTooltips();
        QCOMPARE(tooltipLabels().size(), 1);
    }

    void tooltipPlace_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("place");
        // The pointer is 20 and 10 into the anchor, the tooltip 200 by 40, and the screen 1000 by 600.
        const QRect any(0, 0, 1000, 600);
        QTest::newRow("below a button") << Kind::Widget << QRect(100, 100, 80, 64) << any << QPoint(100, 169);
        QTest::newRow("above it at the foot") << Kind::Widget << QRect(100, 521, 80, 30) << any << QPoint(100, 475);
        QTest::newRow("kept on the screen") << Kind::Widget << QRect(950, -50, 80, 30) << any << QPoint(795, 4);
        QTest::newRow("above a combo box") << Kind::ComboBox << QRect(300, 100, 80, 22) << any << QPoint(220, 54);
        QTest::newRow("right of an item") << Kind::ListItem << QRect(300, 100, 486, 22) << any << QPoint(795, 96);
        QTest::newRow("left of it") << Kind::ListItem << QRect(300, 100, 487, 22) << any << QPoint(90, 96);
        QTest::newRow("above a wide one") << Kind::ListItem << QRect(100, 50, 800, 22) << any << QPoint(100, 4);
        QTest::newRow("below it at the top") << Kind::ListItem << QRect(100, 49, 800, 22) << any << QPoint(100, 76);
        QTest::newRow("right of a tall widget") << Kind::Widget << QRect(100, 100, 80, 65) << any << QPoint(189, 102);
        QTest::newRow("left, within its window")
            << Kind::Widget << QRect(400, 100, 80, 200) << QRect(100, 50, 400, 400) << QPoint(190, 102);
        QTest::newRow("under the pointer")
            << Kind::Widget << QRect(200, 100, 80, 200) << QRect(100, 50, 300, 400) << QPoint(195, 132);
        QTest::newRow("over it at the window's foot")
            << Kind::Widget << QRect(110, 100, 280, 65) << QRect(100, 50, 300, 120) << QPoint(132, 62);
    }

    void tooltipPlace()
    {
        QFETCH(Kind, kind);
        QFETCH(QRect, anchor);
        QFETCH(QRect, frame);
        QTEST(tooltipPosition({kind, anchor, anchor.topLeft() + QPoint(20, 10), frame}, {200, 40}, {0, 0, 1000, 600}),
              "place");
    }

    void tooltipOfAWidget()
    {
        QWidget window;
        window.setToolTip(" <b>Hi ");
        const auto *child = new QLabel("No tooltip of its own", &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, 30'000));
        const QLabel *tip = tooltipLabels().first();

        desktop().movePointer(child->mapToGlobal(child->rect().center()));
        VERIFY_EVENTUALLY(tip->isVisible());
        QVERIFY(tip->text() == "<b>Hi" && tip->textFormat() == Qt::PlainText && tip->width() == 90);
        desktop().movePointer({0, 0});
        VERIFY_EVENTUALLY(!tip->isVisible());

        Theme::showTooltipNow(&window, QString("many words ").repeated(30));
        QVERIFY(tip->isVisible() && tip->width() <= 406 && tip->height() >= tip->heightForWidth(tip->width()));
        desktop().keyboard().tap("a");
        VERIFY_EVENTUALLY(!tip->isVisible());
    }

    void tooltipsOfAList()
    {
        QListWidget list;
        list.setToolTip("Of the list");
        list.addItems({"one", "two"});
        list.item(0)->setToolTip("Of the item");
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list, 30'000));
        const QLabel *tip = tooltipLabels().first();

        askForTooltip(list.viewport(), {5, 5});
        QCOMPARE(tip->text(), "Of the item");
        const QPoint place = tip->pos();
        askForTooltip(list.viewport(), {5, 30});
        QCOMPARE(tip->text(), "Of the list");
        QCOMPARE(tip->pos(), place + QPoint(0, Theme::listRowHeight()));
        askForTooltip(list.viewport(), {5, 100});
        QVERIFY(!tip->isVisible());
    }

    void switchKnob_data()
    {
        QTest::addColumn<SwitchPaintState>("state");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        using State = SwitchPaintState;
        QTest::newRow("off") << State() << 0.0 << "text_tertiary" << 63 << 147;
        QTest::newRow("hovered") << State{.hovered = true} << 0.0 << "text_secondary" << 56 << 154;
        QTest::newRow("pressed toward on") << State{.down = true} << 0.0 << "text" << 53 << 185;
        QTest::newRow("pressed toward off")
            << State{.down = true, .towardOn = false} << 1.0 << "selected_text" << 155 << 287;
        QTest::newRow("on") << State() << 1.0 << "selected_text" << 179 << 291;
        QTest::newRow("disabled") << State{.hovered = true, .down = true, .enabled = false} << 0.0 << "disabled_text"
                                  << 63 << 147;
    }

    void switchKnob()
    {
        QFETCH(SwitchPaintState, state);
        QFETCH(double, position);
        QFETCH(QString, token);
        QFETCH(int, left);
        QFETCH(int, right);
        const QRect knob = knobOf(state, position, token);
        QVERIFY2(std::abs(knob.left() - left) <= 2 && std::abs(knob.right() - right) <= 2,
                 qPrintable(QDebug::toString(knob)));
    }

    void switchSlidesOnlyForTheUser()
    {
        Switch option("Option");
        option.show();
        const auto *slide = option.findChild<QVariantAnimation *>();
        const auto slides = [&] { return slide->state() == QAbstractAnimation::Running; };
        SystemMotion::setOverride(1);

        option.setChecked(true);
        QVERIFY(!slides());
        const QImage on = option.grab().toImage();
        const int middle = on.height() / 2;
        QCOMPARE(on.pixelColor(23, middle), Theme::color("selected_text"));
        QVERIFY(QList({Theme::color("selected"), Theme::color("pressed")}).contains(on.pixelColor(10, middle)));
        option.click();
        QVERIFY(slides() && slide->startValue() == 1.0 && slide->endValue() == 0.0);

        SystemMotion::setOverride(0);
        option.click();
        QVERIFY(!slides() && option.isChecked());
    }

    void busyState()
    {
        QPushButton window;
        QWidget disabledBefore;
        disabledBefore.setEnabled(false);
        auto shortLived = std::make_unique<QWidget>();
        for (QWidget *widget : {shortLived.get(), &disabledBefore, static_cast<QWidget *>(&window)})
            widget->show();
        Notification card;
        card.showMessage("Title", {}, Notification::Type::Success, 0);
        const QSignalSpy cardClicks(&card, &Notification::clicked);
        const QSignalSpy changes(&UiBusy::instance(), &UiBusy::changed);

        UiBusy::end();
        UiBusy::begin();
        UiBusy::begin();
        shortLived.reset();
        UiBusy::end();
        QVERIFY(UiBusy::isBusy());
        UiBusy::end();
        QVERIFY(!UiBusy::isBusy() && !window.isEnabled() && card.isEnabled());
        UiBusy::begin();
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        UiBusy::end();

        COMPARE_EVENTUALLY(QList<QVariantList>(changes), QList<QVariantList>({{true}, {false}}));
        QVERIFY(window.isEnabled() && !disabledBefore.isEnabled() && !QApplication::overrideCursor());
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(cardClicks.size(), 1);
    }
};

DESKTOP_TEST_MAIN(TestWidgets, QApplication)
#include "tst_widgets.moc"
