#include "fcitx5/bridge/fcitx5selection.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "support/applicationnames.h"

#include <QDebug>
#include <QTimer>

Fcitx5Selection::Fcitx5Selection(Fcitx5Bridge *bridge, QObject *parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    if (!bridge)
        return;
    connect(bridge, &Fcitx5Bridge::surroundingReceived, this, &Fcitx5Selection::surroundingReceived);
    connect(bridge, &Fcitx5Bridge::primaryReceived, this, &Fcitx5Selection::primaryReceived);
    connect(bridge, &Fcitx5Bridge::requestFinished, this, &Fcitx5Selection::requestFinished);
    connect(bridge, &Fcitx5Bridge::connectionChanged, this, &Fcitx5Selection::connectionChanged);
}

Fcitx5Selection::~Fcitx5Selection() = default;

bool Fcitx5Selection::isConnected() const
{
    return m_bridge && m_bridge->isConnected();
}

quint64 Fcitx5Selection::currentContext() const
{
    return m_bridge ? m_bridge->currentContext() : 0;
}

bool Fcitx5Selection::targetIsTerminal() const
{
    if (!isConnected())
        return false;
    const quint64 context = currentContext();
    return m_bridge->isTerminalContext(context) || isTerminalApp(m_bridge->programOf(context));
}

void Fcitx5Selection::captureSelected(ReadCallback callback)
{
    startRead(Read::Surrounding, std::move(callback));
}

void Fcitx5Selection::capturePrimary(ReadCallback callback)
{
    startRead(Read::Primary, std::move(callback));
}

void Fcitx5Selection::startRead(Read kind, ReadCallback callback)
{
    if (!isConnected() || m_captureCallback) {
        callback(Status::NotReady, QString());
        return;
    }
    const uint id = kind == Read::Surrounding ? m_bridge->requestSurrounding(currentContext())
                                              : m_bridge->requestPrimary(currentContext());
    if (id == 0) {
        callback(Status::NotReady, QString());
        return;
    }
    (kind == Read::Surrounding ? m_pendingSurroundingRequest : m_pendingPrimaryRequest) = id;
    m_captureCallback = std::move(callback);
    const quint64 generation = ++m_readGeneration;
    QTimer::singleShot(timeoutMs, this, [this, generation] {
        if (generation == m_readGeneration && m_captureCallback)
            finishCapture(Status::TimedOut, QString());
    });
}

void Fcitx5Selection::replace(const QString &selected, const QString &text, ReplaceCallback callback)
{
    if (!isConnected() || m_replaceCallback) {
        callback(false);
        return;
    }
    const uint id = m_bridge->replaceSelection(currentContext(), selected, text);
    if (id == 0) {
        callback(false);
        return;
    }
    m_pendingReplaceRequest = id;
    m_replaceCallback = std::move(callback);
    const quint64 generation = ++m_replaceGeneration;
    QTimer::singleShot(timeoutMs, this, [this, generation] {
        if (generation == m_replaceGeneration && m_replaceCallback)
            finishReplace(false);
    });
}

void Fcitx5Selection::surroundingReceived(uint request, bool ok, const QString &text, int cursor, int anchor)
{
    if (request == 0 || request != m_pendingSurroundingRequest)
        return;
    if (!ok) {
        finishCapture(Status::Unavailable, QString());
        return;
    }
    const QString selection = selectionFromSurrounding(text, cursor, anchor);
    finishCapture(selection.isEmpty() ? Status::Empty : Status::Ok, selection);
}

void Fcitx5Selection::primaryReceived(uint request, bool ok, const QString &text)
{
    if (request == 0 || request != m_pendingPrimaryRequest)
        return;
    m_pendingPrimaryRequest = 0;
    if (!ok)
        finishCapture(Status::Unavailable, QString());
    else
        finishCapture(text.isEmpty() ? Status::Empty : Status::Ok, text);
}

void Fcitx5Selection::requestFinished(uint request, bool ok, const QString & /*detail*/)
{
    if (request != 0 && request == m_pendingReplaceRequest)
        finishReplace(ok);
}

void Fcitx5Selection::connectionChanged(bool connected)
{
    if (connected)
        return;
    if (m_captureCallback)
        finishCapture(Status::NotReady, QString());
    if (m_replaceCallback)
        finishReplace(false);
}

void Fcitx5Selection::finishCapture(Status status, const QString &text)
{
    qInfo() << "Fcitx5 selection: read" << int(status) << "(" << text.size() << "chars)";
    m_pendingSurroundingRequest = 0;
    m_pendingPrimaryRequest = 0;
    if (!m_captureCallback)
        return;
    const ReadCallback callback = std::exchange(m_captureCallback, nullptr);
    callback(status, text);
}

void Fcitx5Selection::finishReplace(bool ok)
{
    qInfo() << "Fcitx5 selection: replace" << (ok ? "done" : "refused");
    m_pendingReplaceRequest = 0;
    if (!m_replaceCallback)
        return;
    const ReplaceCallback callback = std::exchange(m_replaceCallback, nullptr);
    callback(ok);
}

QString selectionFromSurrounding(const QString &text, int cursor, int anchor)
{
    const QList<uint> codePoints = text.toUcs4();
    const int low = std::min(cursor, anchor);
    const int high = std::max(cursor, anchor);
    if (low < 0 || high > codePoints.size() || low == high)
        return {};
    const QList<uint> selected = codePoints.mid(low, high - low);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(selected.constData()), selected.size());
}
