#include "testing/textfield.h"

#include "testing/testdesktop.h"

TextField::TextField(const QStringList &moreArguments)
    : m_process(exeName, QStringList{"--entry", "--title", "Another program", "--text", "Type here", "--width", "420"}
                             + moreArguments)
    , m_window(desktop().waitForWindowOf(m_process.id()))
{
}

QString TextField::finish()
{
    desktop().keyboard().tap("Return");
    if (m_process.exitCode() != 0)
        return "(the field failed) " + m_process.errorOutput();
    return m_process.readLine();
}
