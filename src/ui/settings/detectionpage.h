#pragma once

#include "ui/settings/settingspage.h"

class LearnedWordsEditor;
class QComboBox;
class QFormLayout;
class QSlider;
class Switch;

/// How soon a warning comes, what is done about it, and the words that never get one.
class DetectionPage : public SettingsPage
{
    Q_OBJECT

public:
    DetectionPage(SettingsContext &context, QObject *parent);

    void apply(SettingsStore &draft) const override;

    bool restoreAccents() const;
    bool convertFollowsMajority() const;
    int strongLen() const;
    int minRun() const;

    /// The learned words are not among the settings, so apply() leaves them out.
    LearnedWordsEditor &learnedWordsEditor() const { return *m_learnedWordsEditor; }

    /// Offers automatic switching again.
    void onSwitchVerdictCleared();

Q_SIGNALS:
    /// By "Try again" on this page.
    void switchVerdictCleared();

private:
    void addSensitivityRows(QFormLayout *form);
    void addSwitchingRows(QFormLayout *form);
    void addConversionRows(QFormLayout *form);
    QString sensitivityName() const;
    void moveSlidersToPreset();

    QComboBox *m_preset = nullptr;
    QSlider *m_strongLen = nullptr;
    QSlider *m_minRun = nullptr;
    Switch *m_autoSwitch = nullptr;
    QWidget *m_verdictRow = nullptr; ///< Null unless the desktop had taken a switch back when the page was built.
    Switch *m_restoreAccents = nullptr;
    Switch *m_followMajority = nullptr;
    LearnedWordsEditor *m_learnedWordsEditor = nullptr;
};
