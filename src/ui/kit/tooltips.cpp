#include "ui/kit/tooltips.h"

#include "ui/kit/labels.h"
#include "ui/kit/tooltipplacement.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

constexpr auto installedProperty = "tolvaneCustomTooltipsInstalled";

constexpr int minimumWidth = 90;
constexpr int maximumTextWidth = 380;
constexpr QSize padding(26, 16);

QRect globalRect(const QWidget *widget, const QRect &rect)
{
    return {widget->mapToGlobal(rect.topLeft()), rect.size()};
}

/// The item view whose viewport the widget is.
QAbstractItemView *viewOf(const QWidget *widget)
{
    auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
    return view && view->viewport() == widget ? view : nullptr;
}

class CustomTooltipFilter : public QObject
{
public:
    explicit CustomTooltipFilter(QObject *parent)
        : QObject(parent)
        , m_label(makeWrappedLabel("tolvaneCustomTooltip"_L1))
    {
        m_label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_label->setAttribute(Qt::WA_ShowWithoutActivating);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched || !watched->isWidgetType() || watched == m_label.get())
            return false;

        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::FocusOut:
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::ToolTipChange:
            if (m_owner && (m_owner == widget || m_owner == viewOf(widget)))
                hideTip();
            return false;
        case QEvent::ToolTip: {
            const auto &help = *static_cast<QHelpEvent *>(event);
            QAbstractItemView *view = viewOf(widget);
            return view ? explainItem(view, help) : explainWidget(widget, help);
        }
        default:
            return false;
        }
    }

    void showTip(QWidget *owner, const QModelIndex &index, const QString &text, TooltipTarget target)
    {
        m_owner = owner;
        m_ownerIndex = index;
        setText(text);

        target.windowFrame = owner->window()->frameGeometry();
        const QScreen *screen = owner->screen();
        m_label->move(tooltipPosition(target, m_label->size(), screen ? screen->availableGeometry() : QRect()));
        m_label->show();
        m_label->raise();
    }

private:
    bool explainItem(QAbstractItemView *view, const QHelpEvent &help)
    {
        const QModelIndex index = view->indexAt(help.pos());
        if (!index.isValid()) {
            hideTip();
            return true;
        }
        QString text = index.data(Qt::ToolTipRole).toString().trimmed();
        if (text.isEmpty())
            text = view->toolTip().trimmed();
        if (text.isEmpty())
            return false;

        if (!isShowing(view, index)) {
            const QRect anchor = globalRect(view->viewport(), view->visualRect(index));
            showTip(view, index, text, {TooltipTarget::Kind::ListItem, anchor, help.globalPos(), {}});
        }
        return true;
    }

    bool explainWidget(QWidget *widget, const QHelpEvent &help)
    {
        while (widget && widget->toolTip().trimmed().isEmpty())
            widget = widget->parentWidget();
        if (!widget)
            return false;

        if (!isShowing(widget, {})) {
            const auto kind =
                qobject_cast<QComboBox *>(widget) ? TooltipTarget::Kind::ComboBox : TooltipTarget::Kind::Widget;
            showTip(widget, {}, widget->toolTip().trimmed(),
                    {kind, globalRect(widget, widget->rect()), help.globalPos(), {}});
        }
        return true;
    }

    bool isShowing(const QWidget *owner, const QModelIndex &index) const
    {
        return m_label->isVisible() && m_owner == owner && m_ownerIndex == index;
    }

    void setText(const QString &text)
    {
        m_label->ensurePolished();
        m_label->setText(text);
        const QFontMetrics metrics = m_label->fontMetrics();
        const int textWidth = std::min(wrappedSize(metrics, text, maximumTextWidth).width(), maximumTextWidth);
        const int width = std::max(textWidth + padding.width(), minimumWidth);
        const int height = wrappedSize(metrics, text, width - padding.width()).height() + padding.height();
        m_label->resize(width, std::max(height, m_label->heightForWidth(width)));
    }

    void hideTip()
    {
        m_label->hide();
        m_label->clear();
        m_owner = nullptr;
        m_ownerIndex = QModelIndex();
    }

    std::unique_ptr<QLabel> m_label;
    QPointer<QWidget> m_owner;
    QPersistentModelIndex m_ownerIndex;
};

QPointer<CustomTooltipFilter> filter;

} // namespace

void Theme::installCustomTooltips()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || application->property(installedProperty).toBool())
        return;
    application->setProperty(installedProperty, true);
    filter = new CustomTooltipFilter(application);
    application->installEventFilter(filter);
    // As a mere child it would go after the window system, which its label still needs.
    qAddPostRoutine([] { delete filter; });
}

void Theme::showTooltipNow(QWidget *widget, const QString &text)
{
    if (!QCoreApplication::instance() || !widget)
        return;
    const QRect anchor = globalRect(widget, widget->rect());
    if (!filter)
        QToolTip::showText(anchor.bottomLeft(), text, widget);
    else if (!text.trimmed().isEmpty())
        filter->showTip(widget, {}, text.trimmed(), {TooltipTarget::Kind::Widget, anchor, anchor.center(), {}});
}
