#include "testing/files.h"
#include "testing/testdesktop.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>

using Theme::Palette;

namespace {

/// The colour of the most opaque pixel; invalid if nothing is drawn.
QColor inkOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const auto *pixels = reinterpret_cast<const QRgb *>(image.constBits());
    const QRgb ink = image.isNull() ? 0 : *std::max_element(pixels, pixels + image.width() * image.height());
    return qAlpha(ink) == 0 ? QColor() : QColor::fromRgba(ink);
}

/// The first group of every match in the program's source.
QSet<QString> namedInTheSource(const QString &pattern)
{
    QSet<QString> names;
    QDirIterator files(SOURCE_DIR, {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        for (const auto &match : QRegularExpression(pattern).globalMatch(QString(readFile(files.next()))))
            names.insert(match.captured(1));
    }
    return names;
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setFont(QFont("DejaVu Serif", 15));
        QCOMPARE(Theme::currentPalette(), Palette::Dark);
    }

    void init()
    {
        // Such as that of a typeface or a stylesheet that cannot be read.
        QTest::failOnWarning(QRegularExpression(".*"));
        Theme::apply(qApp, Palette::Dark);
    }

    void modes()
    {
        using enum Theme::Mode;
        for (const auto &[name, mode] : {std::pair(" DARK ", Dark), {"Light", Light}, {"", System}, {"sepia", System}})
            QCOMPARE(Theme::modeFromName(name), mode);
        QCOMPARE(Theme::modeName(System), "system");
        QCOMPARE(Theme::paletteFor(Dark), Palette::Dark);
        QCOMPARE(Theme::paletteFor(Light), Palette::Light);
    }

    void colors()
    {
        QCOMPARE(Theme::color(Palette::Light, "info_rail"), QColor("#1976d2"));
        QCOMPARE(Theme::color("Text"), QColor(Qt::magenta));
        QCOMPARE(Theme::blend(Qt::red, Qt::blue, -1), QColor(Qt::red));
        QCOMPARE(Theme::blend(Qt::transparent, QColor(200, 100, 0), 0.25).rgba(), qRgba(50, 25, 0, 64));
    }

    void reachesWindowsThatAreOpen()
    {
        QWidget window;
        auto *list = new QListWidget(&window);
        list->addItem("word");
        window.resize(400, 300);
        window.show();

        for (const Palette palette : {Palette::Light, Palette::Dark}) {
            Theme::apply(qApp, palette);
            QCOMPARE(window.grab().toImage().pixelColor(390, 290), Theme::color(palette, "background"));
            QCOMPARE(QApplication::palette().color(QPalette::Link), Theme::color(palette, "link"));
        }
        QCOMPARE(list->sizeHintForRow(0), Theme::listRowHeight());
        QCOMPARE(list->fontInfo().family(), "JetBrains Mono");
        QCOMPARE(window.fontInfo().family(), "Inter");
        // The system has these too, so that they show proves nothing.
        QVERIFY(QFontDatabase::applicationFontFamilies(0).contains("Inter"));
        QVERIFY(QFontDatabase::applicationFontFamilies(3).contains("JetBrains Mono"));
        QCOMPARE(Theme::uiFont().family(), "DejaVu Serif");
    }

    void styleSheetIsFilledIn()
    {
        for (const auto &[palette, arrow] : {std::pair(Palette::Dark, "9a9a9a"), {Palette::Light, "666666"}}) {
            const QString sheet = Theme::styleSheet(palette);
            QVERIFY(!sheet.contains('%') && !sheet.contains("#ff00ff"));

            // The first comment names the token of each number, and gets the colour of that number before it.
            int named = 0;
            for (const auto &match : QRegularExpression("(#[0-9a-f]{6}) ([a-z_]+) ")
                                         .globalMatch(sheet.first(sheet.indexOf("*/")).replace('\n', ' '))) {
                QCOMPARE(match.captured(1), Theme::color(palette, match.captured(2)).name());
                ++named;
            }
            QCOMPARE(named, 36);

            const QString file = Theme::tintedSvgFile(palette, "keyboard_arrow_down", "text_secondary");
            QVERIFY(file.endsWith(QString("/keyboard_arrow_down-%1.svg").arg(arrow)) && sheet.contains(file));
            QCOMPARE(inkOf(QIcon(file).pixmap(48)), QColor(QString('#') + arrow));
        }
        QCOMPARE(Theme::tintedSvgFile(Palette::Dark, "missing", "text"), Theme::glyphPath("missing"));
    }

    void everyResourceThatTheCodeNamesLoads()
    {
        const QSet<QString> paths = namedInTheSource("\"(?:qrc)?(:/resources/(?:icons|sounds|fonts|styles)/[^\"%]+)\"");
        QVERIFY(paths.contains(":/resources/icons/tolvane.svg"));
        for (const QString &path : paths)
            QVERIFY2(!readFile(path).isEmpty(), qPrintable(path));

        const QSet<QString> glyphs = namedInTheSource("\\b(?:glyph|glyphInColor|glyphPath)\\(u\"(\\w+)\"");
        QVERIFY(glyphs.contains("close"));
        for (const QString &name : glyphs)
            QVERIFY2(QFile::exists(Theme::glyphPath(name)), qPrintable(name));

        for (const QString &name : entriesOf(":/resources/icons")) {
            const QString path = ":/resources/icons/" + name;
            QVERIFY2(inkOf(QIcon(path).pixmap(16)).isValid(), qPrintable(name));
            QVERIFY2(name.startsWith("tolvane") || readFile(path).contains("currentColor"), qPrintable(name));
        }
    }

    void glyphsFollowThePaletteAndTheMode()
    {
        const QIcon byToken = Theme::glyph("close", "text_secondary");
        const QIcon fixed = Theme::glyphInColor("close", Qt::green);
        for (const Palette palette : {Palette::Dark, Palette::Light}) {
            Theme::apply(qApp, palette);
            QCOMPARE(inkOf(byToken.pixmap(48)), Theme::color("text_secondary"));
            QCOMPARE(inkOf(byToken.pixmap(48, QIcon::Active)), Theme::color("hover_text"));
            QCOMPARE(inkOf(fixed.pixmap(48, QIcon::Selected)), QColor(Qt::green));
            QCOMPARE(inkOf(fixed.pixmap(48, QIcon::Disabled)), Theme::color("disabled_text"));
        }

        QCOMPARE(inkOf(Theme::contrastGlyph(Theme::glyphPath("close"), QColor(141, 141, 141), 48, 0)),
                 QColor("#0d1321"));
        QCOMPARE(inkOf(Theme::contrastGlyph(Theme::glyphPath("close"), QColor(140, 140, 140), 48, 1)),
                 QColor("#f8fafc"));
    }

    void glyphsAreSharpAtAnyScale()
    {
        const QIcon icon = Theme::glyph("settings", "text");
        const QImage large = icon.pixmap(QSize(48, 48), 1).toImage();

        QPixmap doubled = icon.pixmap(QSize(24, 24), 2);
        QCOMPARE(doubled.devicePixelRatio(), 2);
        QCOMPARE(doubled.size(), large.size());

        QCOMPARE(Theme::contrastGlyph(Theme::glyphPath("close"), Qt::white, 24, 2).size(), large.size());

        doubled.fill(Qt::transparent);
        QPainter painter(&doubled);
        icon.paint(&painter, 0, 0, 24, 24);
        painter.end();
        doubled.setDevicePixelRatio(1);
        QCOMPARE(doubled.toImage(), large);
    }

    void editingMenu()
    {
        QLineEdit field;
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QMenu *submenu = menu->addMenu("More");
        const QAction *link = submenu->addAction("Copy &link location");
        const QAction *copy = submenu->addAction("&copy");
        const QAction *other = submenu->addAction("Other");
        Theme::styleMenu(menu.get());

        QCOMPARE(
            std::ranges::count_if(menu->actions(), [](QAction *a) { return inkOf(a->icon().pixmap(16)).isValid(); }),
            7);
        QCOMPARE(submenu->objectName(), "tolvaneTrayMenu");
        QVERIFY(inkOf(link->icon().pixmap(16)).isValid() && other->icon().isNull());
        QCOMPARE(copy->text(), "&copy\tCtrl+C");
    }
};

DESKTOP_TEST_MAIN(TestTheme, QApplication)
#include "tst_theme.moc"
