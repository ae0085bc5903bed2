#include "ui/kit/productheader.h"

#include "ui/kit/boxlayout.h"
#include "ui/kit/glyphs.h"

#include "support/product.h"
#include "ui/kit/labels.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QSize logoSize(20, 20);
constexpr auto notice = "What you type stays on this computer"_L1;

} // namespace

QIcon productWindowIcon()
{
    return Theme::fileIcon(u":/resources/icons/tolvane_32x32.png"_s);
}

QWidget *makeProductHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName("productHeader"_L1);
    header->setStyleSheet(u"QWidget#productHeader { background: transparent; }"_s);

    QLabel *logo = makePlainLabel("productHeaderLogo"_L1);
    logo->setFixedSize(logoSize);
    logo->setPixmap(Theme::fileIcon(u":/resources/icons/tolvane.svg"_s).pixmap(logoSize, header->devicePixelRatio()));
    const QString text = u"%1 %2 · %3"_s.arg(Product::displayName, Product::version, notice);

    auto *row = makeLayout<QHBoxLayout>(header, {}, 8);
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addWidget(makePlainLabel("messageDialogInstructions"_L1, text), 1, Qt::AlignVCenter);
    return header;
}
