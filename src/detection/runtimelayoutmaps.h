#pragma once

#include "layouts/layoutkeymap.h"

#include <QList>

#include <functional>
#include <vector>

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
    void replace(const QList<LayoutKeymap> &keymaps);

    /// Of several layouts with one code, the one that was active last converts; until then, the first.
    void noteActiveLayout(LayoutHandle handle, const QString &layoutCode);
    const LayoutKeymap *keymapFor(QStringView layoutCode) const;

    /// What the keys that type the text on one layout type on the other. Empty if any unit has no such key.
    QString convert(const QString &text, QStringView fromLayout, QStringView toLayout) const;
    /// The same for one unit; null if there is no such key.
    QChar convert(QChar unit, QStringView fromLayout, QStringView toLayout) const;

private:
    /// A keymap with its tables spread out into arrays: every word is read through each layout many times over.
    class Layout
    {
    public:
        explicit Layout(const LayoutKeymap &keymap);

        const LayoutKeymap &keymap() const { return m_keymap; }
        /// What the key of this unit types on the target; null if either layout has no such key.
        QChar sameKeyOn(const Layout &target, QChar unit) const;

    private:
        LayoutKeymap m_keymap;
        std::vector<KeyStroke> m_keyByChar;
        std::vector<QChar> m_charByKey;
    };

    const Layout *layoutFor(QStringView layoutCode) const;

    KeymapSource m_source;
    bool m_enabled = true;
    std::vector<Layout> m_layouts; ///< The one that converts is the first with its code.
};
