#pragma once

#include <QIcon>

class QWidget;

/// The icon of the program's windows.
QIcon productWindowIcon();

/// A strip with the logo, the product's name and its version, for the top of a dialog.
QWidget *makeProductHeader(QWidget *parent);
