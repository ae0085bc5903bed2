#pragma once

#include "layouts/layoutkeymap.h"

#include <QStringList>

// Typing without a display, through the system's real keymaps and compose table. Layouts go by their layout codes.

class MismatchDetector;

struct Stroke
{
    enum Level { Plain, Shift, AltGr, AltGrShift };

    uint keyCode;
    int level;
};

QStringList allLayoutCodes();
QString xkbNameOf(const QString &layoutCode);

/// The key of the US layout with this keysym name ("l", "BackSpace", "F5"), or Ctrl, Alt, Shift, Meta or AltGr.
uint keyCodeOf(const QString &name);
/// How a typist would type the text. Characters that the layout cannot type are left out.
QList<Stroke> strokesFor(const QString &text, const QString &layoutCode);

/// What a desktop with these layouts would report.
QList<LayoutKeymap> keymapsOf(const QStringList &layoutCodes);

/// Tells the detector of these layouts and their keymaps, and makes the first the active one.
void installLayouts(MismatchDetector &detector, const QStringList &layoutCodes);

/// Presses the keys that type the text on the layout that was meant, while another may be active, and gives the text
/// of each press; that of a dead key is empty.
QStringList keyTexts(const QString &text, const QString &meantLayout, const QString &activeLayout);
