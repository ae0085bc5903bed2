#include "ui/mainwindow/soundplayer.h"

#include "support/settingsstore.h"
#include "ui/kit/soundqueue.h"
#include "ui/mainwindow/mainwindowtext.h"

#include <QApplication>
#include <QAudioDevice>
#include <QCryptographicHash>
#include <QDebug>
#include <QSoundEffect>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

/// Well over the length of the longest sample.
constexpr int playbackCheckMs = 4000;

/// All that differs between the two sounds.
struct SoundRole
{
    QList<SoundChoice> (*choices)();
    QString (SettingsStore::*storedId)() const;
    double (SettingsStore::*storedVolume)() const;
    bool fallsBackToBeep;

    const char *name;
    const char *loadFailed;
    const char *loadedLate;
    const char *played;
    const char *queued;
    const char *queuedButFailed;
    const char *unavailable;
};

constexpr SoundRole warningRole = {
    .choices = SoundPlayer::errorSoundChoices,
    .storedId = &SettingsStore::soundName,
    .storedVolume = &SettingsStore::soundVolume,
    .fallsBackToBeep = true,
    .name = "Warning sound",
    .loadFailed = "Alert sound failed to load; falling back to system beep.",
    .loadedLate = "Alert sound loaded after a real audio device appeared.",
    .played = "Warning sound: own sample",
    .queued = "Warning sound: own sample, queued behind its load",
    .queuedButFailed = "Warning sound: the queued sample failed to load; OS event substituted late",
    .unavailable = "Warning sound: OS event substituted for the sample;",
};

constexpr SoundRole confirmationRole = {
    .choices = SoundPlayer::successSoundChoices,
    .storedId = &SettingsStore::successSoundName,
    .storedVolume = &SettingsStore::successSoundVolume,
    .fallsBackToBeep = false,
    .name = "Confirmation sound",
    .loadFailed = "Positive feedback sound failed to load.",
    .loadedLate = "Positive feedback sound loaded after a real audio device appeared.",
    .played = "Confirmation sound: own sample",
    .queued = "Confirmation sound: own sample, queued behind its load",
    .queuedButFailed = "Confirmation sound: the queued sample failed to load; nothing played",
    .unavailable = "Confirmation sound: nothing played;",
};

SoundChoice choice(const QString &id, const QString &label)
{
    return {id, label, u":/resources/sounds/%1.wav"_s.arg(id)};
}

} // namespace

class SoundPlayer::Sound : public QObject
{
public:
    Sound(const SoundRole &role, const SettingsStore &settings)
        : m_role(role)
        , m_settings(settings)
    {
        m_playbackCheck.setSingleShot(true);
        connect(&m_playbackCheck, &QTimer::timeout, this, &Sound::checkPlayback);
        create();
    }

    void load(const QString &id, double volume)
    {
        const QList<SoundChoice> choices = m_role.choices();
        const auto chosen = std::ranges::find(choices, id, &SoundChoice::id);
        m_effect->setSource(QUrl("qrc"_L1 + (chosen != choices.end() ? *chosen : choices.first()).resource));
        m_effect->setVolume(volume > 0 ? float(std::min(volume, 1.0)) : 0);
    }

    void play()
    {
        const auto onLateFailure = [this] {
            qWarning() << m_role.queuedButFailed;
            fallBack();
        };
        switch (playOrQueue(m_effect.get(), onLateFailure)) {
        case PlayResult::Played:
            qInfo() << m_role.played;
            m_playbackCheck.start(playbackCheckMs);
            break;
        case PlayResult::Queued:
            qInfo() << m_role.queued;
            break;
        case PlayResult::Unavailable:
            qWarning() << m_role.unavailable << "effect exists status" << int(m_effect->status());
            fallBack();
            break;
        }
    }

    void test()
    {
        // Or the check would take this playing for one that is stuck.
        m_playbackCheck.stop();
        if (playOrQueue(m_effect.get()) == PlayResult::Unavailable)
            fallBack();
    }

    /// It may have failed only for want of an output.
    void reloadIfFailed()
    {
        if (!m_failed)
            return;
        const QUrl source = m_effect->source();
        m_effect->setSource({});
        m_effect->setSource(source);
    }

private:
    void create()
    {
        m_effect = std::make_unique<QSoundEffect>();
        connect(m_effect.get(), &QSoundEffect::statusChanged, this, &Sound::onStatusChanged);
        load((m_settings.*m_role.storedId)(), (m_settings.*m_role.storedVolume)());
    }

    void onStatusChanged()
    {
        if (m_effect->status() == QSoundEffect::Error) {
            qWarning() << m_role.loadFailed;
            m_failed = true;
        } else if (m_effect->status() == QSoundEffect::Ready && std::exchange(m_failed, false)) {
            qInfo() << m_role.loadedLate;
        }
    }

    void checkPlayback()
    {
        if (!m_effect->isPlaying())
            return;
        qWarning().noquote() << m_role.name
                             << u": still playing %1 ms after it started; the audio output is not running. The sound "
                                "is rebuilt."_s.arg(playbackCheckMs);
        m_effect->disconnect(this);
        m_effect->stop();
        create();
    }

    void fallBack() const
    {
        if (m_role.fallsBackToBeep)
            QApplication::beep();
    }

    const SoundRole &m_role;
    const SettingsStore &m_settings;
    std::unique_ptr<QSoundEffect> m_effect;
    QTimer m_playbackCheck;
    bool m_failed = false; ///< To load, and has not loaded since.
};

SoundPlayer::SoundPlayer(const SettingsStore &settings)
    : m_settings(settings)
    , m_errorSound(std::make_unique<Sound>(warningRole, settings))
    , m_successSound(std::make_unique<Sound>(confirmationRole, settings))
{
    logAudioOutput();
    QObject::connect(&m_audioDevices, &QMediaDevices::audioOutputsChanged, &m_audioDevices, [this] {
        m_errorSound->reloadIfFailed();
        m_successSound->reloadIfFailed();
        logAudioOutput();
    });
}

SoundPlayer::~SoundPlayer() = default;

QList<SoundChoice> SoundPlayer::errorSoundChoices()
{
    return {
        choice(u"typewriter"_s, MainWindowText::tr("Typewriter bell")),
        choice(u"chime"_s, MainWindowText::tr("Soft chime")),
        choice(u"double_beep"_s, MainWindowText::tr("Double beep")),
        choice(u"descending"_s, MainWindowText::tr("Descending tri-tone")),
        choice(u"marimba"_s, MainWindowText::tr("Marimba knock")),
        choice(u"blip"_s, MainWindowText::tr("Digital blip")),
    };
}

QList<SoundChoice> SoundPlayer::successSoundChoices()
{
    return {
        choice(u"confirmation_chime"_s, MainWindowText::tr("Confirmation chime")),
        choice(u"soft_pop"_s, MainWindowText::tr("Soft pop")),
        choice(u"wooden_tick"_s, MainWindowText::tr("Wooden tick")),
        choice(u"glass_ping"_s, MainWindowText::tr("Glass ping")),
    };
}

void SoundPlayer::playErrorSound()
{
    if (m_settings.soundsAllowed())
        m_errorSound->play();
}

void SoundPlayer::playSuccessSound()
{
    if (m_settings.soundsAllowed() && m_settings.successSoundEnabled())
        m_successSound->play();
}

void SoundPlayer::setErrorSound(const QString &id, double volume)
{
    m_errorSound->load(id, volume);
}

void SoundPlayer::setSuccessSound(const QString &id, double volume)
{
    m_successSound->load(id, volume);
}

void SoundPlayer::testErrorSound(const QString &id, double volume)
{
    m_errorSound->load(id, volume);
    m_errorSound->test();
}

void SoundPlayer::testSuccessSound(const QString &id, double volume)
{
    m_successSound->load(id, volume);
    m_successSound->test();
}

void SoundPlayer::logAudioOutput()
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (!m_audioOutputId.isEmpty() && output.id() == m_audioOutputId)
        return;
    m_audioOutputId = output.id();

    // An id can hold a serial number or the address of a headset.
    const QByteArray digest = QCryptographicHash::hash(m_audioOutputId, QCryptographicHash::Sha256).toHex().first(8);
    qInfo().noquote() << "Audio output:"
                      << (output.isNull() ? u"none"_s : u"device %1"_s.arg(QLatin1StringView(digest)));
}
