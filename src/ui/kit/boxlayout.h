#pragma once

#include <QBoxLayout>

#include <concepts>

/// A row or a column with these margins and this spacing, as the layout of \a parent unless that is null.
template<std::derived_from<QBoxLayout> Layout>
Layout *makeLayout(QWidget *parent, QMargins margins, int spacing)
{
    auto *layout = new Layout(parent);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}
