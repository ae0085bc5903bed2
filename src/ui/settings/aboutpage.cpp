#include "ui/settings/aboutpage.h"

#include "support/product.h"
#include "ui/kit/boxlayout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/labels.h"
#include "ui/settings/settingschrome.h"
#include "ui/settings/settingshost.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTextBlock>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using namespace SettingsChrome;

namespace {

constexpr QSize logoSize(56, 56);
constexpr int logoColumnWidth = 64;

QLabel *makeRichLabel(QLatin1StringView objectName, const QString &html)
{
    QLabel *label = makeWrappedLabel(objectName, html);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    return label;
}

QString licenseTerms()
{
    QFile file(u":/LICENSE.md"_s);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll())
                                                            : AboutPage::tr("The license terms could not be loaded.");
}

/// The embedded typeface has no weight above medium.
void lightenBoldText(QTextDocument *document)
{
    // Collected first: a change of format may merge fragments under the iterator.
    QList<QTextCursor> boldPassages;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.textFormats()) {
            if (range.format.fontWeight() <= QFont::Medium)
                continue;
            QTextCursor &passage = boldPassages.emplaceBack(document);
            passage.setPosition(block.position() + range.start);
            passage.setPosition(block.position() + range.start + range.length, QTextCursor::KeepAnchor);
        }
    }
    QTextCharFormat medium;
    medium.setFontWeight(QFont::Medium);
    for (QTextCursor &passage : boldPassages)
        passage.mergeCharFormat(medium);
}

/// As high as its text, so that only the page scrolls.
QTextBrowser *makeLicenseBrowser()
{
    auto *browser = new QTextBrowser;
    browser->setObjectName("licenseText"_L1);
    browser->setToolTip(AboutPage::tr("The license terms for this copy of Tolvane."));
    browser->setOpenExternalLinks(true);
    browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    browser->setMarkdown(licenseTerms());

    QTextDocument *document = browser->document();
    lightenBoldText(document);
    QTextOption option = document->defaultTextOption();
    option.setAlignment(Qt::AlignJustify);
    document->setDefaultTextOption(option);

    QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, browser,
                     [browser](QSizeF size) {
                         constexpr int slack = 4;
                         browser->setFixedHeight(int(size.height()) + 2 * browser->frameWidth() + slack);
                     });
    return browser;
}

} // namespace

AboutPage::AboutPage(SettingsContext &context, QWidget *contentParent, QObject *parent)
    : SettingsPage(context, parent)
    , m_content(new QWidget(contentParent))
{
    m_content->setObjectName("aboutPage"_L1);
    auto *page = makeLayout<QVBoxLayout>(m_content, {8, 6, 8, 6}, 6);
    addIdentity(addGroup(page, tr("About")));
    addHelp(addGroup(page, tr("Help")));
    addLicense(addGroup(page, tr("License"), 1));
}

void AboutPage::addIdentity(QVBoxLayout *group)
{
    QLabel *logo = makePlainLabel("aboutLogo"_L1);
    logo->setPixmap(
        Theme::fileIcon(u":/resources/icons/tolvane_64x64.png"_s).pixmap(logoSize, m_content->devicePixelRatio()));
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedWidth(logoColumnWidth);

    const QString identity =
        tr("<span style=\"font-family:'Inter Display'; font-weight:600; font-size:13px\">%1</span><br>Version %2<br>"
           "Warns you when you are typing on the wrong keyboard layout and can switch layouts for you. Runs quietly "
           "in the system tray.");

    auto *row = new QHBoxLayout;
    group->addLayout(row);
    row->addWidget(logo);
    row->addWidget(makeRichLabel("aboutIdentity"_L1, identity.arg(Product::displayName, Product::version)), 1);
    row->addWidget(makeHint(tr("Tolvane uses Qt under the GNU Lesser General Public License version 3. The LGPL and "
                               "GPL texts, the corresponding-source information for the Qt build it runs with, and "
                               "the notices for every other component are in the licenses folder beside the "
                               "application. Start with INVENTORY.md.")));
}

void AboutPage::addHelp(QVBoxLayout *group)
{
    QLabel *help = makeRichLabel(
        "aboutHelp"_L1,
        tr("<span style='font-weight:500'>While you type.</span> When a word looks as though it was typed on the wrong "
           "layout, a pop-up shows what you typed and what it would be on the other one. Click it to switch the layout "
           "for what you type next, or choose “Not a mistake” to keep the word and stop warning about it.<br><br>"
           "<span style='font-weight:500'>Text you have already typed.</span> Select it and use the Convert shortcut "
           "to put a corrected copy on the clipboard, or Convert and replace to overwrite the selection where it "
           "stands.<br><br>"
           "<span style='font-weight:500'>A correction that is not applied.</span> A warning can name a word it is not "
           "allowed to replace: warning about a likely word is safe, but overwriting your text is only done for a word "
           "Tolvane really has. Teach it the <i>correct</i> spelling on the Detection page, under Learned "
           "dictionaries, and it will replace it from then on. That is the opposite of “Not a mistake”, which keeps "
           "the word exactly as you typed it. The manual explains both with an example.<br><br>"
           "<span style='font-weight:500'>Everything has a shortcut.</span> Each action can be triggered system-wide "
           "from any application; the Hotkeys page lists the combinations in use and lets you change them."));
    help->setAlignment(Qt::AlignJustify);
    group->addWidget(help);

    QLabel *trayLine = makeWrappedLabel(
        "aboutTrayLine"_L1,
        tr("Tolvane has no main window. It lives in the system tray. Double-click its icon to come back here."));
    trayLine->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    QPushButton *manual =
        makeButton(tr("Open full manual"), tr("Opens the full manual, which is installed with Tolvane."));
    manual->setObjectName("aboutManualButton"_L1);
    connect(manual, &QPushButton::clicked, this, [this] { context().mainWindow()->openManual(); });

    auto *row = new QHBoxLayout;
    group->addLayout(row);
    row->addWidget(trayLine, 1, Qt::AlignBottom);
    row->addWidget(manual, 0, Qt::AlignBottom);
}

void AboutPage::addLicense(QVBoxLayout *group)
{
    QPushButton *others = makeButton(tr("Third-party licenses"),
                                     tr("Opens the folder with the licenses and notices of the components bundled with "
                                        "Tolvane, including the Qt and FFmpeg source offers."));
    connect(others, &QPushButton::clicked, this, [this] { context().mainWindow()->openThirdPartyLicenses(); });

    group->addWidget(makeLicenseBrowser());
    group->addWidget(makeWrappedLabel(
        {}, tr("This software uses libraries from the FFmpeg project under the LGPL version 2.1 or later.")));
    group->addLayout(makeButtonRow({others}));
    group->addStretch();
}
