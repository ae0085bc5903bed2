#pragma once

#include <QIcon>

QIcon trayLogo();

/// The logo without its colours: for a pause, or with a cross for a failure.
QIcon greyTrayIcon(bool crossed);
