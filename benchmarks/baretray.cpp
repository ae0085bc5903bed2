// usage: baretray
//
// The least that a tray program with a sound can be: a tray icon and a loaded sound effect, nothing else. It is the
// yardstick for the program's start-up and memory. Once its event loop runs it prints "ready" and the wall-clock time
// in microseconds since the epoch.

#include <QApplication>
#include <QIcon>
#include <QSoundEffect>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>

int main(int argc, char **argv)
{
    const QApplication application(argc, argv);

    QSystemTrayIcon tray(QIcon(":/resources/icons/tolvane_32x32.png"));
    tray.show();
    QSoundEffect sound;
    sound.setSource(QUrl("qrc:/resources/sounds/typewriter.wav"));

    QTimer::singleShot(0, [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("ready %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
