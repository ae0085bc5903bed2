// A Qt text field in a window of its own, which prints its text when Return is pressed in it, and closes.

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLineEdit field;
    field.setMinimumWidth(400);
    QObject::connect(&field, &QLineEdit::returnPressed, &application, [&] {
        std::printf("%s\n", field.text().toUtf8().constData());
        std::fflush(stdout);
        QApplication::quit();
    });
    field.show();
    field.activateWindow();
    return QApplication::exec();
}
