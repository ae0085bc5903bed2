#pragma once

#include "layouts/layoutkeymap.h"

#include <QStringList>

// Typing without a display, through the system's real keymaps and compose table. Layouts go by their layout codes.

class MismatchDetector;

QStringList allLayoutCodes();

/// What a desktop with these layouts would report.
QList<LayoutKeymap> keymapsOf(const QStringList &layoutCodes);

/// Tells the detector of these layouts and their keymaps, and makes the first the active one.
void installLayouts(MismatchDetector &detector, const QStringList &layoutCodes);

/// Presses the keys that type the text on the layout that was meant, while another may be active, and gives the text
/// of each press; that of a dead key is empty. Characters that the layout cannot type are left out.
QStringList keyTexts(const QString &text, const QString &meantLayout, const QString &activeLayout);
