#include "ui/kit/soundqueue.h"

#include <QSoundEffect>
#include <QVariant>

namespace {

constexpr auto queuedProperty = "tolvanePlayQueued";

void playOnceLoaded(QSoundEffect *effect, const std::function<void()> &onFailure)
{
    effect->setProperty(queuedProperty, true);
    const auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(effect, &QSoundEffect::statusChanged, effect, [=] {
        const QSoundEffect::Status status = effect->status();
        if (status != QSoundEffect::Ready && status != QSoundEffect::Error)
            return;
        QObject::disconnect(*connection);
        effect->setProperty(queuedProperty, false);
        if (status == QSoundEffect::Ready)
            effect->play();
        else if (onFailure)
            onFailure();
    });
}

} // namespace

PlayResult playOrQueue(QSoundEffect *effect, const std::function<void()> &onFailure)
{
    switch (effect ? effect->status() : QSoundEffect::Null) {
    case QSoundEffect::Ready:
        effect->play();
        return PlayResult::Played;
    case QSoundEffect::Loading:
        if (!effect->property(queuedProperty).toBool())
            playOnceLoaded(effect, onFailure);
        return PlayResult::Queued;
    case QSoundEffect::Null:
    case QSoundEffect::Error:
        break;
    }
    return PlayResult::Unavailable;
}
