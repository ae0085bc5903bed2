// A text field of Qt's own widgets, for tests that type into one on whichever platform QT_QPA_PLATFORM names. It
// prints what it holds, a line each time that changes.

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QApplication application(argc, argv);
    QLineEdit field;
    QObject::connect(&field, &QLineEdit::textChanged, [](const QString &text) {
        std::puts(text.toUtf8().constData());
        std::fflush(stdout);
    });
    field.show();
    return QApplication::exec();
}
