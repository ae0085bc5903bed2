#pragma once

#include "fcitx5/setup/environment.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QProcess;

// The keyboard layouts that KWin uses. Where kxkbrc names none, KWin takes the system's, which no file of the user's
// tells; KWin reports them on the session bus, each by its short name and its long name but without its variant.
namespace Fcitx5Integration {

/// One layout as KWin reports it.
struct KWinLayout
{
    QString shortName; ///< The layout, such as "ru".
    QString longName;  ///< Its description in xkeyboard-config's list, such as "Russian (phonetic)".
};

/// The layouts of KWin's answer, as gdbus prints it: an array of (short name, display name, long name).
QList<KWinLayout> kwinLayoutsFromReply(const QString &reply);

/// The keyboard input methods of the layouts, each with the variant that xkeyboard-config's list of layouts and
/// variants (its rules' ".lst" file) gives the long name; a long name that the list does not hold, such as a
/// translated one, gives the layout alone.
QStringList kwinLayoutNames(const QList<KWinLayout> &layouts, const QByteArray &rulesList);

/// The path of xkeyboard-config's list that KWin's names come from.
QString xkbRulesListPath(const Environment &env);

/// Asks the running KWin which keyboard layouts it uses, on a KDE Wayland session, without waiting for the answer.
class KWinLayoutReport : public QObject
{
    Q_OBJECT

public:
    explicit KWinLayoutReport(const Environment &env, QObject *parent = nullptr);
    /// A question on its way is given up.
    ~KWinLayoutReport() override;

    /// Asks again, unless a question is on its way already; elsewhere than on KDE Wayland, does nothing.
    void ask();
    /// The layouts of KWin's last answer, as keyboard input methods; empty before the first, and when KWin gave none.
    QStringList layouts() const { return m_layouts; }

Q_SIGNALS:
    /// An answer came that differs from the one before.
    void changed();

private:
    void answered(QProcess *process);

    Environment m_env;
    QPointer<QProcess> m_question;
    QStringList m_layouts;
};

} // namespace Fcitx5Integration
