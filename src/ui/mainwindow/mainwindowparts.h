#pragma once

class CardPresenter;
class ClipboardWorkflow;
class SettingsStore;
class SoundPlayer;
class TrayController;
struct ProgramStatus;

/// What those who act for the main window have in common. It all belongs to the main window, and outlives them.
struct MainWindowParts
{
    const SettingsStore &settings;
    const ProgramStatus &status;
    ClipboardWorkflow &clipboard;
    CardPresenter &cards;
    SoundPlayer &sounds;
    TrayController &tray;
};
