#pragma once

#include <QCoreApplication>

/// The texts of the main window have one translation context, whichever of its parts shows them.
class MainWindowText
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
