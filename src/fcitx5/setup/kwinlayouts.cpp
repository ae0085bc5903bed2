#include "fcitx5/setup/kwinlayouts.h"

#include "fcitx5/setup/desktopfiles.h"
#include "support/desktopsession.h"
#include "support/hostlaunch.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Fcitx5Integration {
namespace {

/// KWin answers within milliseconds; one that does not is busy or hung, and the last answer stands.
constexpr auto answerTimeout = 3000ms;
constexpr auto killedProcessEnd = 1000ms;

/// A string as gdbus prints it: in single quotes, or in double quotes when it holds a single one.
constexpr auto printedString = R"re('((?:[^'\\]|\\.)*)'|"((?:[^"\\]|\\.)*)")re";

QString unquoted(const QRegularExpressionMatch &match, int first)
{
    QString text = match.captured(first).isNull() ? match.captured(first + 1) : match.captured(first);
    static const QRegularExpression escape(uR"(\\(.))"_s);
    return text.replace(escape, u"\\1"_s);
}

} // namespace

QList<KWinLayout> kwinLayoutsFromReply(const QString &reply)
{
    static const QRegularExpression entry(
        uR"re(\(\s*(?:%1)\s*,\s*(?:%1)\s*,\s*(?:%1)\s*\))re"_s.arg(QLatin1StringView(printedString)));
    QList<KWinLayout> layouts;
    for (const QRegularExpressionMatch &match : entry.globalMatch(reply))
        layouts.append({unquoted(match, 1), unquoted(match, 5)});
    return layouts;
}

QStringList kwinLayoutNames(const QList<KWinLayout> &layouts, const QByteArray &rulesList)
{
    // Lines of "! layout": "  ru              Russian"; of "! variant": "  phonetic        ru: Russian (phonetic)".
    static const QRegularExpression item(uR"(^\s+(\S+)\s+(?:(\S+): )?(.*\S)\s*$)"_s);
    QString section;
    QList<std::pair<QString, QString>> described; ///< (layout, variant) by the position of its description
    QStringList descriptions;
    for (const QString &line : QString::fromUtf8(rulesList).split(u'\n')) {
        if (line.startsWith(u'!')) {
            section = line.sliced(1).trimmed();
            continue;
        }
        const QRegularExpressionMatch match = item.match(line);
        if (!match.hasMatch())
            continue;
        if (section == "layout"_L1 && match.captured(2).isEmpty()) {
            described.append({match.captured(1), QString()});
            descriptions.append(match.captured(3));
        } else if (section == "variant"_L1 && !match.captured(2).isEmpty()) {
            described.append({match.captured(2), match.captured(1)});
            descriptions.append(match.captured(3));
        }
    }
    QStringList names;
    for (const KWinLayout &layout : layouts) {
        if (layout.shortName.isEmpty())
            continue;
        QString variant;
        for (qsizetype i = 0; i < descriptions.size(); ++i) {
            if (descriptions.at(i) == layout.longName && described.at(i).first == layout.shortName) {
                variant = described.at(i).second;
                break;
            }
        }
        names.append(keyboardInputMethodName(layout.shortName, variant));
    }
    return names;
}

QString xkbRulesListPath(const Environment &env)
{
    return env.systemRoot + "/usr/share/X11/xkb/rules/evdev.lst"_L1;
}

KWinLayoutReport::KWinLayoutReport(const Environment &env, QObject *parent)
    : QObject(parent)
    , m_env(env)
{
}

KWinLayoutReport::~KWinLayoutReport()
{
    if (m_question && m_question->state() != QProcess::NotRunning) {
        m_question->kill();
        // Only the end of a killed process, which comes at once.
        m_question->waitForFinished(int(std::chrono::milliseconds(killedProcessEnd).count()));
    }
}

void KWinLayoutReport::ask()
{
    if (m_question || m_env.x11Session || classifyDesktop(m_env.currentDesktop) != Desktop::Kde)
        return;
    auto *process = new QProcess(this);
    m_question = process;
    process->setProgram(u"gdbus"_s);
    process->setArguments({u"call"_s, u"--session"_s, u"--dest"_s, u"org.kde.keyboard"_s, u"--object-path"_s,
                           u"/Layouts"_s, u"--method"_s, u"org.kde.KeyboardLayouts.getLayoutsList"_s});
    connect(process, &QProcess::finished, this, [this, process] { answered(process); });
    connect(process, &QProcess::errorOccurred, this, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    QTimer::singleShot(answerTimeout, process, [process] { process->kill(); });
    HostLaunch::withHostEnvironment([process] {
        process->start(QIODevice::ReadOnly);
        return true;
    });
}

void KWinLayoutReport::answered(QProcess *process)
{
    process->deleteLater();
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        return;
    QStringList layouts = kwinLayoutNames(kwinLayoutsFromReply(QString::fromUtf8(process->readAllStandardOutput())),
                                          readFileBytes(xkbRulesListPath(m_env)));
    if (std::exchange(m_layouts, std::move(layouts)) != m_layouts)
        Q_EMIT changed();
}

} // namespace Fcitx5Integration
