#pragma once

#include "testing/childprocess.h"

/// A text field of another program and another toolkit, on the test desktop.
class TextField
{
public:
    static constexpr auto exeName = "zenity";

    /// Returns once the field has the focus. The arguments go to the program after those that make the field.
    explicit TextField(const QStringList &moreArguments = {});

    quintptr window() const { return m_window; }

    /// Presses Return, which closes the field if it still has the focus, and gives what it held.
    QString finish();

private:
    ChildProcess m_process;
    quintptr m_window;
};
