#pragma once

#include <QLabel>

/// A label that shows its text as it stands. An ordinary one reads what looks like markup, say in a file name, as such.
QLabel *makePlainLabel(const QString &objectName, const QString &text = {});
/// The same, wrapping at words.
QLabel *makeWrappedLabel(const QString &objectName, const QString &text = {});

/// The size of a text that is wrapped at words. A word too long for the width makes it wider.
QSize wrappedSize(const QFontMetrics &metrics, const QString &text, int width);
/// Puts line breaks into such words, which a label would cut off.
QString breakLongWords(const QFont &font, const QString &text, int width);
