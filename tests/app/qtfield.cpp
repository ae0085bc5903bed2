// A text field of Qt's own widgets, for tests that type into one on whichever platform QT_QPA_PLATFORM names. It
// prints what it holds when Return is pressed in it, and closes.

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QApplication application(argc, argv);
    QLineEdit field;
    QObject::connect(&field, &QLineEdit::returnPressed, [&field] {
        std::puts(field.text().toUtf8().constData());
        QApplication::quit();
    });
    field.show();
    return QApplication::exec();
}
