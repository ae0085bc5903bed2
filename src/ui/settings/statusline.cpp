#include "ui/settings/statusline.h"

#include "ui/kit/soundqueue.h"

#include <QSoundEffect>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto messageTime = 6s;
constexpr int lineHeight = 20;
constexpr int narrowestText = 80;
constexpr float clickVolume = 0.65F;

} // namespace

StatusLine::StatusLine()
{
    setObjectName("settingsStatus"_L1);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setIndent(0);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(lineHeight);

    m_timer.setSingleShot(true);
    m_timer.callOnTimeout(this, [this] {
        clear();
        setToolTip({});
    });
}

void StatusLine::showMessage(const QString &text)
{
    setProperty("fullText", text);
    const QString shown =
        fontMetrics().elidedText(text, Qt::ElideRight, std::max(contentsRect().width(), narrowestText));
    setText(shown);
    setToolTip(shown == text ? QString() : text);
    m_timer.start(messageTime);
}

void StatusLine::playClick()
{
    if (!m_clickSound) {
        m_clickSound = new QSoundEffect(this);
        m_clickSound->setSource(QUrl(u"qrc:/resources/sounds/ui_click.wav"_s));
        m_clickSound->setVolume(clickVolume);
    }
    playOrQueue(m_clickSound);
}
