#include "testing/nestedscreen.h"

#include <QtGlobal>

namespace {

const NestedScreen *currentScreen = nullptr;

} // namespace

NestedScreen::NestedScreen()
{
    if (currentScreen)
        qFatal("Only one nested screen can exist at a time");
    currentScreen = this;
}

NestedScreen::~NestedScreen()
{
    currentScreen = nullptr;
}

const NestedScreen *NestedScreen::current()
{
    return currentScreen;
}
