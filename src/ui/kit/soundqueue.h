#pragma once

#include <functional>

class QSoundEffect;

enum class PlayResult { Played, Queued, Unavailable };

/// Plays the effect now, or once it has loaded. Should that loading fail, \a onFailure is called.
///
/// One play waits at most: a further one, with its \a onFailure, is dropped. The effect may be null.
PlayResult playOrQueue(QSoundEffect *effect, const std::function<void()> &onFailure = {});
