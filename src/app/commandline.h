#pragma once

#include <QCoreApplication>
#include <QStringList>

// The options that print or tidy something and exit, without a window. Those that start the program are in
// ActivationProtocol.

enum class CommandLineAction { None, Help, Version, Paths, RuntimeSelfTest, UninstallCleanup, UnknownOption };

struct CommandLineOptions
{
    CommandLineAction action = CommandLineAction::None;
    bool removeUserData = false; ///< With UninstallCleanup.
    QString unknownOption = {};
};

/// Takes the arguments without the program's name.
CommandLineOptions parseCommandLine(const QStringList &arguments);

/// Gives the exit code. Needs an application object.
int runCommandLineAction(const CommandLineOptions &options);

/// To standard output, at once.
void printLine(const QString &text);

/// The texts for the terminal share a translation context.
class CommandLineText
{
    Q_DECLARE_TR_FUNCTIONS(main)
};
