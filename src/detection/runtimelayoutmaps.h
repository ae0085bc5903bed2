#pragma once

#include "layouts/layoutkeymap.h"

#include <QList>

#include <functional>

/// The keymaps of the installed layouts as the desktop reports them, and conversion between them key by key.
class RuntimeLayoutMaps
{
public:
    using KeymapSource = std::function<QList<LayoutKeymap>()>;

    /// Where reload() gets the keymaps. Without a source there are none.
    void setKeymapSource(KeymapSource source) { m_source = std::move(source); }

    /// While disabled the maps are not reloaded, and behave as if there were none.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    /// True if the source gave at least one keymap.
    bool reload();
    void replace(QList<LayoutKeymap> keymaps);

    /// Of several layouts with one code, the one that was active last converts; until then, the first.
    void noteActiveLayout(LayoutHandle handle, const QString &layoutCode);
    const LayoutKeymap *keymapFor(QStringView layoutCode) const;

    /// What the keys that type the text on one layout type on the other. Empty if any unit has no such key.
    QString convert(const QString &text, QStringView fromLayout, QStringView toLayout) const;
    /// The same for one unit; null if there is no such key.
    QChar convert(QChar unit, QStringView fromLayout, QStringView toLayout) const;

private:
    KeymapSource m_source;
    bool m_enabled = true;
    QList<LayoutKeymap> m_keymaps; ///< The one that converts is the first with its code.
};
